/*
 * Holds the rows of an encoding list for opening or saving and the row selected in it. beginOpen
 * and beginSave fill the rows through setMode and then move the selection to the document's code
 * page. The selection is an index into rows_, so it has a meaning only together with the mode the
 * rows were built for.
 */
#include "documents/EncodingChoices.h"

#include "foundation/CodePages.h"

namespace documents {

void EncodingChoices::setMode(Mode mode) {
    // Asking for the same mode again keeps the rows and the selection too.
    if (built_ && mode == mode_)
        return;
    mode_ = mode;
    built_ = true;
    rows_.clear();
    if (mode == Open)
        rows_.push_back({-1, u"Unicode (autodetect)"});
    for (const CodePageInfo &info : codePageTable()) {
        // Opening leaves out pages that cannot be decoded and saving those that cannot be encoded,
        // so one row number can mean different pages in the two modes.
        if (mode == Open ? info.decodeRefused : info.encodeRefused)
            continue;
        rows_.push_back({static_cast<int>(info.codePage), info.description});
    }
    selected_ = 0;
}

// A page that has no row leaves the selection alone; just after a rebuild that is row 0.
void EncodingChoices::selectCodePage(int codePage) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].codePage == codePage) {
            selected_ = static_cast<int>(i);
            return;
        }
    }
}

void EncodingChoices::selectRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    // A row with page -2 cannot stay selected: the selection climbs to the nearest row above with
    // another page, or stops at row 0.
    while (row > 0 && rows_[static_cast<size_t>(row)].codePage == -2)
        --row;
    selected_ = row;
}

int EncodingChoices::selectedCodePage() const {
    return selected_ >= 0 && selected_ < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(selected_)].codePage
                                                                        : -1;
}

bool EncodingChoices::preambleEnabled() const {
    const int cp = selectedCodePage();
    return cp > 0 && isUnicodeCodePage(static_cast<unsigned>(cp));
}

int EncodingChoices::openCodePage(bool &autodetect) const {
    const int cp = selectedCodePage();
    // Both -1 and 0 return 0, so autodetect is what tells them apart.
    autodetect = cp == -1;
    return cp <= 0 ? 0 : cp;
}

EncodingChoices::PathField EncodingChoices::pathFieldFor(const QStringList &selectedFiles) {
    if (selectedFiles.size() > 1)
        return {QStringLiteral("(multiple files selected - use browse button or double-click to change)"), true};
    if (selectedFiles.size() == 1)
        return {selectedFiles.front(), false};
    return {QString(), false};
}

QString EncodingChoices::initialPathText() {
    return QStringLiteral("(read only - to change use browse button or double-click)");
}

void EncodingChoices::beginOpen(int codePage) {
    setMode(Open);
    selectCodePage(codePage);
}

void EncodingChoices::beginSave(int codePage, bool preamble) {
    setMode(Save);
    // Saving has no autodetect row, so a page of 0 or below selects UTF-8 instead.
    selectCodePage(codePage <= 0 ? 65001 : codePage);
    preamble_ = preamble;
}

} // namespace documents
