// The part of an editor document that drives its parser: the document's two
// scheme collections, its active syntax and colour scheme names, and the rules
// by which names, the line-length limit and text changes reach the parser.
// GUI-free; the editor layer forwards its notifications here and repaints its
// views from the before/after calls.
#pragma once

#include "schemes/SchemeCollection.h"
#include "schemes/TLMDEditParser.h"

#include <QString>

#include <functional>
#include <memory>

namespace vandrel::schemes {

class ParserDocument {
public:
    // The document is made with its own parser.
    ParserDocument();
    ParserDocument(const ParserDocument &) = delete;
    ParserDocument &operator=(const ParserDocument &) = delete;

    // Copied from the master document at creation (the texts are shared).
    SchemeCollections &collections() { return collections_; }
    const SchemeCollections &collections() const { return collections_; }

    TLMDEditParser &parser() { return *parser_; }
    // Gives the document another parser: the old one loses its loaders and
    // its text and is handed back; the new one gets the text and the loaders
    // of this document's collections, then the schemes are applied.
    std::unique_ptr<TLMDEditParser> setParser(std::unique_ptr<TLMDEditParser> parser);
    void setTextSource(ParserTextSource *text);

    // Schemes loaded off the GUI thread. loadElsewhere loads the named ones
    // into a parser of its own from a copy of a document's collections and
    // refers to nothing else (null when they fail to load: setting the
    // names here then reports why). takeLoaded gives them to this document as
    // setting the names would, keeping its parser object (the views hold it).
    static std::unique_ptr<TLMDEditParser> loadElsewhere(const SchemeCollections &collections,
                                                         const QString &syntaxName, const QString &colorName);
    void takeLoaded(TLMDEditParser &loaded, const QString &syntaxName, const QString &colorName);

    const QString &syntaxSchemeName() const { return syntaxName_; }
    const QString &colorSchemeName() const { return colorName_; }
    // Nothing when the name is the current one. A non-empty name that the
    // collection does not hold throws ELMDEditDocumentError ("Can't find
    // syntax scheme by name: " + name) and changes nothing. Otherwise the name
    // is kept and the schemes applied: a scheme that fails to load makes the
    // document forget that name (the parser is left unloaded) and the load
    // error is thrown on.
    void setSyntaxSchemeName(const QString &name);
    void setColorSchemeName(const QString &name);

    // Between the views' before and after calls.
    void setMaxLineLengthToParse(int value);
    // A change within one line (no lines added or removed) re-parses from
    // that line; any other change from its first line. An insertion told
    // before it happens, its text unknown, may count as within one line: the
    // parser notices from the line count when it brought line breaks.
    void textChanged(int firstLine, int linesAdded);
    // A whole new text.
    void textLoaded();

    // The views are told before and after the schemes or the limit change.
    std::function<void()> viewsBeforeChange;
    std::function<void()> viewsAfterChange;

private:
    void attachParser();
    void applySchemes();
    void setName(QString &current, const SchemeCollection &collection, const QString &name, const char *notFound);

    SchemeCollections collections_;
    std::unique_ptr<TLMDEditParser> parser_;
    ParserTextSource *text_ = nullptr;
    QString syntaxName_;
    QString colorName_;
};

} // namespace vandrel::schemes
