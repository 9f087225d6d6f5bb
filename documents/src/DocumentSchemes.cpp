#include "documents/DocumentSchemes.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "platform/EditDocument.h"
#include "platform/SciTextSource.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <optional>

namespace {

const vandrel::schemes::ParserList *table = nullptr;
const vandrel::schemes::SchemeCollections *master = nullptr;

// The program's table built ahead of the window, for the window to take.
struct PreparedTable {
    QString programFolder;
    vandrel::schemes::ParserList table;
    vandrel::schemes::SchemeCollections master;
};

std::optional<PreparedTable> &preparedTable() {
    static std::optional<PreparedTable> prepared;
    return prepared;
}

// Whether a change the editor is about to make leaves every line break where
// it is: no break typed or deleted, no break pair split or joined. Asked
// before the change, so the text is still the old one. QScintilla gives an
// insertion's text only after the insertion: without it, an insertion counts
// as staying in its line, and the parser sees by the line count whether it
// brought line breaks.
bool staysInLine(QsciScintilla &host, int position, int type, const char *text, int length, long line) {
    const long end = host.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (position > end)
        return false; // inside the line's break
    // after a lone CR, a change at the line's start may join it to an LF
    if (position > 0 && host.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(position - 1)) == '\r')
        return false;
    if (type & QsciScintillaBase::SC_MOD_BEFOREINSERT)
        return !text || std::none_of(text, text + std::max(length, 0), [](char c) { return c == '\r' || c == '\n'; });
    return position + length <= end;
}
} // namespace

void DocumentSchemes::setFileTypeTable(const vandrel::schemes::ParserList *fileTypes,
                                       const vandrel::schemes::SchemeCollections *masterCollections) {
    table = fileTypes;
    master = masterCollections;
}

const vandrel::schemes::ParserList *DocumentSchemes::fileTypeTable() { return table; }

void DocumentSchemes::prepareFileTypeTable(const QString &programFolder) {
    PreparedTable prepared{programFolder, {}, {}};
    vandrel::schemes::initDefaultParsers(&prepared.table, programFolder);
    bool quiet = true;
    vandrel::schemes::loadSchemesIntoDocument(&prepared.table, &prepared.master,
                                              [&quiet](const vandrel::schemes::SchemeLoadMessage &) { quiet = false; });
    if (quiet)
        preparedTable() = std::move(prepared);
    else
        preparedTable().reset();
}

void DocumentSchemes::initFileTypeTable(const QString &programFolder) {
    static vandrel::schemes::ParserList programTable;
    static vandrel::schemes::SchemeCollections programMaster;
    programTable.clear();
    programMaster = {};
    if (std::optional<PreparedTable> &prepared = preparedTable(); prepared && prepared->programFolder == programFolder) {
        programTable = std::move(prepared->table);
        programMaster = std::move(prepared->master);
    } else {
        vandrel::schemes::initDefaultParsers(&programTable, programFolder);
        const auto show = [](const vandrel::schemes::SchemeLoadMessage &m) {
            QVTDInfo info;
            info.setFooterInfo(m.footer.toStdU16String().c_str(), 0);
            vandrel::showTaskMessage(nullptr, m.text.toStdU16String().c_str(), m.caption.toStdU16String().c_str(),
                                     m.Style, m.instruction.toStdU16String().c_str(), &info);
        };
        vandrel::schemes::loadSchemesIntoDocument(&programTable, &programMaster, show);
    }
    preparedTable().reset();
    setFileTypeTable(&programTable, &programMaster);
    saveFileTypeTable = [] {
        return vandrel::schemes::saveParsersToRegistry(&programTable, vandrel::schemes::FileTypesAndParsersKey) == 0;
    };
}

DocumentSchemes &DocumentSchemes::of(EditDocument &doc) {
    if (DocumentSchemes *found = find(&doc))
        return *found;
    return *new DocumentSchemes(doc);
}

DocumentSchemes *DocumentSchemes::find(const EditDocument *doc) {
    return doc ? doc->findChild<DocumentSchemes *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The parser reads the document straight from the widget that holds it,
// through the same source the views' lexers use.
DocumentSchemes::DocumentSchemes(EditDocument &doc)
    : QObject(&doc), doc_(doc), text_(std::make_unique<vandrel::SciTextSource>(doc.host())) {
    if (master)
        parser_.collections() = *master;
    parser_.setTextSource(text_.get());
    // Told before the change, as the document's host hears of it: a change
    // that keeps every line break where it is changes one line, which the
    // parser may parse again alone; any other change may add lines.
    QsciScintilla &host = *doc.host();
    connect(&host, &QsciScintillaBase::SCN_MODIFIED, this,
            [this, &host](int position, int type, const char *text, int length, int, int, int, int, int, int) {
                if (!(type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)))
                    return;
                const long line = host.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
                parser_.textChanged(static_cast<int>(line), staysInLine(host, position, type, text, length, line) ? 0 : 1);
            });
}

DocumentSchemes::~DocumentSchemes() { parser_.setTextSource(nullptr); }

