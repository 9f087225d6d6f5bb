// Path and URL operations of StrStoreW.
#include "foundation/PathsAndUrls.h"

#include "foundation/CharacterReferences.h"
#include "foundation/StrStoreW.h"
#include "foundation/TextUnits.h"

#include <QDir>
#include <QString>

#include <string>
#include <string_view>

namespace {

using std::u16string;
using std::u16string_view;
constexpr size_t npos = u16string::npos;

void assignText(StrStoreW &s, u16string_view text)
{
    const u16string copy(text); // the text may lie inside s itself
    s.setStringAndStringLength(copy.data(), static_cast<int>(copy.size()));
}

u16string_view trimmed(u16string_view t)
{
    while (!t.empty() && isSpaceUnit(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isSpaceUnit(t.back()))
        t.remove_suffix(1);
    return t;
}

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool startsWithNoCase(u16string_view text, u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (toLowerUnit(text[i]) != toLowerUnit(prefix[i]))
            return false;
    }
    return true;
}

size_t findNoCase(u16string_view text, u16string_view needle, size_t from = 0)
{
    // An empty needle is reported as not found, although startsWithNoCase would accept it.
    if (needle.empty() || text.size() < needle.size())
        return npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (startsWithNoCase(text.substr(i), needle))
            return i;
    }
    return npos;
}

// Removes the last part of a path together with the separator before it. A
// double separator (after a scheme, before a server name) is never cut.
bool removeLastPart(u16string &path, char16_t sep)
{
    const size_t k = path.rfind(sep);
    if (k == npos)
        return false;
    if (k > 0 && path[k - 1] == sep)
        return false;
    path.resize(k);
    return true;
}

// "." and ".." segments applied; false (result empty) when a ".." finds no
// part to remove.
bool applyDots(u16string_view text, char16_t sep, u16string &result)
{
    result.clear();
    // Marks where the text not yet copied begins. For "a/b/../c" the match at index 3 copies
    // "a/b", shortens it to "a" and sets cut to 6, so the final append of "/c" gives "a/c".
    size_t cut = 0;
    size_t i = 0;
    while ((i = text.find(sep, i)) != npos) {
        const u16string_view rest = text.substr(i);
        if (rest.size() >= 4 && rest[1] == u'.' && rest[2] == u'.' && rest[3] == sep) {
            result.append(text.substr(cut, i - cut));
            if (!removeLastPart(result, sep)) {
                result.clear();
                return false;
            }
            // Lands on the separator that closes the dots, so it can open the next segment:
            // "x/a/b/../../c" becomes "x/c".
            cut = i + 3;
            i += 3;
        } else if (rest.size() >= 3 && rest[1] == u'.' && rest[2] == sep) {
            result.append(text.substr(cut, i - cut));
            cut = i + 2;
            i += 2;
        } else {
            ++i;
        }
    }
    result.append(text.substr(cut));
    return true;
}

bool isLinkChar(char16_t c)
{
    if (c < 128) {
        if (isAsciiLetter(c) || (c >= u'0' && c <= u'9'))
            return true;
        // "#" and "%" are missing here because linkifyUrls handles them with conditions of their
        // own.
        return u16string_view(u"!$&'()*+,-./:;=?@_~").find(c) != npos;
    }
    // The gaps leave out surrogates and noncharacters, so a link ends before a character that
    // needs two units.
    return (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// Looks for a colon before any slash or backslash, so "a/b:c" has no scheme. A drive path such as
// "C:\x" counts as having one.
bool hasScheme(const char16_t *text)
{
    if (!text)
        return false;
    for (char16_t c : trimmed(text)) {
        if (c == u':')
            return true;
        if (c == u'/' || c == u'\\')
            return false;
    }
    return false;
}

bool isDrivePath(const char16_t *path, int flags)
{
    // The tests run in order and stop at the first mismatch, so a short string is not read beyond
    // its terminator.
    if (!path || !isAsciiLetter(path[0]) || path[1] != u':')
        return false;
    // Flag 1 demands a backslash after the colon and takes precedence. Flag 2 accepts a letter and
    // colon whatever follows; with neither flag the answer is false.
    if (flags & 1)
        return path[2] == u'\\';
    return (flags & 2) != 0;
}

// Resolves the text against the current directory and removes dot segments. Empty text and http or
// https URLs are left alone, and so is the text when the result would exceed 4095 units.
void StrStoreW::makeFullPath()
{
    const u16string_view current = view();
    if (current.empty() || startsWithNoCase(current, u"http:") || startsWithNoCase(current, u"https:"))
        return;
    const QString path = QString::fromUtf16(current.data(), qsizetype(current.size()));
    const QString full = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (full.isEmpty() || full.size() > 4095)
        return;
    const u16string_view result(reinterpret_cast<const char16_t *>(full.utf16()), size_t(full.size()));
    if (result != current)
        assignText(*this, result);
}

// Returns 1 when something was cut off and 0 when the whole text was taken or path is null. A path
// that ends in "/" gives an empty name and 1.
int StrStoreW::extractFileName(const char16_t *path, bool url)
{
    if (!path) {
        assignText(*this, u"");
        return 0;
    }
    const u16string_view p(path);
    // File paths are cut at the last "/"; URLs also at a ":".
    const size_t k = url ? p.find_last_of(u"/:") : p.rfind(u'/');
    if (k == npos) {
        assignText(*this, p);
        return 0;
    }
    assignText(*this, p.substr(k + 1));
    return 1;
}

void StrStoreW::extractUrlFileName(const char16_t *url, int flags)
{
    u16string_view u = url ? u16string_view(url) : u16string_view();
    const size_t query = u.find(u'?');
    u16string_view segment;
    if (query != npos) {
        u = u.substr(0, query);
        const size_t k = u.rfind(u'/');
        segment = k == npos ? u : u.substr(k + 1);
    } else if (!u.empty() && u.back() == u'/') {
        const size_t k = u.substr(0, u.size() - 1).rfind(u'/');
        segment = k == npos ? u : u.substr(k + 1);
    } else {
        const size_t k = u.rfind(u'/');
        segment = k == npos ? u : u.substr(k + 1);
    }
    // Without flag 2 a fragment stays part of the name.
    if (flags & 2) {
        const size_t hash = segment.find(u'#');
        if (hash != npos)
            segment = segment.substr(0, hash);
    }
    assignText(*this, segment);
}

void StrStoreW::setWithoutFragment(const char16_t *url)
{
    u16string_view u = url ? u16string_view(url) : u16string_view();
    // Cuts at the last "#", while setWithoutQuery cuts at the first "?".
    const size_t hash = u.rfind(u'#');
    if (hash != npos)
        u = u.substr(0, hash);
    assignText(*this, u);
}

void StrStoreW::setWithoutQuery(const char16_t *url)
{
    u16string_view u = url ? u16string_view(url) : u16string_view();
    const size_t q = u.find(u'?');
    if (q != npos)
        u = u.substr(0, q);
    assignText(*this, u);
}

int StrStoreW::fileUrlToPath()
{
    const u16string_view t = view();
    if (!startsWithNoCase(t, u"file:/"))
        return 0;
    // One leading "/" stays: the rest of the URL is an absolute Linux path.
    size_t start = 5;
    while (start < t.size() && t[start] == u'/')
        ++start;
    u16string path(u"/");
    path.append(t.substr(start));
    assignText(*this, path);
    urlDecode(1); // percent-escapes as UTF-8; "+" is a plus sign in a path
    return 1;
}

// Mode 1 works with backslashes and mode 2 with slashes; any other mode throws before the text
// changes. When a ".." has nothing to remove, outcome is -2 and the text becomes empty.
void StrStoreW::normalizeDots(const char16_t *text, int mode, int *outcome)
{
    if (mode != 1 && mode != 2)
        throw Exception(u"2012121102");
    u16string result;
    const bool ok = applyDots(text ? u16string_view(text) : u16string_view(), mode == 1 ? u'\\' : u'/', result);
    if (outcome)
        *outcome = ok ? 0 : -2;
    assignText(*this, result);
}

// Resolves relativePath against basePath and stores the result. Returns 0 on success, -1 when
// leading ".." parts climb above the base, and -3 when other dot segments cannot be applied; the
// text is empty after a failure. It is emptied before the arguments are read, so they must not
// point into it.
int StrStoreW::combinePath(const char16_t *basePath, const char16_t *relativePath, int flags)
{
    assignText(*this, u"");
    u16string base(basePath ? u16string_view(basePath) : u16string_view());
    u16string ref(trimmed(relativePath ? u16string_view(relativePath) : u16string_view()));
    char16_t sep = 0;
    if (flags & 1)
        sep = u'\\';
    else if (flags & 2)
        sep = u'/';
    else if (flags & 0x80) {
        // Flag 0x80 takes the separator that occurs first in the base, and a backslash if there is
        // none.
        const size_t k = base.find_first_of(u"/\\");
        sep = (k != npos && base[k] == u'/') ? u'/' : u'\\';
    } else {
        throw Exception(u"2012121100: flag 1 or 2 is required");
    }

    const bool fragmentRef = !ref.empty() && ref[0] == u'#';
    const size_t query = base.find(u'?');
    // A reference that is just a fragment points into the same document, so the base keeps its
    // query for it.
    if (query != npos && !fragmentRef)
        base.resize(query);
    base = u16string(trimmed(base));

    if (ref.size() >= 2 && ref[0] == u'/' && ref[1] == u'/') {
        u16string head;
        bool known = false;
        if (isDrivePath(base.c_str(), 1)) {
            head = u"file:";
            known = true;
        } else {
            const size_t colon = base.find(u':');
            if (colon != npos && base.compare(colon + 1, 2, u"//") == 0) {
                head = base.substr(0, colon + 1);
                known = true;
            }
        }
        if (known) {
            u16string url = head + ref;
            if (ref.find(u'/', 2) == npos)
                url.push_back(u'/');
            u16string result;
            if (!applyDots(url, u'/', result))
                return -3;
            assignText(*this, result);
            return 0;
        }
    }

    // A reference with a scheme stands on its own: the base is not put before it, and flags 0x10
    // and 8 have no effect.
    const bool refScheme = hasScheme(ref.c_str());
    if (!refScheme) {
        if (flags & 0x10) {
            assignText(*this, base);
            return 0;
        }
        if (flags & 8) {
            for (char16_t &c : ref)
                if (c == u'/')
                    c = u'\\';
            // The separator has to follow the converted reference, or the cuts and comparisons
            // below would look for the wrong unit.
            sep = u'\\';
        }
    }

    const bool keepLastPart = (flags & 0x20) && fragmentRef;
    // Flag 4 treats the last part of the base as a file name and drops it, unless the base ends in
    // a separator and so names a folder already. Flag 0x20 keeps it for a fragment: "a/b.htm" with
    // "#x" gives "a/b.htm#x".
    if ((flags & 4) && !keepLastPart && !(base.size() && base.back() == sep)) {
        if (!removeLastPart(base, sep))
            base.clear();
    }
    // Remembered because the separator is removed here and, for a kept last part, put back below
    // only if it was there.
    const bool baseEndedWithSeparator = !base.empty() && base.back() == sep;
    if (baseEndedWithSeparator)
        base.pop_back();
    base = u16string(trimmed(base));
    u16string normal;
    if (!applyDots(base, sep, normal))
        return -3;
    base = normal;

    if (!refScheme) {
        if (!ref.empty() && ref[0] == sep) {
            while (removeLastPart(base, sep)) {
            }
            ref.erase(0, 1);
        }
        for (;;) {
            if (ref.size() >= 3 && ref[0] == u'.' && ref[1] == u'.' && ref[2] == sep) {
                ref.erase(0, 3);
                if (!removeLastPart(base, sep))
                    return -1;
            } else if (ref.size() >= 2 && ref[0] == u'.' && ref[1] == sep) {
                ref.erase(0, 2);
            } else {
                break;
            }
        }
    }

    u16string whole;
    if (!refScheme) {
        whole = base;
        const bool separator = keepLastPart ? baseEndedWithSeparator : true;
        if (separator)
            whole.push_back(sep);
    }
    whole += ref;
    u16string result;
    // Handles dot segments further inside the reference, such as "x/../y"; the loop above took
    // just the leading ones.
    if (!applyDots(whole, sep, result))
        return -3;
    assignText(*this, result);
    return 0;
}

// Wraps http and https URLs in anchor elements. escapeHref affects the href value alone; the
// visible text and everything around the links are copied as they are.
void StrStoreW::linkifyUrls(bool escapeHref)
{
    const u16string text(view());
    if (findNoCase(text, u"http") == npos)
        return;
    u16string out;
    size_t from = 0;
    bool changed = false;
    for (;;) {
        const size_t a = findNoCase(text, u"http://", from);
        const size_t b = findNoCase(text, u"https://", from);
        // npos is the largest value, so the minimum is the nearer match, or the one that exists.
        const size_t start = std::min(a, b);
        if (start == npos)
            break;
        size_t end = start + 7;
        bool hash = false;
        while (end < text.size()) {
            const char16_t c = text[end];
            // One "#" may start a fragment; a second one ends the link. A "%" is accepted only
            // with two hex digits after it.
            if (c == u'#' && !hash) {
                hash = true;
                ++end;
            } else if (c == u'%' && end + 2 < text.size() && isHexDigit(text[end + 1]) && isHexDigit(text[end + 2])) {
                end += 3;
            } else if (c != u'#' && c != u'%' && isLinkChar(c)) {
                ++end;
            } else {
                break;
            }
        }
        if (end > start + 7 && u16string_view(u"),.:;").find(text[end - 1]) != npos)
            --end;
        const u16string_view url(text.data() + start, end - start);
        out.append(text, from, start - from);
        // A scheme with nothing after it is copied as plain text.
        const bool bare = (url.size() == 7 && startsWithNoCase(url, u"http://")) ||
                          (url.size() == 8 && startsWithNoCase(url, u"https://"));
        if (bare) {
            out.append(url);
        } else {
            StrStoreW href;
            if (escapeHref) {
                href.escapeHtmlSpecials(StrStoreW(u16string(url).c_str()), nullptr, 0);
            } else {
                href.setStringAndStringLength(url.data(), static_cast<int>(url.size()));
            }
            out += u"<a href=\"";
            out.append(href.view());
            out += u"\">";
            out.append(url);
            out += u"</a>";
            changed = true;
        }
        // end lies at least seven units past start, so the loop moves forward on each pass.
        from = end;
    }
    if (!changed)
        return;
    out.append(text, from, npos);
    assignText(*this, out);
}
