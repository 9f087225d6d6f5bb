/*
 * Inserts text into an editor through InsertionTarget, optionally around the selection or with
 * texts added to its lines. Carriage returns, tabs and backspaces in the markup are carried out as
 * editing commands, so the length of the result cannot be computed from the texts.
 * InsertAroundSelection therefore reads the caret after each step and keeps later positions as
 * distances from the document's end. Its order is fixed: trim the selection, remove it, insert the
 * start text, the old selection and the end text, then place the caret.
 */
#include "editing/TextInsertion.h"

#include "editing/ticlass.h"

#include <QChar>

#include <vector>

namespace vandrel::editing {

namespace {

bool isWhite(char16_t c) { return QChar(c).isSpace(); }

// The length of the line break that ends text, 0 when there is none.
std::size_t finalBreakLength(std::u16string_view text)
{
    // The pair is tested before the single characters; otherwise CR LF would count as 1 and be
    // split.
    if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n")
        return 2;
    if (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        return 1;
    return 0;
}

// A position turned into its distance from the end of the document, so that
// edits at or before it leave it on the same text.
struct FromEnd {
    // -1 stands for no position. Position 15 in a document of 20 units is stored as 5; after 3
    // units are inserted before it, at() gives 23 - 5 = 18.
    int distance = -1;
    void set(const InsertionTarget &target, int position) { distance = position < 0 ? -1 : target.length() - position; }
    bool valid() const { return distance >= 0; }
    int at(const InsertionTarget &target) const { return target.length() - distance; }
};

// Pairs beginInsertion with endInsertion on every way out of the block. Copying is disabled
// because a copy would call endInsertion a second time.
class InsertionScope {
public:
    explicit InsertionScope(InsertionTarget &target) : target_(target) { target_.beginInsertion(); }
    ~InsertionScope() { target_.endInsertion(); }
    InsertionScope(const InsertionScope &) = delete;
    InsertionScope &operator=(const InsertionScope &) = delete;

private:
    InsertionTarget &target_;
};

} // namespace

// Only the low 8 bits of a component count, which also keeps both digit indexes within 0 to 15:
// 255, 128, 0 gives #ff8000, and 256 gives 00.
std::u16string colorInsertionText(int red, int green, int blue)
{
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string out = u"#";
    for (int component : {red, green, blue}) {
        component &= 0xff;
        out.push_back(kDigits[component >> 4]);
        out.push_back(kDigits[component & 0xf]);
    }
    return out;
}

// Converts unit by unit, so the length does not change.
std::u16string upperCased(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t &c : out)
        c = QChar(c).toUpper().unicode();
    return out;
}

// Sends the runs between control characters to replaceSelection and the control characters to the
// matching commands: "a\r\tb" becomes a, new line, an empty run, tab, b. The first run replaces
// whatever is selected, even when it is empty. A line feed with no carriage return before it is
// inserted as ordinary text.
void insertTextWithKeys(InsertionTarget &target, uint8_t flags, std::u16string_view text)
{
    // Declared outside the condition because text may become a view of it and is used until the
    // end of the function.
    std::u16string blankFirst;
    if (flags & InsertBlankBefore) {
        const int caret = target.caret();
        const int line = target.lineOf(caret);
        const int column = caret - target.lineStart(line);
        // No blank is added at the start of a line or after white space. A caret beyond the line's
        // text reads as 0, which is not white, and gets the blank.
        if (column > 0) {
            const std::u16string lineText = target.lineText(line);
            const char16_t before = std::size_t(column - 1) < lineText.size() ? lineText[std::size_t(column - 1)] : 0;
            if (!isWhite(before)) {
                blankFirst = u" ";
                blankFirst.append(text);
                text = blankFirst;
            }
        }
    }
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\t' && c != u'\b')
            continue;
        target.replaceSelection(text.substr(runStart, i - runStart));
        if (c == u'\r') {
            target.newLine();
            // CR LF makes one new line; the line feed is skipped with its carriage return.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\t') {
            target.tab();
        } else {
            target.backspaceOrUnindent();
        }
        runStart = i + 1;
    }
    target.replaceSelection(text.substr(std::min(runStart, text.size())));
}

// Returns true only when the text was rebuilt line by line. With "<li>" and "</li>" as the item's
// texts, "  a\r\n\r\nb" becomes <li>a</li>, an empty line and <li>b</li>: indentation is trimmed
// and blank lines get no markup.
bool insertMultilineText(InsertionTarget &target, std::u16string_view text, const ticlass *item)
{
    if (!item || !item->hasPerLineTexts() || text.empty()) {
        target.replaceSelection(text);
        return false;
    }
    std::u16string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF becomes LF
        plain.push_back(text[i] == u'\r' ? u'\n' : text[i]);
    }
    // The last break is taken off before splitting, as it would otherwise produce an additional
    // empty line.
    const bool endedWithBreak = !plain.empty() && plain.back() == u'\n';
    if (endedWithBreak)
        plain.pop_back();
    std::vector<std::u16string> lines;
    std::size_t from = 0;
    // At least one line is stored, even if plain is empty, so the loop below has a last line to
    // test.
    for (;;) {
        std::size_t to = plain.find(u'\n', from);
        std::u16string line = plain.substr(from, to == std::u16string::npos ? std::u16string::npos : to - from);
        std::size_t first = 0, last = line.size();
        while (first < last && isWhite(line[first]))
            ++first;
        while (last > first && isWhite(line[last - 1]))
            --last;
        lines.push_back(line.substr(first, last - first));
        if (to == std::u16string::npos)
            break;
        from = to + 1;
    }
    const std::u16string_view prepend = item->extra->prependEachLine.view();
    const std::u16string_view append = item->extra->appendEachLine.view();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool lastLine = i + 1 == lines.size();
        if (!lines[i].empty()) {
            // The item's texts may contain control characters that act as commands; the user's own
            // line goes in literally, so a tab inside it stays a tab.
            insertTextWithKeys(target, 0, prepend);
            target.replaceSelection(lines[i]);
            insertTextWithKeys(target, 0, append);
            if (!lastLine)
                target.newLine();
        } else if (!lastLine || endedWithBreak) {
            target.newLine();
        }
    }
    return true;
}

InsertionResult InsertAroundSelection(InsertionTarget &target, std::u16string_view startText,
                                      std::u16string_view endText, uint8_t flags, const ticlass *item,
                                      bool upperCaseTags)
{
    std::u16string start(startText), end(endText);
    if (!(flags & InsertNeverUpperCase) && upperCaseTags) {
        start = upperCased(start);
        end = upperCased(end);
    }
    // Checked before the scope is opened, so a read-only target sees no begin or end call.
    if (target.isReadOnly())
        return InsertionResult::ReadOnly;

    InsertionScope scope(target);
    const bool perLine = item && item->hasPerLineTexts();
    // Without end text there is nothing to wrap, and the selection is simply overwritten. Per-line
    // texts are the exception, since they need the selected lines.
    if (end.empty() && target.hasSelection() && !perLine)
        target.replaceSelection(u"");

    std::u16string selected;
    bool caretAtEnd = true;
    if (target.hasSelection()) {
        const int caret = target.caret();
        int selStart = std::min(caret, target.anchor());
        int selEnd = std::max(caret, target.anchor());
        if (selStart >= caret)
            caretAtEnd = false;
        // Sets the selection with the caret on its original side and reads the text again. It must
        // run after each change of selStart or selEnd, because the later steps measure selected.
        auto select = [&] {
            if (caretAtEnd)
                target.setSelection(selStart, selEnd);
            else
                target.setSelection(selEnd, selStart);
            selected = target.textRange(selStart, selEnd);
        };
        select();
        // A final line break stays outside markup that ends with a new line
        // (CR LF, or the LF or CR of the document's own line ends).
        if (end.find(u'\r') != std::u16string::npos) {
            if (const std::size_t cut = finalBreakLength(selected)) {
                selEnd -= int(cut);
                select();
            }
        }
        // Leading blanks stay before markup that starts a new line.
        if (start.find(u'\r') != std::u16string::npos) {
            // Line breaks count as blanks too. If the selection is blank throughout, it becomes
            // empty, and the markup goes in behind the blanks without wrapping them.
            std::size_t blanks = 0;
            while (blanks < selected.size() && isWhite(selected[blanks]))
                ++blanks;
            if (blanks) {
                selStart += int(blanks);
                select();
            }
        }
    }

    // When wrap is false, start and end are inserted next to each other, and the caret ends up
    // between them.
    const bool wrap = (!selected.empty() && !end.empty()) || perLine;
    if (wrap)
        target.replaceSelection(u"");

    insertTextWithKeys(target, (flags & InsertBlankBefore) && !wrap ? InsertBlankBefore : 0, start);
    const int afterStart = target.caret();
    // Wrap start, wrap end and the final caret lie before the end text; the
    // new line and backspace after it lie at or before them, so they are
    // kept as distances from the end once the end text is in.
    int wrapStartAt = -1, wrapEndAt = -1, finalCaretAt = -1;
    bool perLineApplied = false;
    if (wrap) {
        wrapStartAt = target.caret();
        // The caret belongs before the reinserted text if it was at the start of the selection,
        // otherwise behind it.
        if (!caretAtEnd)
            finalCaretAt = target.caret();
        perLineApplied = insertMultilineText(target, selected, item);
        if (caretAtEnd)
            finalCaretAt = target.caret();
        wrapEndAt = target.caret();
        target.setSelection(wrapEndAt, wrapEndAt);
    }
    insertTextWithKeys(target, 0, end);
    FromEnd wrapStart, wrapEnd, finalCaret;
    wrapStart.set(target, wrapStartAt);
    wrapEnd.set(target, wrapEndAt);
    finalCaret.set(target, finalCaretAt);

    // The new line and the backspace act directly behind the start text. afterStart can be an
    // absolute position because the wrapped text and the end text were inserted behind it.
    target.setSelection(afterStart, afterStart);
    if (flags & InsertNewLineAfter)
        target.newLine();
    if (flags & InsertBackspaceAfter)
        target.backspaceOrUnindent();

    // The wrapped text stays selected (unless per-line texts rebuilt it),
    // with the caret at the end it was on before.
    if (finalCaret.valid()) {
        // With "word" selected at 10 to 14 and "<b>" put before it, a is 13 and b is 17; a caret
        // at 17 takes 13 as its anchor. After per-line texts anchor equals caret, so nothing is
        // selected.
        const int caret = finalCaret.at(target);
        int anchor = caret;
        if (wrap && !perLineApplied) {
            const int a = wrapStart.at(target), b = wrapEnd.at(target);
            anchor = caret == b ? a : b;
        }
        target.setSelection(anchor, caret);
    }
    return InsertionResult::Done;
}

} // namespace vandrel::editing
