// The scheme texts an editor document holds by name: one collection of syntax
// schemes and one of colour schemes. The master document's collections are
// filled at start from the file-type table; each later document copies them
// (the texts are shared, not copied).
#pragma once

#include "schemes/TParserImpl.h"
#include "schemes/parserclass.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace vandrel::schemes {

class SchemeCollection {
public:
    struct Item {
        QString Name;
        QByteArray Scheme;
        // Reads the whole file into Scheme; throws SchemeFileError when it is
        // missing or unreadable.
        void LoadFromFile(const QString &path);
    };

    Item *Add();
    // The first item with that name (without regard to case), else null.
    const Item *find(const QString &name) const;
    int count() const { return int(items_.size()); }
    const Item &at(int i) const { return items_[std::size_t(i)]; }
    void clear() { items_.clear(); }

private:
    std::vector<Item> items_;
};

struct SchemeFileError {
    QString path;
    QString reason;
};

// The box shown when a scheme file cannot be loaded. The program shows it
// through its task dialog; without a handler nothing is shown.
struct SchemeLoadMessage {
    static constexpr unsigned Style = 0x10010;
    QString caption;     // "Vandrel: Could Not Load Scheme"
    QString instruction; // "Can't load scheme."
    QString text;        // "Could not load the editor parser syntax scheme for HTML."
    QString footer;      // "File: " + path, shown with the information icon
};
using SchemeMessageHandler = std::function<void(const SchemeLoadMessage &)>;

SchemeLoadMessage schemeLoadMessage(const parserclass &entry);

struct SchemeCollections {
    SchemeCollection syntaxSchemes;
    SchemeCollection colorSchemes;

    // Loaders for TLMDEditParser::SetSchemeLoaders: the stored text by name;
    // an unknown name throws ELMDEditDocumentError ("Can't find syntax scheme
    // by name: " or "Can't find color scheme by name: " + name). They refer
    // to these collections, which must outlive the parser.
    SchemeLoader syntaxLoader() const;
    SchemeLoader colorLoader() const;
};

// Registers the entry's scheme file under its name: -1 without a document or
// entry, 1 (nothing registered) without a scheme file, -3 after the message
// when the file could not be read, 0 otherwise.
int loadSchemeIntoDocument(SchemeCollections *document, const parserclass *entry,
                           const SchemeMessageHandler &message = {});
// All entries in list order; stops at the first failure and returns -2; -1
// without a list; 0 otherwise.
int loadSchemesIntoDocument(const ParserList *list, SchemeCollections *document,
                            const SchemeMessageHandler &message = {});

} // namespace vandrel::schemes
