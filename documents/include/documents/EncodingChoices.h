// The rows of the encoding list used when opening or saving with a chosen
// encoding, and the rules of choosing one, without any widget.
#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

namespace documents {

struct EncodingRow {
    int codePage;              // -1 "Unicode (autodetect)", -2 a separator
    std::u16string description;
};

class EncodingChoices {
public:
    enum Mode { Open = 0, Save = 1 };

    // Rebuilds the rows when the mode differs from the one they were built
    // for; a rebuild chooses row 0.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    const std::vector<EncodingRow> &rows() const { return rows_; }

    // Chooses the first row of codePage; none: the choice stays.
    void selectCodePage(int codePage);
    // A separator cannot stay chosen: the row before it is taken.
    void selectRow(int row);
    int selectedRow() const { return selected_; }
    int selectedCodePage() const;

    // Whether the signature check box can be used (a Unicode encoding).
    bool preambleEnabled() const;

    // What an open with the chosen row asks for: -1 and 0 give 0 (only a
    // mark or the code-page-0 rule decides); autodetect tells -1 was chosen.
    int openCodePage(bool &autodetect) const;

    // What the path field shows for the files chosen in the open dialog:
    // several give a read-only notice, one its path (writable), none "".
    struct PathField {
        QString text;
        bool readOnly = false;
    };
    static PathField pathFieldFor(const QStringList &selectedFiles);
    // The field's text before anything was chosen.
    static QString initialPathText();

    // Opening: open mode, the row of the given code page chosen.
    void beginOpen(int codePage);
    // Saving: save mode, the row of the given code page chosen. Code page
    // 0 and -1 (UTF-8 without a mark, or not known yet) choose UTF-8, so
    // pressing OK never changes the encoding unasked. The signature box
    // starts with the given mark and is usable only for Unicode rows.
    void beginSave(int codePage, bool preamble);
    bool preambleChecked() const { return preamble_; }
    void setPreambleChecked(bool on) { preamble_ = on; }
    // The code page and mark a save with the chosen row writes; the mark
    // only where the encoding has one.
    int saveCodePage() const { return selectedCodePage(); }
    bool savePreamble() const { return preamble_ && preambleEnabled(); }

private:
    bool preamble_ = false;
    Mode mode_ = Open;
    bool built_ = false;
    std::vector<EncodingRow> rows_;
    int selected_ = 0;
};

} // namespace documents
