/*
 * Classifies, case-folds, measures and compares text one unit at a time, for UTF-16 and for bytes.
 * The UTF-16 functions take their answers from QChar's Unicode tables, while the byte versions
 * fold only ASCII letters. The compare functions all run through one template and differ in the
 * folding function and the length limit they pass. Nothing here depends on the locale or keeps
 * state between calls.
 */
#include "foundation/TextUnits.h"

#include <QChar>

bool isSpaceUnit(char16_t c)
{
    return QChar::isSpace(char32_t(c));
}

bool isLetterUnit(char16_t c)
{
    // Half of a surrogate pair is no character by itself, so letters beyond 0xFFFF are not
    // recognised by these per-unit tests.
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return QChar::isLetter(char32_t(c));
}

bool isUpperUnit(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return QChar::isUpper(char32_t(c));
}

bool isLowerUnit(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return QChar::isLower(char32_t(c));
}

char16_t toLowerUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    char32_t r = QChar::toLower(char32_t(c));
    // A mapping that would not fit one unit is dropped, so folding never changes a text's length.
    return r > 0xFFFF ? c : char16_t(r);
}

char16_t toUpperUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    char32_t r = QChar::toUpper(char32_t(c));
    return r > 0xFFFF ? c : char16_t(r);
}

std::size_t textLength(const char16_t *text)
{
    if (!text)
        return 0;
    const char16_t *p = text;
    while (*p)
        ++p;
    return std::size_t(p - text);
}

std::size_t textLength(const char *text)
{
    if (!text)
        return 0;
    const char *p = text;
    while (*p)
        ++p;
    return std::size_t(p - text);
}

namespace {

// Returns -1, 0 or 1 and treats null as empty text. The order is that of the folded units: "A"
// against "_" gives 1 when folded to lower case (0x61 against 0x5F) but -1 unfolded.
template <typename Unit, typename Fold>
int compareWith(const Unit *a, const Unit *b, std::size_t n, Fold fold)
{
    static const Unit empty[1] = {0};
    if (!a)
        a = empty;
    if (!b)
        b = empty;
    for (std::size_t i = 0; i < n; ++i) {
        auto x = fold(a[i]);
        auto y = fold(b[i]);
        if (x != y)
            return int(x) < int(y) ? -1 : 1;
        // Both units are 0 here, so neither text is read past its terminator even when n is the
        // largest size_t.
        if (x == 0)
            return 0;
    }
    return 0;
}

char16_t sameUnit(char16_t c) { return c; }
// Going through unsigned char makes bytes above 0x7F sort after ASCII even where char is signed.
unsigned char lowerByte(char c) { return static_cast<unsigned char>(toLowerAscii(c)); }

} // namespace

int compareUnits(const char16_t *a, const char16_t *b)
{
    return compareWith(a, b, std::size_t(-1), sameUnit);
}

int compareNoCase(const char16_t *a, const char16_t *b)
{
    return compareWith(a, b, std::size_t(-1), toLowerUnit);
}

int compareUnitsN(const char16_t *a, const char16_t *b, std::size_t n)
{
    return compareWith(a, b, n, sameUnit);
}

int compareNoCaseN(const char16_t *a, const char16_t *b, std::size_t n)
{
    return compareWith(a, b, n, toLowerUnit);
}

char toLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

char toUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

int compareNoCaseA(const char *a, const char *b)
{
    return compareWith(a, b, std::size_t(-1), lowerByte);
}

int compareNoCaseNA(const char *a, const char *b, std::size_t n)
{
    return compareWith(a, b, n, lowerByte);
}
