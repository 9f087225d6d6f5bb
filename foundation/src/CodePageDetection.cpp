// Code-page detection from a file's first bytes, and the charset-name table.
#include "foundation/CodePageDetection.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

struct CharsetRow {
    // Names are stored in lower case, because the lookup folds only the wanted name.
    std::u16string_view name;
    int codePage;
};

// Matched ignoring case; the end row has code page -1.
constexpr CharsetRow charsetTable[] = {
    {u"utf-8", 65001},       {u"utf-16", 1201},       {u"utf-16be", 1201},     {u"utf-16le", 1200},
    {u"iso-8859-1", 28591},  {u"us-ascii", 20127},    {u"iso-8859-2", 28592},  {u"iso-8859-3", 28593},
    {u"iso-8859-4", 28594},  {u"iso-8859-5", 28595},  {u"iso-8859-6", 28596},  {u"iso-8859-7", 28597},
    {u"iso-8859-8", 28598},  {u"iso-8859-9", 28599},  {u"iso-8859-15", 28605}, {u"shift-jis", 932},
    {u"shift_jis", 932},     {u"utf-32", 12001},      {u"utf-32be", 12001},    {u"utf-32le", 12000},
    {u"utf-7", 65000},       {u"windows-874", 874},   {u"windows-1250", 1250}, {u"windows-1251", 1251},
    {u"windows-1252", 1252}, {u"windows-1253", 1253}, {u"windows-1257", 1257}, {u"windows-1258", 1258},
    {u"", -1},
};

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char16_t lowerAscii16(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool isDetectionSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool startsWith(const char *text, const char *prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool startsWithNoCase(const char *text, const char *prefix)
{
    for (; *prefix; ++prefix, ++text) {
        if (lowerAscii(*text) != lowerAscii(*prefix))
            return false;
    }
    return true;
}

// First occurrence of a lower-case ASCII needle, ignoring case, in the
// zero-ended text from `from` on (optionally not beyond `end`).
const char *findNoCase(const char *from, const char *needle, const char *end = nullptr)
{
    const size_t n = std::strlen(needle);
    const char first = needle[0];
    const char firstUpper = static_cast<char>(first - 32);
    // With an end given, the whole needle must fit before it, so a match never runs past the
    // limit.
    for (const char *p = from; *p && (!end || p + n <= end); ++p) {
        if (*p != first && *p != firstUpper)
            continue;
        if (startsWithNoCase(p, needle))
            return p;
    }
    return nullptr;
}

// Widens the bytes one to one for the charset lookup and writes codePage only on a match, so an
// unknown name leaves the caller's value alone.
bool decideByName(const char *name, size_t length, int &codePage)
{
    std::u16string wide;
    wide.reserve(length);
    for (size_t i = 0; i < length; ++i)
        wide.push_back(static_cast<unsigned char>(name[i]));
    const int cp = codePageFromCharset(wide.c_str());
    if (cp == -1)
        return false;
    codePage = cp;
    return true;
}

// Accepts only a declaration closed by "?>" on its first line, then takes the double-quoted text
// after "encoding". With encoding="UTF-8" the name is UTF-8 and the result 65001.
bool xmlRule(const char *start, int &codePage)
{
    const char *p = start + 5;
    for (;; ++p) {
        if (*p == 0 || *p == '\r' || *p == '\n')
            return false;
        if (*p == '?')
            break;
        if (p[1] == '>')
            return false;
    }
    if (p[1] != '>')
        return false;
    const char *end = p; // the declaration runs up to its "?"
    const char *encoding = findNoCase(start + 5, "encoding", end);
    if (!encoding)
        return false;
    // The needle ended at or before end, so the remaining length cannot go negative; encoding + 8
    // steps over the word.
    const char *open = static_cast<const char *>(std::memchr(encoding + 8, '"', static_cast<size_t>(end - encoding - 8)));
    if (!open)
        return false;
    const char *close = static_cast<const char *>(std::memchr(open + 1, '"', static_cast<size_t>(end - open - 1)));
    if (!close)
        return false;
    return decideByName(open + 1, static_cast<size_t>(close - open - 1), codePage);
}

// Reads the first quoted string after @charset, which is matched case-sensitively; a line end or
// NUL before either quote gives up without touching codePage.
bool cssRule(const char *start, int &codePage)
{
    if (!startsWith(start, "@charset"))
        return false;
    const char *p = start + 8;
    for (; *p != '"'; ++p) {
        if (*p == 0 || *p == '\r' || *p == '\n')
            return false;
    }
    const char *open = p;
    for (++p; *p != '"'; ++p) {
        if (*p == 0 || *p == '\r' || *p == '\n')
            return false;
    }
    return decideByName(open + 1, static_cast<size_t>(p - open - 1), codePage);
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Looks for a meta tag, then for charset= after it, so both a charset attribute and a content
// value such as text/html; charset=utf-8 are found.
bool htmlRule(const char *start, int &codePage)
{
    if (*start == 0)
        return false;
    const char *meta = findNoCase(start + 1, "<meta");
    if (!meta)
        return false;
    const char *charset = findNoCase(meta, "charset=");
    if (!charset)
        return false;
    const char *p = charset + 8;
    const char *limit = p;
    // At most 32 characters after the equals sign are examined, blanks and opening quote included,
    // and a NUL ends the window sooner.
    while (*limit && limit - p < 32)
        ++limit;
    while (p < limit && isDetectionSpace(*p))
        ++p;
    if (p >= limit || !(isAsciiLetter(*p) || *p == '"' || *p == '\''))
        return false;
    if (*p == '"' || *p == '\'')
        ++p;
    const char *name = p;
    while (p < limit && (isAsciiLetter(*p) || (*p >= '0' && *p <= '9') || *p == '-' || *p == '_'))
        ++p;
    return decideByName(name, static_cast<size_t>(p - name), codePage);
}

} // namespace

// Case-insensitive match on the whole name; null, empty and unknown names give -1.
int codePageFromCharset(const char16_t *name)
{
    if (!name)
        return -1;
    const std::u16string_view wanted(name);
    for (const CharsetRow &row : charsetTable) {
        if (row.codePage == -1)
            break;
        if (row.name.size() != wanted.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < wanted.size() && same; ++i)
            same = lowerAscii16(wanted[i]) == row.name[i];
        if (same)
            return row.codePage;
    }
    return -1;
}

// Tries byte order marks first, then the textual rules. The buffer must be zero-ended, since the
// scans stop only at a NUL or a decision. codePage is written only when the result is true.
bool detectCodePage(const char *buffer, int &codePage, int mode)
{
    if (!buffer)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(buffer);
    // Each test runs only if the byte before it matched, so a shorter zero-ended buffer is not
    // read past its NUL.
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        codePage = 65001;
        return true;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) {
        codePage = 1200;
        return true;
    }
    if (b[0] == 0xFE && b[1] == 0xFF) {
        codePage = 1201;
        return true;
    }
    const char *p = buffer;
    while (isDetectionSpace(*p))
        ++p;
    // An XML declaration settles the matter: if it names no known encoding, the HTML and CSS rules
    // are not tried.
    if (startsWith(p, "<?xml"))
        return xmlRule(p, codePage);
    // Mode 1 forces the HTML rule; otherwise the text must open with one of these three, and
    // anything else can only be decided by @charset.
    if (mode != 1 && !startsWithNoCase(p, "<!doctype ") && !startsWithNoCase(p, "<html") &&
        !startsWithNoCase(p, "<?php"))
        return cssRule(p, codePage);
    return htmlRule(p, codePage);
}
