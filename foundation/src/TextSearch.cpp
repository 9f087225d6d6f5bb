// Searching in UTF-16 texts: with and without case, from the end, in lists.
#include "foundation/ErrorIdentifiers.h"
#include "foundation/TextOperations.h"

namespace {

// Stops at a NUL in text, unlike matchAt in TextEditing.cpp, so a match cannot run across an
// embedded NUL. sub is not checked, so n must not exceed its length.
bool matchesAt(const char16_t *text, const char16_t *sub, std::size_t n, bool ignoreCase)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!text[i])
            return false;
        char16_t a = text[i], b = sub[i];
        if (ignoreCase ? toLowerUnit(a) != toLowerUnit(b) : a != b)
            return false;
    }
    return true;
}

// First index at or after start where the first n units of sub match.
int findFirst(const char16_t *text, std::size_t textLen, const char16_t *sub, std::size_t n,
              std::size_t start, bool ignoreCase)
{
    // start is compared before the subtraction, which therefore cannot wrap. An empty sub is
    // reported as not found.
    if (!text || !sub || n == 0 || start > textLen || n > textLen - start)
        return -1;
    for (std::size_t i = start; i + n <= textLen; ++i)
        if (matchesAt(text + i, sub, n, ignoreCase))
            return int(i);
    return -1;
}

int findLastIn(const char16_t *text, std::size_t textLen, const char16_t *sub, std::size_t n,
               bool ignoreCase)
{
    if (!text || !sub || n == 0 || n > textLen)
        return -1;
    // i is reduced before it is used, so the first index tested is textLen - n and the last is 0.
    // For length 5 and n 2 that is 3 down to 0.
    for (std::size_t i = textLen - n + 1; i-- > 0;)
        if (matchesAt(text + i, sub, n, ignoreCase))
            return int(i);
    return -1;
}

// Flag 4 ignores case. Flag 2 tests just the end of the text and gives the index where sub begins
// there.
int findInText(const char16_t *text, std::size_t len, const char16_t *sub, int flags)
{
    std::size_t n = textLength(sub);
    if (!text || n == 0)
        return -1;
    bool ignoreCase = flags & 4;
    if (flags & 2) {
        if (n > len)
            return -1;
        return matchesAt(text + len - n, sub, n, ignoreCase) ? int(len - n) : -1;
    }
    return findFirst(text, len, sub, n, 0, ignoreCase);
}

bool isBoundary(const char16_t *text, std::size_t len, int index, std::size_t n)
{
    bool before = index == 0 || isSpaceUnit(text[index - 1]);
    // The edges of the text count as white space; testing the end first avoids reading beyond the
    // text.
    bool after = std::size_t(index) + n >= len || isSpaceUnit(text[index + n]);
    return before && after;
}

} // namespace

// ---- free functions ----

int findString(const char16_t *text, const char16_t *sub, int flags)
{
    return findInText(text, textLength(text), sub, flags);
}

int findNoCase(const char16_t *text, const char16_t *sub)
{
    return findFirst(text, textLength(text), sub, textLength(sub), 0, true);
}

int findNoCaseFrom(const char16_t *text, const StrStoreW &sub, int start)
{
    if (start < 0)
        return -1;
    return findFirst(text, textLength(text), sub.text(), sub.length, std::size_t(start), true);
}

int findNoCaseN(const char16_t *text, const char16_t *sub, int start, int length)
{
    std::size_t n = textLength(sub);
    // A positive length shortens sub to its first units; zero, a negative or a larger value uses
    // all of it. It does not limit the part of text searched.
    if (length > 0 && std::size_t(length) < n)
        n = std::size_t(length);
    if (start < 0)
        return -1;
    return findFirst(text, textLength(text), sub, n, std::size_t(start), true);
}

int findFrom(const char16_t *text, const char16_t *sub, int start, int length)
{
    std::size_t n = textLength(sub);
    if (length > 0 && std::size_t(length) < n)
        n = std::size_t(length);
    // Differs from findNoCaseN in comparing exactly.
    if (start < 0)
        return -1;
    return findFirst(text, textLength(text), sub, n, std::size_t(start), false);
}

int findNoCaseA(const char *text, const char *sub)
{
    std::size_t len = textLength(text), n = textLength(sub);
    if (!text || n == 0 || n > len)
        return -1;
    for (std::size_t i = 0; i + n <= len; ++i)
        if (compareNoCaseNA(text + i, sub, n) == 0)
            return int(i);
    return -1;
}

int findLast(const char16_t *text, const char16_t *sub, int flags)
{
    // Here case is ignored unless flag 2 is set. In findString and find, case counts unless flag 4
    // is set, and 2 has another meaning, so flags cannot be passed from one to the other.
    return findLastIn(text, textLength(text), sub, textLength(sub), !(flags & 2));
}

int findChar(const char16_t *text, char16_t ch, int start)
{
    if (!text || start < 0)
        return -1;
    // The length is not known, so the units before start are walked first; a start behind the
    // terminator would otherwise read outside the text.
    for (int i = 0; i < start; ++i)
        if (!text[i])
            return -1;
    for (const char16_t *p = text + start; *p; ++p)
        if (*p == ch)
            return int(p - text);
    return -1;
}

const char16_t *findLastChar(const char16_t *text, char16_t ch)
{
    const char16_t *found = nullptr;
    // The terminator is not searchable: a ch of 0 gives a null pointer.
    if (text && ch)
        for (const char16_t *p = text; *p; ++p)
            if (*p == ch)
                found = p;
    return found;
}

bool containsChar(const char16_t *text, char16_t ch)
{
    if (!text || !ch)
        return false;
    for (const char16_t *p = text; *p; ++p)
        if (*p == ch)
            return true;
    return false;
}

bool endsWithNoCase(const char16_t *text, const char16_t *suffix)
{
    if (!text || !suffix)
        return false;
    std::size_t len = textLength(text), n = textLength(suffix);
    // An empty suffix matches every text, since there is nothing to compare.
    return n <= len && matchesAt(text + len - n, suffix, n, true);
}

bool isStringInList(const char16_t *text, const char16_t *const *list)
{
    if (!text || !list)
        return false;
    // The list may end with a null pointer or an empty string, so an empty entry in the middle
    // hides those after it.
    for (; *list && **list; ++list)
        if (compareNoCase(text, *list) == 0)
            return true;
    return false;
}

bool startsWithAnyInList(const char16_t *text, const char16_t *const *list)
{
    if (!text || !list)
        return false;
    for (; *list && **list; ++list)
        if (compareNoCaseN(text, *list, textLength(*list)) == 0)
            return true;
    return false;
}

int findDelimited(const char16_t *text, const char16_t *word, char16_t delimiter, int flags)
{
    std::size_t len = textLength(text), n = textLength(word);
    if (!text || n == 0)
        return -1;
    for (std::size_t i = 0; i + n <= len; ++i) {
        if (flags & 1) {
            // With flag 1 the first unit must be in upper case while the rest may be in either:
            // for "name", "Name" and "NAME" match but "name" does not.
            if (text[i] != toUpperUnit(word[0]) || !matchesAt(text + i + 1, word + 1, n - 1, true))
                continue;
        } else if (!matchesAt(text + i, word, n, true)) {
            continue;
        }
        // Both sides need the delimiter or an edge of the text. An occurrence that fails does not
        // end the search.
        bool before = i == 0 || text[i - 1] == delimiter;
        bool after = i + n == len || text[i + n] == delimiter;
        if (before && after)
            return int(i);
    }
    return -1;
}

int containsWord(const char16_t *text, const char16_t *word)
{
    std::size_t len = textLength(text), n = textLength(word);
    if (len == 0 || n == 0)
        return 0;
    // Every occurrence counts, not only the first: a path holding the word
    // must not hide the real one after it.
    for (int at = findFirst(text, len, word, n, 0, true); at >= 0;
         at = findFirst(text, len, word, n, std::size_t(at) + 1, true))
        if (isBoundary(text, len, at, n))
            return 1;
    // Second chance for a word in quotes. White space and quotes are not mixed: in "word two",
    // quotes included, word has a quote before it and a blank after it, so neither test accepts
    // it.
    return findDelimited(text, word, u'"', 0) >= 0 ? 1 : 0;
}

bool isXmlNameStartCharExt(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u':' || c == u'_')
        return true;
    // Works on single UTF-16 units. Surrogates lie in the gap after 0xD7FF, so characters stored
    // as pairs are refused. 0xD7 and 0xF7, the multiplication and division signs, are left out as
    // well.
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool isXmlNameChar(char16_t c)
{
    // Digits, "-" and "." are accepted here but not at the start of a name, so the first unit
    // needs isXmlNameStartCharExt.
    return isXmlNameStartCharExt(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') ||
           c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool matchOption(const char16_t *text, const char16_t *const *names, int *index)
{
    if (!text || !names)
        return false;
    for (int i = 0; names[i] && names[i][0]; ++i) {
        // text merely has to begin with the name, and the first hit wins. With "no" before "none",
        // the text "none" gives index 0, so longer names must come first. *index is not written
        // when nothing matches.
        if (compareNoCaseN(text, names[i], textLength(names[i])) == 0) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

// ---- StrStoreW members ----

int StrStoreW::find(const char16_t *sub, int flags) const
{
    // Uses the stored length, so the text is not measured again.
    return findInText(buffer, length, sub, flags);
}

int StrStoreW::findLastChar(char16_t ch) const
{
    for (uint32_t i = length; i-- > 0;)
        if (buffer[i] == ch)
            return int(i);
    return -1;
}

char16_t StrStoreW::lastNonSpaceChar() const
{
    // An empty text or one of white space alone gives 0.
    for (uint32_t i = length; i-- > 0;)
        if (!isSpaceUnit(buffer[i]))
            return buffer[i];
    return 0;
}

bool StrStoreW::containsChar(char16_t ch) const
{
    // The "::" is needed because this member hides the free function of the same name. The scan
    // ends at the first NUL, not at the stored length.
    return ::containsChar(buffer, ch);
}

bool StrStoreW::endsWith(const char16_t *suffix, bool ignoreCase) const
{
    if (!buffer || !suffix)
        return false;
    std::size_t n = textLength(suffix);
    return n <= length && matchesAt(buffer + length - n, suffix, n, ignoreCase);
}

bool StrStoreW::endsWithNoCase(const char16_t *suffix) const
{
    return endsWith(suffix, true);
}

int StrStoreW::findInCommaList(const StrStoreW &list, int flags) const
{
    // Without flag 1 nothing is searched and the result is -1.
    if (!(flags & 1) || length == 0)
        return -1;
    StrStoreW wrappedList(u",");
    wrappedList.append(list.buffer, int(list.length), false);
    wrappedList.appendChar(u',');
    StrStoreW wrapped(u",");
    wrapped.append(buffer, int(length), false);
    wrapped.appendChar(u',');
    // The commas around both texts let whole entries match and nothing less: "b" in "ab,b" becomes
    // ",b," in ",ab,b," and is found at 3. The added leading comma shifts the list by one, so the
    // index of the comma found equals that of the entry in the original list. Blanks after a comma
    // belong to the entry.
    return findFirst(wrappedList.buffer, wrappedList.length, wrapped.buffer, wrapped.length, 0, true);
}

bool StrStoreW::isInListNoCase(const char16_t *const *list) const
{
    return withErrorIdentifier(ErrorId::StrStoreIsInListNoCase,
                               [&] { return isStringInList(buffer, list); });
}

bool StrStoreW::isEqualNoCase(const StrStoreW &other) const
{
    return withErrorIdentifier(ErrorId::StrStoreIsEqualNoCase, [&] {
        // Different lengths settle the answer at once, and two empty texts are equal without
        // either buffer being read.
        return length == other.length &&
               (length == 0 || compareNoCaseN(buffer, other.buffer, length) == 0);
    });
}
