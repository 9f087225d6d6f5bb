/*
 * Finds the word on a line that context help should describe and words the caption and status text
 * for it. FindHelpToken walks outward from the caret and offers each position to
 * ClassifyHelpToken, which accepts only "(", ":" or "<" with a suitable word beside it. The flags
 * tell the classifier which separators the walk has crossed. The resulting token then goes to
 * DynamicHelpCaption and DynamicHelpStatusText. Which words exist and what is said of them comes
 * from the caller's callbacks.
 */
#include "editing/DynamicHelp.h"

namespace vandrel::editing {
namespace {

// The four lookup numbers go to the HelpWordKnown callback and the three text numbers to
// HelpWordText; the callbacks must understand the same values.
constexpr int kLookupBeforeColon = 21006;
constexpr int kLookupElement = 21007;
constexpr int kLookupBeforeColonAlt = 21008;
constexpr int kLookupFunction = 21010;
constexpr int kTextBeforeColon = 24008;
constexpr int kTextElement = 24009;
constexpr int kTextFunction = 24011;

bool isLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isWordChar(char16_t c) { return isLetterOrDigit(c) || c == u'-'; }

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// The word of letters, digits and "-" that ends before index, white space
// between them skipped.
std::u16string_view wordBefore(std::u16string_view line, int index)
{
    // For "margin-left :" with index at the colon, the blank is skipped and "margin-left"
    // returned. Other punctuation before index gives an empty view.
    int end = index;
    while (end > 0 && isBlank(line[size_t(end) - 1]))
        --end;
    int start = end;
    while (start > 0 && isWordChar(line[size_t(start) - 1]))
        --start;
    return line.substr(size_t(start), size_t(end - start));
}

// Folds ASCII letters only; other characters must be identical.
bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The element name of a tag that starts at index ("<"); empty when there is none.
std::u16string_view tagNameAfter(std::u16string_view line, int index)
{
    size_t i = size_t(index) + 1;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    if (i >= line.size())
        return {};
    // The slash is left out of the name, so "</table>" gives "table" just as "<table>" does.
    if (line[i] == u'/')
        ++i;
    const size_t start = i;
    // The "!" stays in the name because start is already set: "<!DOCTYPE html>" gives "!DOCTYPE"
    // and "<!-- x" gives "!--".
    if (i < line.size() && line[i] == u'!') {
        ++i;
        while (i < line.size() && line[i] == u'-')
            ++i;
    }
    while (i < line.size() && (isLetterOrDigit(line[i]) || line[i] == u':'))
        ++i;
    return line.substr(start, i - start);
}

// Copies the word, which until here is a view into the line, so the token may outlive the line.
void setToken(HelpToken &token, int kind, std::u16string_view word)
{
    token.kind = kind;
    token.word.assign(word);
}

} // namespace

// The token is written only when the result is true; a refused position leaves it as it was.
bool ClassifyHelpToken(std::u16string_view line, int index, int flags, const HelpWordKnown &known,
                       HelpToken &token)
{
    if (index < 0 || size_t(index) >= line.size() || !known)
        return false;
    switch (line[size_t(index)]) {
    case u'(': {
        // Past a semicolon the bracket belongs to another statement than the caret.
        if (flags & kHelpScanCrossedSemicolon)
            return false;
        const std::u16string_view word = wordBefore(line, index);
        if (word.empty() || !known(kLookupFunction, word))
            return false;
        setToken(token, kHelpKindFunction, word);
        return true;
    }
    case u':': {
        if (flags & kHelpScanCrossedSemicolon)
            return false;
        const std::u16string_view word = wordBefore(line, index);
        if (word.empty())
            return false;
        // The order decides: a word known to both lookups gets kHelpKindBeforeColon.
        if (known(kLookupBeforeColon, word))
            setToken(token, kHelpKindBeforeColon, word);
        else if (known(kLookupBeforeColonAlt, word))
            setToken(token, kHelpKindBeforeColonAlt, word);
        else
            return false;
        return true;
    }
    case u'<': {
        if (flags & kHelpScanCrossedTagEnd)
            return false;
        const std::u16string_view name = tagNameAfter(line, index);
        if (name.empty())
            return false;
        // Doctype and comment openers are accepted without asking the lookup; any other name must
        // be known as an element.
        if (!equalsIgnoringCase(name, u"!DOCTYPE") && name != u"!--" && !known(kLookupElement, name))
            return false;
        setToken(token, kHelpKindElement, name);
        return true;
    }
    default:
        return false;
    }
}

// The caret may equal the line's length: the classifier refuses that index, the right side stops
// at once and the left side starts on the last character.
bool FindHelpToken(std::u16string_view line, int caret, const HelpWordKnown &known, HelpToken &token)
{
    if (caret < 0)
        return false;
    if (ClassifyHelpToken(line, caret, 0, known, token))
        return true;
    const int length = int(line.size());
    int leftFlags = 0;
    // A caret on ">" counts as having crossed it, so in "<b><i>" with the caret on the first ">"
    // the walk passes over "<i" and finds "b" on the left.
    int rightFlags = (caret < length && line[size_t(caret)] == u'>') ? kHelpScanCrossedTagEnd : 0;
    int left = caret, right = caret;
    bool leftStopped = false, rightStopped = false;
    // The left side waits while the right side is still in the word under
    // the caret.
    bool rightInWord = true;
    while (!leftStopped || !rightStopped) {
        // With the caret on the "s" of "max(strlen(", stepping left at once would meet the bracket
        // of "max". Waiting lets the right side reach the bracket after "strlen" first.
        if (!leftStopped && !(rightInWord && !rightStopped)) {
            --left;
            if (left < 0) {
                leftStopped = true;
            } else {
                // Only semicolons are noted on this side. A ">" is not, so from the text in
                // "<b>text" the walk still reaches "b".
                if (line[size_t(left)] == u';')
                    leftFlags |= kHelpScanCrossedSemicolon;
                if (ClassifyHelpToken(line, left, leftFlags, known, token))
                    return true;
            }
        }
        if (!rightStopped) {
            ++right;
            if (right >= length) {
                rightStopped = true;
            } else {
                const char16_t c = line[size_t(right)];
                if (c == u';')
                    rightFlags |= kHelpScanCrossedSemicolon;
                else if (c == u'>')
                    rightFlags |= kHelpScanCrossedTagEnd;
                if (!isWordChar(c))
                    rightInWord = false;
                if (ClassifyHelpToken(line, right, rightFlags, known, token))
                    return true;
            }
        }
    }
    return false;
}

std::u16string DynamicHelpCaption(const HelpToken &token)
{
    switch (token.kind) {
    case kHelpKindBeforeColon:
    case kHelpKindElement:
    case kHelpKindBeforeColonAlt:
        return token.word + u" (F1)";
    case kHelpKindFunction:
        return token.word + u"() (F1)";
    default:
        return u"Dynamic Help";
    }
}

std::u16string DynamicHelpStatusText(const HelpToken &token, const HelpWordText &text)
{
    if (!text)
        return {};
    std::u16string found;
    switch (token.kind) {
    case kHelpKindBeforeColon:
        // A property's own text comes first; an element of the same name
        // (font) only speaks when the property has none.
        found = text(kTextBeforeColon, token.word);
        if (found.empty())
            found = text(kTextElement, token.word);
        return found.empty() ? found : token.word + u": " + found;
    case kHelpKindElement:
        found = text(kTextElement, token.word);
        return found.empty() ? found : token.word + u": " + found;
    case kHelpKindFunction:
        found = text(kTextFunction, token.word);
        return found.empty() ? found : token.word + u"(): " + found;
    // Kinds without a case above, kHelpKindBeforeColonAlt among them, have no status text.
    default:
        return {};
    }
}

} // namespace vandrel::editing
