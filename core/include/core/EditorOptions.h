// What the options dialog edits, without its widgets: the working copies of
// the editor options and the interface flag words, the table of check boxes
// (one row per setting bit), the number edits and what OK writes back.
// Nothing reaches the program's state before OK; Cancel drops the copies.
#pragma once

#include "core/prgconfigclass.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

class prgclass;

namespace vandrel::options {

// The page names are the texts of the page tree.
inline constexpr char16_t kDocumentTabs[] = u"Document Tabs";
inline constexpr char16_t kFontsAndColors[] = u"Fonts and Colors";
inline constexpr char16_t kHtmlAutotype[] = u"HTML/Autotype";
inline constexpr char16_t kLineHighlighting[] = u"Line Highlighting";
inline constexpr char16_t kOtherEditor[] = u"Other Editor";
inline constexpr char16_t kSpellChecking[] = u"Spell Checking";
inline constexpr char16_t kFileAssociations[] = u"File Associations";
inline constexpr char16_t kFileOptions[] = u"File Options";
inline constexpr char16_t kFileTypes[] = u"File Types";
inline constexpr char16_t kSourceViewerPage[] = u"Source Viewer";
inline constexpr char16_t kMiscellaneous[] = u"Miscellaneous";
inline constexpr char16_t kResultsWindow[] = u"Results Window";
inline constexpr char16_t kStartup[] = u"Startup";

// The words a check box sets a bit of. Options40 is the editor options'
// Flags40; Flags40 is the interface word of the same name.
enum class Word { Options40, Flags40, Flags2V45, Flags3, Flags4, Flags5, TipFlags };

struct CheckRow {
    const char16_t *page;
    const char *control;
    const char16_t *caption; // "&" before the access key
    Word word;
    uint32_t bit;
    const char16_t *group = nullptr; // the heading of the group the box sits in
};
std::span<const CheckRow> checkRows();

// Boxes shown unchecked and disabled, with no setting behind them.
struct DisabledRow {
    const char16_t *page;
    const char *control;
    const char16_t *caption;
    const char16_t *group = nullptr;
};
std::span<const DisabledRow> disabledRows();

enum class Number { FocusTime, TabWidth, IndentWidth, RightMargin, MaxLineLength };
struct NumberRow {
    const char16_t *page;
    const char *control;
    const char16_t *caption;
    Number field;
};
std::span<const NumberRow> numberRows();

// A radio group: its caption, the item captions and the value each stands for
// (a group of fewer items ends with a null caption).
struct RadioRow {
    static constexpr int kMaxItems = 4;
    const char16_t *page;
    const char *control;
    const char16_t *caption;
    const char16_t *items[kMaxItems];
    int values[kMaxItems];
    int itemCount() const
    {
        int n = 0;
        while (n < kMaxItems && items[n])
            ++n;
        return n;
    }
};
std::span<const RadioRow> radioRows();

// The working copies, loaded from the program at each showing.
struct Working {
    prgconfigclass options;
    uint32_t flags[5] = {}; // Flags40, Flags2V45, Flags3, Flags4, Flags5 of the interface
    uint32_t tipFlags = 0;
    uint32_t maxLineLength = 0;
    QString resultsFont;

    // Copies the program's state; clears Flags2V45 0x1000 and 0x40 in the copy.
    static Working fromProgram(const prgclass &program);
    uint32_t &word(Word which);
    uint32_t word(Word which) const;
    bool isSet(const CheckRow &row) const;
    void set(const CheckRow &row, bool on);
    // The number an edit shows (decimal).
    int number(Number field) const;
};

// What the dialog's edits and choices hold when OK is pressed.
struct Entries {
    QString numbers[5]; // by Number
    int radio[2] = {-1, -1}; // the chosen item of each radio group, -1 none
    bool fileTypesPrepared = false;
    QString noExtensionFileTypeId; // the scheme name of the chosen type, empty for none
    QString defaultExtension;
    QString resultsFont;
};

// A number edit whose text is no whole number: its caption (without the
// access key) for the message, else nothing.
std::optional<QString> badNumber(const Entries &entries);
// The message for a bad number.
QString badNumberMessage(const QString &caption, const QString &text);

// OK: takes the numbers that are in range (right margin > 1, tab and indent
// width and focus time > 0; the maximum line length at least 256), the file
// types when their page was prepared, the results font and the radio
// groups, then copies the working words and options into the program.
void applyToProgram(Working &working, const Entries &entries, prgclass &program);

// The colour a line of the Fonts and Colors preview takes: its letters
// holding "errorline" 1, "warningline" 2, "messageline" 3 (ignoring case),
// only for lines with " line"; else 0.
int previewLineKind(const QString &line);
// The preview page: an HTML 4.01 Strict page whose comment has an error,
// a warning and a message line.
QString previewDocument();

} // namespace vandrel::options
