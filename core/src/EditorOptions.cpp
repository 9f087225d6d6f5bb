/*
 * Supplies the tables behind an options dialog and carries the settings from the program into a
 * working copy and back. Working::fromProgram takes the copy, isSet and set read and change its
 * bits through the check rows, and applyToProgram stores the copy together with the typed entries
 * in the program. badNumber finds text that does not parse; applyToProgram passes over such text
 * silently, so the check has to come before it if the user is to hear of it. The last two
 * functions supply a sample document and tell which of its lines stand for an error, warning or
 * message.
 */
#include "core/EditorOptions.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"

#include <algorithm>
#include <limits>

namespace vandrel::options {

namespace {

// Headings shared by rows that belong together. A row names its heading as its last member; rows
// that stand alone leave that member out.
constexpr char16_t kEndTags[] = u"End tag completion:";
constexpr char16_t kHighlight[] = u"Highlight:";
constexpr char16_t kIncludeInMain[] = u"Include in the results list:";

// A row ties a control to one bit of one flag word. The same bit value recurs in different words
// (0x4000000 is used with Flags3, Flags4 and Flags40), so only word and bit together identify a
// setting, and no two rows may share both. The defaults in the captions are plain text; changing
// one here does not change what a setting starts with.
constexpr CheckRow kChecks[] = {
    {kDocumentTabs, "ColorTabsErrorsWarningsCheckBox",
     u"&Color tabs based on validation errors and warnings (default: checked)", Word::Flags5, 0x20000},
    {kDocumentTabs, "MultilineTabsCheckBox", u"Use &multi-line tabs (default: checked)", Word::Flags5, 0x4000},
    {kHtmlAutotype, "InsertHTMLUppercase",
     u"&Insert HTML tags in uppercase (may not change case in XHTML documents) (default: unchecked)", Word::Options40,
     0x400},
    {kHtmlAutotype, "UseStrongAndEmCheckBox",
     u"&Use Ctrl+B for <strong> (instead of <b>) and Ctrl+I for <em> (instead of <i>) (default: checked)",
     Word::Flags3, 0x4000000},
    {kHtmlAutotype, "EndTagCompletion2CheckBox",
     u"Auto-&complete end tags (example: automatically type \"p>\" when \"</\" is typed) (default: checked)",
     Word::Flags4, 0x10000000, kEndTags},
    {kHtmlAutotype, "EndTagCompletionCheckBox",
     u"Auto-&type end tags (example: automatically type \"</p>\" when \"<p>\" is typed) (default: unchecked)",
     Word::Flags3, 0x400, kEndTags},
    {kLineHighlighting, "HighlightErrorLinesCheckBox", u"&Error lines in maroon (default: checked)", Word::Options40,
     0x1000000, kHighlight},
    {kLineHighlighting, "HighlightWarningLinesCheckBox", u"&Warning lines in yellow (default: checked)",
     Word::Options40, 0x2000000, kHighlight},
    {kLineHighlighting, "HighlightMessageLinesCheckBox",
     u"&Message (not errors or warnings) lines in blue (default: checked)", Word::Options40, 0x100000, kHighlight},
    {kLineHighlighting, "HighlightLinesWithResultsWindowCheckBox",
     u"&Highlight validator message lines only when showing the Results Window (default: checked)", Word::Flags5,
     0x10000, kHighlight},
    {kLineHighlighting, "HighlightCurrentLineCheckBox",
     u"C&urrent line - highlight line that cursor is on (default: checked)", Word::Flags4, 0x100000, kHighlight},
    {kLineHighlighting, "HighlightFocusLineCheckBox",
     u"F&ocus line - highlight line that cursor is moving to (makes the line easier to find) (default: checked)",
     Word::Flags4, 0x400000, kHighlight},
    {kOtherEditor, "AutoIndentCheckBox",
     u"&Auto Indent - ENTER puts cursor under first non-whitespace char in previous line (default: checked)",
     Word::Flags40, 0x800000},
    {kOtherEditor, "SmartIndentCheckBox",
     u"&Smart Indent/Unindent - consider previous lines when indenting or unindenting (default: checked)",
     Word::Flags4, 0x4000000},
    {kOtherEditor, "BackUnindentsCheckBox",
     u"&Back Unindents - BACKSPACE aligns the cursor to the previous indentation level (default: checked)",
     Word::Flags40, 0x4000000},
    {kOtherEditor, "UseTabCharacterCheckBox",
     u"&Use Tab Character - TAB uses the actual tab character instead of spaces (default: checked)", Word::Flags40,
     0x20000000},
    {kOtherEditor, "LeaveTrailingSpacesCheckBox",
     u"L&eave Trailing Spaces - ENTER keeps whitespace at the end of the line (default: checked)", Word::Flags3, 0x1},
    {kOtherEditor, "CursorBountToCharsCheckBox",
     u"Cursor B&ound to Chars - cursor passes through tabs and can't go past end of line (default: checked)",
     Word::Flags40, 0x20000},
    {kOtherEditor, "WrapAtMarginCheckBox",
     u"&Wrap at Margin - if word wrap is on, wrap at the right margin (default: unchecked)", Word::Flags40, 0x200000},
    {kSpellChecking, "LiveSpellingCheckBox",
     u"&Live Spelling - underline misspelled words with a squiggly red line (default: checked)", Word::Flags3, 0x80},
    {kFileOptions, "AutoValidateOnReload", u"&Revalidate documents when reloaded (default: checked)",
     Word::Flags2V45, 0x20000000},
    {kFileOptions, "AutoSaveBeforeViewingCheckBox",
     u"&Save documents (don't ask to save) before viewing them with an external viewer (default: unchecked)",
     Word::Options40, 0x800},
    {kFileOptions, "AutoValidateWhenOpenedCheckBox",
     u"&Validate documents when opened (recognized document types only) (default: unchecked)", Word::Flags2V45, 0x2},
    {kFileOptions, "OnFocusCheckAllCheckBox",
     u"&Check ALL opened documents for changes on disk when receiving focus (default: checked)", Word::Flags5, 0x8000},
    {kMiscellaneous, "EnablePasswordSecurityCheckBox",
     u"Enable &password security (don't store passwords) (default: checked)", Word::Flags3, 0x40},
    {kMiscellaneous, "AutoUpdateCheckBox",
     u"Enable auto &update (updates are downloaded and run by Vandrel) (default: checked)", Word::Flags5, 0x400000},
    {kResultsWindow, "SortByTypeCheckBox", u"So&rt messages in the results list by message type (default: unchecked)",
     Word::Flags2V45, 0x20},
    {kResultsWindow, "AutoJumpCheckBox",
     u"Automatically &jump to the first error or warning message after validating (default: checked)",
     Word::Flags2V45, 0x2000000},
    {kResultsWindow, "UseLargerFontSizeCheckBox", u"&Use a larger font size (default: unchecked)", Word::Flags4, 0x40},
    {kStartup, "SplashScreenCheckBox",
     u"Show &splash/status window (disabling may slightly decrease startup time) (default: checked)", Word::Flags5,
     0x100},
    {kStartup, "StartUpTipsCheckBox", u"Show startup &tips (default: checked)", Word::TipFlags, 0x2},
    {kStartup, "NewVersionCheckBox", u"&Periodically ask to check for a new version (default: checked)",
     Word::Options40, 0x8000000},
    {kStartup, "NewInstanceQueryCheckBox",
     u"&If an instance of Vandrel is already running then ask to run a separate instance (default: checked)",
     Word::Flags2V45, 0x10000000},
    {kStartup, "OpenLastCheckBox",
     u"Re&open documents that were open at the last shutdown (default: checked)", Word::Options40, 0x400000},
};

// These rows carry no word and no bit, so isSet and set cannot be used with them and their state
// is not part of Working.
constexpr DisabledRow kDisabled[] = {
    {kStartup, "LoadScratchPadsCheckBox",
     u"&Load scratch pads at startup (and save them at shutdown) (default: checked)"},
    {kResultsWindow, "IncludeGroupedMessagesCheckBox", u"&Grouped messages (default: unchecked)", kIncludeInMain},
    {kResultsWindow, "IncludeAccessibilityCheckBox", u"&Accessibility messages (default: unchecked)", kIncludeInMain},
    {kResultsWindow, "IncludeStyleMessagesCheckBox", u"&Style messages (default: unchecked)", kIncludeInMain},
    {kMiscellaneous, "EnableDynamicRefreshCheckBox",
     u"Enable &dynamic refresh in the Shell Windows (default: unchecked)"},
    {kMiscellaneous, "EnableOneClickStructureCheckBox",
     u"Enable &one-click focus on editor in Structure Window (hold Ctrl to reverse behavior) (default: checked)"},
};

// The field of a row, taken as an integer, is its index in Entries::numbers. The order of the rows
// decides which bad entry badNumber reports first.
constexpr NumberRow kNumbers[] = {
    {kLineHighlighting, "FocusTimeEdit", u"Focus &time for \"focus line\" option (milliseconds) (default: 500)",
     Number::FocusTime},
    {kOtherEditor, "TabWidthEdit", u"&Tab width (default: 4)", Number::TabWidth},
    {kOtherEditor, "IndentWidthEdit", u"I&ndent width (default: 1)", Number::IndentWidth},
    {kOtherEditor, "RightMarginEdit", u"&Right margin (default: 80)", Number::RightMargin},
    {kOtherEditor, "MaxLineLengthEdit", u"Ma&ximum line length to parse (default: 2000)", Number::MaxLineLength},
};

// A file keeps its own line breaks unless one of the three is chosen (new
// documents get LF, the platform's).
constexpr RadioRow kRadios[] = {
    {kFileOptions, "SaveFileFormatRadioGroup", u"Save File Format (default: Keep each file's own)",
     {u"&DOS/Windows (CR/LF)", u"&Macintosh (CR)", u"UNI&X (LF)", u"&Keep each file's own (new files: LF)"},
     {1, 3, 2, 0}},
    {kFileOptions, "DocumentChangesRadioGroup", u"If the Document Being Edited Changes on Disk (default: Prompt)",
     {u"&Prompt to reload from disk", u"&Automatically reload from disk without prompting",
      u"Do not prompt and do &not reload from disk", nullptr},
     {1, 2, 3, 0}},
};

// Accepts surrounding blanks and a sign: " 80 " gives 80 and "-3" gives -3. Empty text, "4.5",
// "80px" and values beyond 64 bits give nullopt. The range is left to the caller.
std::optional<long long> wholeNumber(const QString &text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Removes each '&', so "I&ndent width (default: 1)" becomes "Indent width (default: 1)". A doubled
// "&&" would vanish as well, so a caption that must show an ampersand cannot pass through here.
QString withoutAccessKey(const char16_t *caption)
{
    QString text = QString::fromUtf16(caption);
    text.remove(QLatin1Char('&'));
    return text;
}

} // namespace

// This span and the three below refer to constant tables with static lifetime, so callers may keep
// them and the pointers to their rows.
std::span<const CheckRow> checkRows()
{
    return kChecks;
}

std::span<const DisabledRow> disabledRows()
{
    return kDisabled;
}

std::span<const NumberRow> numberRows()
{
    return kNumbers;
}

std::span<const RadioRow> radioRows()
{
    return kRadios;
}

// Takes the values by copy, so edits to the result do not reach the program until applyToProgram
// runs. Both program.config and program.iface must be non-null.
Working Working::fromProgram(const prgclass &program)
{
    Working working;
    working.options = *program.config;
    const interfaceclass &iface = *program.iface;
    working.flags[0] = iface.Flags40;
    // The bits 0x1000 and 0x40 are dropped from the copy. No check row uses them, and
    // applyToProgram writes the whole word back, so applying the options clears them in the
    // program too.
    working.flags[1] = iface.Flags2V45 & ~uint32_t(0x1000 | 0x40);
    working.flags[2] = iface.Flags3;
    working.flags[3] = iface.Flags4;
    working.flags[4] = iface.Flags5;
    working.tipFlags = iface.TipFlags;
    working.maxLineLength = iface.EditorMaxLineLengthToParse;
    working.resultsFont = iface.ResultsWindowFontName.toQString();
    return working;
}

uint32_t &Working::word(Word which)
{
    // Two different fields are called Flags40: Word::Options40 means the one in the options
    // object, Word::Flags40 the one in the interface object, held in flags[0]. The indexes used
    // here must match those in fromProgram and applyToProgram.
    switch (which) {
    case Word::Options40: return options.Flags40;
    case Word::Flags40: return flags[0];
    case Word::Flags2V45: return flags[1];
    case Word::Flags3: return flags[2];
    case Word::Flags4: return flags[3];
    case Word::Flags5: return flags[4];
    // Leaves the switch for the return below, which also gives the function a result on the path
    // after the switch.
    case Word::TipFlags: break;
    }
    return tipFlags;
}

uint32_t Working::word(Word which) const
{
    // The cast lets both overloads share one switch. It is harmless because the reference is only
    // read and the value is returned as a copy.
    return const_cast<Working *>(this)->word(which);
}

bool Working::isSet(const CheckRow &row) const
{
    return (word(row.word) & row.bit) != 0;
}

void Working::set(const CheckRow &row, bool on)
{
    // Changes the one bit and leaves the rest of the word alone: with bit 0x400, 0x480 becomes
    // 0x80 when switched off and 0x480 again when switched on.
    if (on)
        word(row.word) |= row.bit;
    else
        word(row.word) &= ~row.bit;
}

int Working::number(Number field) const
{
    switch (field) {
    case Number::FocusTime: return options.EditorFocusTime;
    case Number::TabWidth: return options.TabWidth;
    case Number::IndentWidth: return options.IndentWidth;
    case Number::RightMargin: return options.RightMargin;
    case Number::MaxLineLength: break;
    }
    // The line length comes from the interface object and is unsigned there. Values stored by
    // applyToProgram are capped at the largest int, so they survive this conversion.
    return int(maxLineLength);
}

// Stops at the first row whose text is not a whole number and returns its caption, ready for
// badNumberMessage; nullopt means that all five parse. A number out of range is not reported: "0"
// for the tab width passes here, and applyToProgram then keeps the old width.
std::optional<QString> badNumber(const Entries &entries)
{
    for (const NumberRow &row : kNumbers)
        if (!wholeNumber(entries.numbers[int(row.field)]))
            return withoutAccessKey(row.caption);
    return std::nullopt;
}

QString badNumberMessage(const QString &caption, const QString &text)
{
    // Passing both strings to one arg call fills the places in a single pass, so a "%2" typed by
    // the user stays as typed. The text comes first here although it is the second parameter.
    return QStringLiteral("\"%1\" is not a whole number.\n\nPlease enter a number for the option \"%2\".")
        .arg(text, caption);
}

// Changes working.options as well as the program. The options object and the flag words are
// replaced whole at the end, so changes made to them elsewhere since fromProgram are lost.
void applyToProgram(Working &working, const Entries &entries, prgclass &program)
{
    const auto number = [&](Number field) { return wholeNumber(entries.numbers[int(field)]); };
    // The parsed value is 64 bits wide and the fields are int, so anything larger is refused
    // before the cast can change it.
    const auto fits = [](long long value) { return value <= std::numeric_limits<int>::max(); };
    // A margin must be at least 2, while the three fields below accept 1. Values that fail the
    // test leave the old setting in place.
    if (auto value = number(Number::RightMargin); value && *value > 1 && fits(*value))
        working.options.RightMargin = int(*value);
    if (auto value = number(Number::TabWidth); value && *value > 0 && fits(*value))
        working.options.TabWidth = int(*value);
    if (auto value = number(Number::IndentWidth); value && *value > 0 && fits(*value))
        working.options.IndentWidth = int(*value);
    if (auto value = number(Number::FocusTime); value && *value > 0 && fits(*value))
        working.options.EditorFocusTime = int(*value);
    // This number is pulled into range instead of refused: 100 becomes 256 and 5000000000 becomes
    // 2147483647. It is written directly to the interface object and not to working.maxLineLength.
    if (auto value = number(Number::MaxLineLength))
        program.iface->EditorMaxLineLengthToParse =
            uint32_t(std::clamp<long long>(*value, 256, std::numeric_limits<int>::max()));

    // Without this flag the two entries do not hold the user's choice, and storing them would
    // replace the current file type and extension.
    if (entries.fileTypesPrepared) {
        working.options.NoExtensionFileTypeID = StrStoreW(entries.noExtensionFileTypeId);
        working.options.DefaultFileExtension = StrStoreW(entries.defaultExtension);
    }
    program.iface->ResultsWindowFontName = StrStoreW(entries.resultsFont);
    // The order must match kRadios, since the same index picks both the table row and the field
    // that receives its value.
    int *targets[] = {&working.options.SaveFileFormat, &working.options.DocChangeAction};
    for (int group = 0; group < 2; ++group) {
        const int item = entries.radio[group];
        // The stored value comes from the table and differs from the item's position: item 1 of
        // the first group, Macintosh, is stored as 3. An index outside the group, such as -1 for
        // no selection, leaves the setting unchanged.
        if (item >= 0 && item < kRadios[group].itemCount())
            *targets[group] = kRadios[group].values[item];
    }

    interfaceclass &iface = *program.iface;
    iface.Flags40 = working.flags[0];
    iface.Flags2V45 = working.flags[1];
    iface.Flags3 = working.flags[2];
    iface.Flags4 = working.flags[3];
    iface.Flags5 = working.flags[4];
    iface.TipFlags = working.tipFlags;
    *program.config = working.options;
}

// Returns 1 for an error line, 2 for a warning line, 3 for a message line and 0 for the rest. It
// compares letters only, in lower case, so " error line" is reduced to "errorline" and matches
// whatever blanks or punctuation surround the words.
int previewLineKind(const QString &line)
{
    // The blank before "line" is required, so text with "errorline" written as one word gives 0.
    if (!line.contains(QLatin1String(" line")))
        return 0;
    QString letters;
    for (const QChar c : line)
        if (c.isLetter())
            letters += c.toLower();
    // The order counts when a line names more than one kind: an error wins over a warning, and a
    // warning over a message.
    if (letters.contains(QLatin1String("errorline")))
        return 1;
    if (letters.contains(QLatin1String("warningline")))
        return 2;
    if (letters.contains(QLatin1String("messageline")))
        return 3;
    return 0;
}

// The three lines inside the HTML comment are worded for previewLineKind, which gives 1, 2 and 3
// for them and 0 for the remaining lines. Rewording them, or using " line" together with those
// words elsewhere, changes what the preview marks.
QString previewDocument()
{
    return QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
        "<!--\n"
        "comment text\n"
        " error line\n"
        " warning line\n"
        " message line\n"
        "-->\n"
        "<html>\n"
        "<head>\n"
        "<title>Vandrel Lite</title>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<style type=\"text/css\">\n"
        "p { margin-left: 2em; color: #000080; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<p>Welcome to Vandrel Lite!</p>\n"
        "</body>\n"
        "</html>\n");
}

} // namespace vandrel::options
