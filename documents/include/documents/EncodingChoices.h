// The rows of the encoding list used when opening or saving with a chosen
// encoding, and the rules of choosing one, without any widget.
#pragma once

#include <string>
#include <vector>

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

private:
    Mode mode_ = Open;
    bool built_ = false;
    std::vector<EncodingRow> rows_;
    int selected_ = 0;
};

} // namespace documents
