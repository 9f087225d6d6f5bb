// StrStoreW operations that change the text: replacing, case, trimming,
// tags, tokens, cutting, path parts and extensions.
#include "foundation/TextOperations.h"

#include <QFileInfo>

#include <cstring>

namespace {

// Compares by index and does not stop at a NUL, so n units must be readable in both texts. findIn
// keeps this rule by testing positions where i + n stays within the stored length.
bool matchAt(const char16_t *text, const char16_t *sub, std::size_t n, bool ignoreCase)
{
    for (std::size_t i = 0; i < n; ++i) {
        char16_t a = text[i], b = sub[i];
        if (ignoreCase ? toLowerUnit(a) != toLowerUnit(b) : a != b)
            return false;
    }
    return true;
}

int64_t findIn(const StrStoreW &s, const char16_t *find, std::size_t n, std::size_t start,
               bool ignoreCase)
{
    // The order of the tests matters: start is checked first, so length - start cannot wrap
    // around. An empty search text counts as not found, which also keeps the loop in replaceIn
    // moving forward.
    if (n == 0 || start > s.length || n > s.length - start)
        return -1;
    for (std::size_t i = start; i + n <= s.length; ++i)
        if (matchAt(s.buffer + i, find, n, ignoreCase))
            return int64_t(i);
    return -1;
}

// Appends exactly n units (NULs included) with the append growth rule; text
// must not lie in out's buffer.
void appendUnits(StrStoreW &out, const char16_t *text, std::size_t n)
{
    if (n == 0)
        return;
    // The extra unit is for the terminator. With length 4 and n 3, 8 units are needed; a smaller
    // capacity leads to a new buffer of 8 plus the growth step, so that repeated short appends do
    // not reallocate each time.
    std::size_t needed = std::size_t(out.length) + n + 1;
    if (needed > out.capacity) {
        StrStoreW grown(0, needed + strStoreGrowthStep(out.length));
        if (out.length)
            std::memcpy(grown.buffer, out.buffer, out.length * sizeof(char16_t));
        grown.length = out.length;
        grown.buffer[grown.length] = 0;
        // The old buffer is given up here, which is why text must not point into it: the copy
        // below would read from released memory.
        out = std::move(grown);
    }
    std::memcpy(out.buffer + out.length, text, n * sizeof(char16_t));
    out.length = uint32_t(out.length + n);
    out.buffer[out.length] = 0;
}

// Builds the result in a second store and leaves s untouched until the end, so matches are found
// in the original text alone and inserted text is not searched again. Replacing "aa" by "a" in
// "aaaa" gives "aa" with a count of 2. start limits where the first match may begin; the text
// before it is still copied, because pos begins at 0.
int replaceIn(StrStoreW &s, const char16_t *find, std::size_t findLen, const char16_t *with,
              std::size_t withLen, bool caseSensitive, std::size_t start, bool firstOnly)
{
    int64_t at = findIn(s, find, findLen, start, !caseSensitive);
    if (at < 0)
        return 0;
    // Room for exactly one replacement plus the terminator: length 10, findLen 3 and withLen 5
    // give 13. Further replacements that lengthen the text make appendUnits grow the store.
    int64_t room = int64_t(s.length) + int64_t(withLen) - int64_t(findLen) + 1;
    StrStoreW work(0, std::size_t(room < 1 ? 1 : room));
    std::size_t pos = 0;
    int count = 0;
    while (at >= 0) {
        appendUnits(work, s.buffer + pos, std::size_t(at) - pos);
        appendUnits(work, with, withLen);
        // Continues behind the whole match, so matches do not overlap.
        pos = std::size_t(at) + findLen;
        ++count;
        if (firstOnly)
            break;
        at = findIn(s, find, findLen, pos, !caseSensitive);
    }
    appendUnits(work, s.buffer + pos, s.length - pos);
    s = std::move(work);
    return count;
}

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The empty string must stay last: isStringInList stops there, and nothing else marks the end of
// the array.
const char16_t *const kLanguageCodes[] = {
    u"dk", u"nl", u"en", u"ee", u"fr", u"de", u"el", u"he", u"it", u"ja", u"kr", u"nn",
    u"no", u"po", u"pt", u"pt-br", u"lu", u"ca", u"es", u"se", u"cz", u"ru", u"tw", u""};

// The extension of text by the separator flags 1 and 2.
std::u16string_view extensionOf(std::u16string_view text, int flags)
{
    // Runs backwards, so the last dot decides. Flag 1 stops at a backslash, flag 2 at either
    // slash, so that a dot in a folder name does not count: "a.b/c" gives nothing with flag 2 but
    // "b/c" with no flags. A trailing dot gives an empty view, the same as no dot. The result
    // points into text and lives no longer than it.
    for (std::size_t i = text.size(); i-- > 0;) {
        char16_t c = text[i];
        if (c == u'.')
            return text.substr(i + 1);
        if (((flags & 1) && c == u'\\') || ((flags & 2) && (c == u'/' || c == u'\\')))
            break;
    }
    return {};
}

// Maps every unit; returns how many changed.
int mapUnits(char16_t *units, uint32_t n, char16_t (*map)(char16_t))
{
    int count = 0;
    for (uint32_t i = 0; i < n; ++i) {
        char16_t c = map(units[i]);
        if (c != units[i]) {
            units[i] = c;
            ++count;
        }
    }
    return count;
}

} // namespace

// ---- replacing ----

int StrStoreW::replace(const char16_t *find, const char16_t *with, bool caseSensitive,
                       bool firstOnly)
{
    std::size_t findLen = textLength(find);
    if (length == 0 || findLen == 0)
        return 0;
    StrStoreW findCopy(find), withCopy(with ? with : u""); // either may lie in this buffer
    return replaceIn(*this, findCopy.buffer, findLen, withCopy.buffer, withCopy.length,
                     caseSensitive, 0, firstOnly);
}

// start is an index into this text; one beyond the last possible match gives 0 and leaves the text
// as it is.
int StrStoreW::replaceFrom(const StrStoreW &find, const StrStoreW &with, bool caseSensitive,
                           unsigned start, bool firstOnly)
{
    if (length == 0 || find.length == 0)
        return 0;
    StrStoreW findCopy(find, ExactCapacity), withCopy(with, ExactCapacity);
    return replaceIn(*this, findCopy.buffer, findCopy.length, withCopy.buffer, withCopy.length,
                     caseSensitive, start, firstOnly);
}

// Returns -1 for an empty search text, 0 when there is nothing to replace and 1 after a
// replacement, so callers must not treat every nonzero result as success.
int StrStoreW::replaceLast(const char16_t *find, const char16_t *with)
{
    std::size_t findLen = textLength(find);
    if (findLen == 0)
        return -1;
    if (length == 0)
        return 0;
    // Flags 0 make findLast ignore case, unlike replace, where the caller chooses.
    int at = findLast(buffer, find, 0);
    if (at < 0)
        return 0;
    StrStoreW withCopy(with ? with : u"");
    StrStoreW work(0, std::size_t(length) + withCopy.length + 1);
    appendUnits(work, buffer, std::size_t(at));
    appendUnits(work, withCopy.buffer, withCopy.length);
    // Copies the tail behind the match. It reads the old buffer, so it has to come before the move
    // below.
    appendUnits(work, buffer + at + findLen, length - at - findLen);
    *this = std::move(work);
    return 1;
}

int StrStoreW::replaceChar(char16_t from, char16_t to)
{
    int count = 0;
    for (uint32_t i = 0; i < length; ++i)
        if (buffer[i] == from) {
            buffer[i] = to;
            ++count;
        }
    return count;
}

// ---- case ----

int StrStoreW::toUpper()
{
    // One unit is exchanged for one unit, so the length stays the same. The result is the number
    // of units that really changed, not the number looked at.
    return mapUnits(buffer, length, toUpperUnit);
}

int StrStoreW::toLower()
{
    return mapUnits(buffer, length, toLowerUnit);
}

int StrStoreW::swapCase()
{
    int count = 0;
    for (uint32_t i = 0; i < length; ++i) {
        char16_t c = buffer[i];
        // Units that are neither upper nor lower case stay as they are and are not counted.
        char16_t swapped = isUpperUnit(c) ? toLowerUnit(c) : isLowerUnit(c) ? toUpperUnit(c) : c;
        if (swapped != c) {
            buffer[i] = swapped;
            ++count;
        }
    }
    return count;
}

void StrStoreW::capitalizeWords()
{
    uint32_t i = 0;
    while (i < length) {
        if (isSpaceUnit(buffer[i])) {
            ++i;
            continue;
        }
        // The first unit decides for the whole run up to the next white space. If it is not a
        // letter, the run is left alone: "hELLO 3RD" becomes "Hello 3RD".
        bool word = isLetterUnit(buffer[i]);
        if (word)
            buffer[i] = toUpperUnit(buffer[i]);
        for (++i; i < length && !isSpaceUnit(buffer[i]); ++i)
            if (word && isLetterUnit(buffer[i]))
                buffer[i] = toLowerUnit(buffer[i]);
    }
}

// ---- white space and tags ----

void StrStoreW::trim()
{
    uint32_t begin = 0;
    while (begin < length && isSpaceUnit(buffer[begin]))
        ++begin;
    uint32_t end = length;
    // Stopping at begin handles a text of white space alone: begin has already reached length,
    // nothing is moved, and the text is cut to length 0.
    while (end > begin && isSpaceUnit(buffer[end - 1]))
        --end;
    if (begin > 0 && end > begin)
        std::memmove(buffer, buffer + begin, (end - begin) * sizeof(char16_t));
    truncate(end - begin);
}

void StrStoreW::trimRight()
{
    uint32_t end = length;
    while (end > 0 && isSpaceUnit(buffer[end - 1]))
        --end;
    truncate(end);
}

// Turns each run of white space into one blank, or into nothing with flag 2: "a  b" becomes "a b"
// or "ab". Runs at the start and end are treated the same way, not trimmed. Flag 1 copies quoted
// parts unchanged.
void StrStoreW::collapseWhiteSpace(int flags)
{
    if (length == 0)
        return;
    StrStoreW work(0, length + 1);
    uint32_t i = 0;
    while (i < length) {
        char16_t c = buffer[i];
        if ((flags & 1) && (c == u'"' || c == u'\'')) {
            uint32_t j = i + 1;
            while (j < length && buffer[j] != c)
                ++j;
            // Without a closing quote the part reaches to the end of the text, so with flag 1 a
            // lone apostrophe keeps all white space after it.
            uint32_t end = j < length ? j + 1 : length;
            appendUnits(work, buffer + i, end - i);
            i = end;
        } else if (isSpaceUnit(c)) {
            while (i < length && isSpaceUnit(buffer[i]))
                ++i;
            if (!(flags & 2))
                work.appendChar(u' ');
        } else {
            appendUnits(work, buffer + i, 1);
            ++i;
        }
    }
    *this = std::move(work);
}

// Drops everything from "<" to the next ">" outside quotes and returns how many "<" began such a
// part. The text <a title="x>y">z becomes "z" with a count of 1, because the ">" inside the quotes
// does not end the tag.
int StrStoreW::removeTags()
{
    int count = 0;
    StrStoreW work(0, std::size_t(length) + 1);
    uint32_t i = 0;
    while (i < length) {
        if (buffer[i] != u'<') {
            appendUnits(work, buffer + i, 1);
            ++i;
            continue;
        }
        ++count;
        char16_t quote = 0;
        uint32_t j = i + 1;
        for (; j < length; ++j) {
            char16_t c = buffer[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        // A tag that is not closed takes the rest of the text with it, so "a < b" leaves "a ".
        i = j < length ? j + 1 : length;
    }
    if (count)
        *this = std::move(work);
    return count;
}

bool StrStoreW::removeNonAlpha()
{
    StrStoreW work(0, std::size_t(length) + 1);
    for (uint32_t i = 0; i < length; ++i) {
        char16_t c = buffer[i];
        // Keeps the whole range 0xC0 to 0x17F besides what isLetterUnit accepts. The result is
        // true even if nothing was removed.
        if (isLetterUnit(c) || (c >= 0xC0 && c <= 0x17F))
            appendUnits(work, &c, 1);
    }
    *this = std::move(work);
    return true;
}

bool StrStoreW::unquote()
{
    if (length < 2 || buffer[0] != u'"')
        return false;
    // Takes the first quote after the opening one, not the last. Whatever follows it is lost: "ab"
    // cd with its quotes becomes ab.
    int close = findChar(buffer, u'"', 1);
    if (close < 0)
        return false;
    // close is at least 1, so close - 1 cannot be negative, which setSubstring would read as "to
    // the end". For a pair of quotes with nothing between them the call is (1, 0), start lies
    // behind end, and the text becomes empty.
    setSubstring(*this, 1, close - 1);
    return true;
}

// end is inclusive: 1 and 3 on "abcdef" give "bcd". A negative or too large end means the last
// unit, and a negative start means 0.
void StrStoreW::setSubstring(const StrStoreW &source, int start, int end)
{
    if (start < 0)
        start = 0;
    if (end < 0 || uint32_t(end) >= source.length)
        end = int(source.length) - 1;
    if (source.length == 0 || start > end) {
        setStringAndStringLength(u"", 0);
        return;
    }
    // Two more than the difference: one because end is inclusive, one for the terminator. The
    // separate store is needed because source may be this object, as in unquote.
    StrStoreW part(0, std::size_t(end - start) + 2);
    appendUnits(part, source.buffer + start, std::size_t(end - start) + 1);
    setStringAndStringLength(part.buffer, int(part.length));
}

// Cuts source at the first white space. Flag 2 lets a quoted part hold blanks, flag 4 removes the
// quotes from the token, and flag 1 takes the token off source. source is trimmed whatever the
// flags say.
void StrStoreW::getFirstToken(StrStoreW &source, int flags)
{
    source.trim();
    uint32_t i = 0;
    bool inQuote = false;
    while (i < source.length) {
        char16_t c = source.buffer[i];
        if ((flags & 2) && c == u'"') {
            ++i;
            if (inQuote)
                break; // the closing quote ends the token and belongs to it
            inQuote = true;
            continue;
        }
        // Inside quotes just the plain blank is let through; a tab or line break still ends the
        // token.
        if (isSpaceUnit(c) && !(inQuote && c == u' '))
            break;
        ++i;
    }
    StrStoreW token(0, std::size_t(i) + 1);
    appendUnits(token, source.text(), i);
    // Both parts are copied before either object is set. The rest keeps its leading white space,
    // which the trim of the next call removes.
    StrStoreW rest(0, std::size_t(source.length - i) + 1);
    appendUnits(rest, source.text() + i, source.length - i);
    setStringAndStringLength(token.buffer, int(token.length));
    if (flags & 4)
        unquote();
    if (flags & 1)
        source.setStringAndStringLength(rest.buffer, int(rest.length));
}

// ---- cutting ----

int StrStoreW::truncateAtChar(char16_t ch)
{
    for (uint32_t i = 0; i < length; ++i)
        if (buffer[i] == ch) {
            truncate(i);
            return int(i);
        }
    return -1;
}

int StrStoreW::removeTrailingChar(char16_t ch)
{
    if (length == 0 || buffer[length - 1] != ch)
        return 0;
    truncate(length - 1);
    return 1;
}

int StrStoreW::removeSuffixNoCase(const char16_t *suffix)
{
    std::size_t n = textLength(suffix);
    if (n == 0 || !endsWith(suffix, true))
        return 0;
    // endsWith has already made sure that n is not greater than length, so the subtraction cannot
    // wrap. It accepts an empty suffix, hence the separate test for 0 above.
    truncate(uint32_t(length - n));
    return int(n);
}

int StrStoreW::removeSuffixNoCase(const StrStoreW &suffix)
{
    StrStoreW copy(suffix, ExactCapacity);
    return removeSuffixNoCase(copy.text());
}

// Returns how many units were removed. Flag 1 cuts n units at the end, flag 4 at the front, and
// flag 2 ignores n and strips leading blanks and bars. If several are set, 1 goes before 4 and
// both go before 2.
int StrStoreW::cutChars(unsigned n, int flags)
{
    if (flags & (1 | 4)) {
        if (n < 1)
            return 0;
        if (n >= length) {
            int old = int(length);
            clear();
            return old;
        }
        if (flags & 1) {
            truncate(length - n);
        } else {
            std::memmove(buffer, buffer + n, (length - n) * sizeof(char16_t));
            truncate(length - n);
        }
        return int(n);
    }
    if (flags & 2) {
        uint32_t k = 0;
        while (k < length && (buffer[k] == u' ' || buffer[k] == u'|'))
            ++k;
        // A text made up of blanks and bars alone is left unchanged rather than emptied. "| a"
        // becomes "a" and returns 2.
        if (k == 0 || k == length)
            return 0;
        std::memmove(buffer, buffer + k, (length - k) * sizeof(char16_t));
        truncate(length - k);
        return int(k);
    }
    return 0;
}

int StrStoreW::cutFragment(StrStoreW *out)
{
    int at = findLastChar(u'#');
    if (at < 0)
        return 0;
    // The copy must come before the cut, and it includes the "#". "page#a#b" gives "#b" in out,
    // leaves "page#a" and returns 2.
    if (out && out != this)
        out->setStringAndStringLength(buffer + at, int(length - uint32_t(at)));
    int removed = int(length) - at;
    truncate(uint32_t(at));
    return removed;
}

bool StrStoreW::truncateAtLastBackslash(int flags)
{
    int at = findLastChar(u'\\');
    if (at < 0)
        return false;
    // Flag 1 removes the backslash too; otherwise it stays as the last unit.
    truncate(uint32_t((flags & 1) ? at : at + 1));
    return true;
}

int StrStoreW::removeLastPathPart(int flags)
{
    char16_t sep;
    if (flags & 1)
        sep = u'\\';
    else if (flags & 2)
        sep = u'/';
    else
        return -1;
    trim();
    // Drops one trailing separator, so that "a/b/" loses "b" and not just an empty part. This
    // change and the trim remain even if the method then returns 0.
    if (length > 0 && buffer[length - 1] == sep)
        truncate(length - 1);
    int at = findLastChar(sep);
    if (at < 0)
        return 0;
    if (at > 0 && buffer[at - 1] == sep) {
        bool earlierDouble = false;
        for (int i = 0; i + 1 < at - 1; ++i)
            if (buffer[i] == sep && buffer[i + 1] == sep)
                earlierDouble = true;
        if (!earlierDouble)
            return 0;
    }
    truncate(uint32_t(at));
    return 1;
}

void StrStoreW::extractExtension(const StrStoreW &path, int flags)
{
    std::u16string source(path.view());
    if (flags & 4) {
        // The file name of a URL, without query and fragment.
        source = source.substr(0, source.find(u'?'));
        source = source.substr(0, source.find(u'#'));
        std::size_t slash = source.rfind(u'/');
        if (slash != std::u16string::npos)
            source = source.substr(slash + 1);
    }
    std::u16string ext(extensionOf(source, flags));
    // With flag 8 a language code at the end is skipped if another extension stands before it:
    // "page.html.en" gives "html", while "file.de" keeps "de".
    if ((flags & 8) && !ext.empty() && isStringInList(ext.c_str(), kLanguageCodes)) {
        std::u16string_view rest(source);
        // The extra unit is the dot in front of the extension.
        rest.remove_suffix(ext.size() + 1);
        std::u16string_view inner = extensionOf(rest, flags);
        if (!inner.empty())
            ext = std::u16string(inner);
    }
    setStringAndStringLength(ext.c_str(), int(ext.size()));
}

const char16_t *StrStoreW::extractCharset(const char16_t *contentType)
{
    int at = findNoCase(contentType, u"charset=");
    std::u16string name;
    if (at >= 0) {
        // A quoted name ("utf-8") counts as well; "_", "." and ":" belong to
        // names such as Shift_JIS, ANSI_X3.4-1968 and ISO_8859-1:1987.
        const char16_t *p = contentType + at + 8;
        if (*p == u'"' || *p == u'\'')
            ++p;
        for (; *p && (isAsciiAlnum(*p) || *p == u'-' || *p == u'_' || *p == u'.' || *p == u':'); ++p)
            name.push_back(*p);
    }
    setStringAndStringLength(name.c_str(), int(name.size()));
    return buffer;
}

// ---- free functions ----

StrStoreW pluralize(const char16_t *word, int count)
{
    StrStoreW out;
    if (!word)
        return out;
    out.setString(word);
    // Zero and negative counts take the "s" too.
    if (count != 1)
        out.appendChar(u's');
    return out;
}

StrStoreW addDefaultExtension(const char16_t *path, const char16_t *extension, int flags)
{
    StrStoreW out(path);
    if (textLength(extension) == 0)
        return out;
    // File paths use "/" (a "\" stops the scan as well).
    if (!extensionOf(out.view(), 2).empty())
        return out;
    // With flag 1 a file that exists under the name without an extension keeps that name.
    if ((flags & 1) && QFileInfo::exists(out.toQString()))
        return out;
    // "name." counts as having no extension, so its dot is dropped first to avoid "name..txt".
    // extension is expected without a dot of its own.
    out.removeTrailingChar(u'.');
    out.appendChar(u'.');
    out.append(extension);
    return out;
}
