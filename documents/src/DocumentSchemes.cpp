#include "documents/DocumentSchemes.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "platform/EditDocument.h"
#include "platform/SciTextSource.h"

#include <Qsci/qsciscintilla.h>

namespace {

const vandrel::schemes::ParserList *table = nullptr;
const vandrel::schemes::SchemeCollections *master = nullptr;
} // namespace

void DocumentSchemes::setFileTypeTable(const vandrel::schemes::ParserList *fileTypes,
                                       const vandrel::schemes::SchemeCollections *masterCollections) {
    table = fileTypes;
    master = masterCollections;
}

const vandrel::schemes::ParserList *DocumentSchemes::fileTypeTable() { return table; }

void DocumentSchemes::initFileTypeTable(const QString &programFolder) {
    static vandrel::schemes::ParserList programTable;
    static vandrel::schemes::SchemeCollections programMaster;
    programTable.clear();
    programMaster = {};
    vandrel::schemes::initDefaultParsers(&programTable, programFolder);
    const auto show = [](const vandrel::schemes::SchemeLoadMessage &m) {
        QVTDInfo info;
        info.setFooterInfo(m.footer.toStdU16String().c_str(), 0);
        vandrel::showTaskMessage(nullptr, m.text.toStdU16String().c_str(), m.caption.toStdU16String().c_str(),
                                 m.Style, m.instruction.toStdU16String().c_str(), &info);
    };
    vandrel::schemes::loadSchemesIntoDocument(&programTable, &programMaster, show);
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
    // Told before the change: how many lines it adds is not known yet, so
    // every change counts as one that may add lines (the parse starts again
    // at its first line either way).
    connect(&doc, &EditDocument::textChanging, this, [this](int line) { parser_.textChanged(line, 1); });
}

DocumentSchemes::~DocumentSchemes() { parser_.setTextSource(nullptr); }

