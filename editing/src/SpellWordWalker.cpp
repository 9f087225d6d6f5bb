#include "editing/SpellWordWalker.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace vandrel::editing {

namespace {

// Code units of either width, compared as UTF-16 (a UTF-8 byte above 0x7F
// stands for itself and never matches ASCII).
char16_t unit(char c) { return static_cast<unsigned char>(c); }
char16_t unit(char16_t c) { return c; }

bool isApostrophe(char16_t c) { return c == u'\'' || c == u'\u2019'; }
bool isDigit(char16_t c) { return QChar(c).isDigit(); }
bool isSpace(char16_t c) { return QChar(c).isSpace(); }
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

template <class Char>
bool startsWithNoCase(std::basic_string_view<Char> text, size_t pos, std::u16string_view needle)
{
    if (pos + needle.size() > text.size())
        return false;
    for (size_t k = 0; k < needle.size(); ++k)
        if (lower(unit(text[pos + k])) != needle[k])
            return false;
    return true;
}

// Case-blind search for an ASCII needle from pos; npos when absent.
template <class Char>
size_t findNoCase(std::basic_string_view<Char> text, std::u16string_view needle, size_t pos)
{
    if (needle.size() > text.size())
        return std::basic_string_view<Char>::npos;
    for (size_t i = pos; i + needle.size() <= text.size(); ++i)
        if (startsWithNoCase(text, i, needle))
            return i;
    return std::basic_string_view<Char>::npos;
}

template <class Char>
bool startsWith(std::basic_string_view<Char> text, size_t pos, std::u16string_view needle)
{
    if (pos + needle.size() > text.size())
        return false;
    for (size_t k = 0; k < needle.size(); ++k)
        if (unit(text[pos + k]) != needle[k])
            return false;
    return true;
}

// Exact search for an ASCII needle from pos; npos when absent.
template <class Char>
size_t findAscii(std::basic_string_view<Char> text, std::u16string_view needle, size_t pos)
{
    for (size_t i = pos; i + needle.size() <= text.size(); ++i)
        if (startsWith(text, i, needle))
            return i;
    return std::basic_string_view<Char>::npos;
}

constexpr size_t kText = static_cast<size_t>(-1);

// At "<" or "&": where the markup that starts there ends, or kText when the
// character is text. Markup is a character reference, a comment, a
// processing instruction, a CDATA section, a declaration or a tag, and after
// the start tag of a script or style element its contents up to the end tag.
template <class Char>
size_t markupEnd(std::basic_string_view<Char> text, size_t p)
{
    const size_t n = text.size();
    auto endOf = [&](std::u16string_view end, size_t from) {
        const size_t e = findAscii(text, end, from);
        return e == kText ? n : e + end.size();
    };
    if (unit(text[p]) == u'&') {
        size_t e = p + 1;
        if (e < n && unit(text[e]) == u'#')
            ++e;
        const size_t nameStart = e;
        while (e < n && (isAsciiLetter(unit(text[e])) || isAsciiDigit(unit(text[e]))))
            ++e;
        if (e == nameStart || e >= n || unit(text[e]) != u';')
            return kText;
        return e + 1;
    }
    if (p + 1 >= n)
        return kText;
    const char16_t c = unit(text[p + 1]);
    if (startsWith(text, p, u"<!--"))
        return endOf(u"-->", p + 4);
    if (startsWith(text, p, u"<![CDATA["))
        return endOf(u"]]>", p + 9);
    if (c == u'?')
        return endOf(u"?>", p + 2);
    if (c == u'!')
        return endOf(u">", p + 2);
    if (!isAsciiLetter(c) && c != u'/')
        return kText;
    // A tag: up to its ">", with quoted attribute values passed whole.
    const bool endTag = c == u'/';
    size_t e = p + 1;
    char16_t quote = 0;
    for (; e < n; ++e) {
        const char16_t d = unit(text[e]);
        if (quote) {
            if (d == quote)
                quote = 0;
        } else if (d == u'"' || d == u'\'') {
            quote = d;
        } else if (d == u'>') {
            break;
        }
    }
    const size_t after = e < n ? e + 1 : n;
    if (endTag || (e > p && unit(text[e - 1]) == u'/'))
        return after;
    for (std::u16string_view element : {std::u16string_view(u"script"), std::u16string_view(u"style")}) {
        if (startsWithNoCase(text, p + 1, element)) {
            const size_t nameEnd = p + 1 + element.size();
            if (nameEnd < n &&
                (isAsciiLetter(unit(text[nameEnd])) || unit(text[nameEnd]) == u'-' || isDigit(unit(text[nameEnd]))))
                continue;
            std::u16string closing = u"</";
            closing += element;
            const size_t close = findNoCase(text, closing, after);
            return close == kText ? n : close;
        }
    }
    return after;
}

} // namespace

bool isWordLetter(char16_t c)
{
    const QChar q(c);
    return q.isLetter() || q.isMark() || q.isSurrogate();
}

namespace {

// The units of the letter at i: 2 for a letter beyond the 16-bit range (a
// surrogate pair), 1 for another letter, 0 when the character there is no
// letter (an emoji or another symbol beyond that range, or a lone half of
// a pair).
int letterUnits(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    if (QChar::isHighSurrogate(c)) {
        if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1]))
            return 0;
        const char32_t u = QChar::surrogateToUcs4(c, text[i + 1]);
        return QChar::isLetter(u) || QChar::isMark(u) ? 2 : 0;
    }
    if (QChar::isLowSurrogate(c))
        return 0;
    return isWordLetter(c) ? 1 : 0;
}

} // namespace

SpellWordWalker::SpellWordWalker(std::u16string_view text, WalkMode mode) : text_(text), mode_(mode) {}

// At "<" or "&": moves past what is markup and returns true; false when the
// character is text.
bool SpellWordWalker::skipMarkup()
{
    const size_t end = markupEnd(text_, static_cast<size_t>(pos_));
    if (end == kText)
        return false;
    pos_ = static_cast<int>(end);
    return true;
}

namespace {

// The characters that end a piece of text before and after a word.
bool opensChunk(char16_t c) { return isSpace(c) || c == u'>' || c == u'"'; }
bool closesChunk(char16_t c) { return isSpace(c) || c == u'<' || c == u'"'; }

} // namespace

void SpellWordWalker::resume(std::u16string_view text, int pos)
{
    text_ = text;
    pos_ = std::clamp(pos, 0, static_cast<int>(text.size()));
    chunkFrom_ = chunkStart_ = chunkEnd_ = lastMark_ = -1;
    markScan_ = 0;
}

// Whether the white-space-delimited piece of text around start is a web or
// mail address. Starts come in increasing order.
bool SpellWordWalker::chunkIsAddress(int start)
{
    const int n = static_cast<int>(text_.size());
    // Back to the piece's start; past the last word's start it is where
    // that word's piece started.
    const bool after = chunkFrom_ >= 0 && start >= chunkFrom_;
    const int floor = after ? chunkFrom_ : 0;
    int b = start;
    while (b > floor && !opensChunk(text_[static_cast<size_t>(b - 1)]))
        --b;
    if (after && b == floor)
        b = chunkStart_;
    if (!after) {
        markScan_ = 0;
        lastMark_ = -1;
    }
    if (!after || start >= chunkEnd_) {
        int e = start;
        while (e < n && !closesChunk(text_[static_cast<size_t>(e)]))
            ++e;
        chunkEnd_ = e;
    }
    chunkFrom_ = start;
    chunkStart_ = b;
    // An address mark never holds a piece's end, so every mark found before
    // the end lies wholly inside the piece when it starts after b.
    for (; markScan_ < chunkEnd_; ++markScan_) {
        const char16_t c = text_[static_cast<size_t>(markScan_)];
        if (c == u'@' || (c == u':' && text_.substr(static_cast<size_t>(markScan_), 3) == u"://"))
            lastMark_ = markScan_;
    }
    return lastMark_ >= b || startsWithNoCase(text_, static_cast<size_t>(b), u"www.");
}

bool SpellWordWalker::next(WordSpan &word)
{
    const int n = static_cast<int>(text_.size());
    while (pos_ < n) {
        const char16_t c = text_[pos_];
        if (mode_ == WalkMode::Markup && (c == u'<' || c == u'&')) {
            const int before = pos_;
            if (skipMarkup()) {
                if (onScan)
                    for (int i = before; i < pos_; ++i)
                        onScan(text_[i]);
                continue;
            }
        }
        if (letterUnits(text_, static_cast<size_t>(pos_)) == 0 && !isDigit(c) && c != u'_') {
            if (onScan)
                onScan(c);
            ++pos_;
            continue;
        }
        // A run of letters, digits, underscores and inner apostrophes.
        const int start = pos_;
        bool hasDigit = false;
        while (pos_ < n) {
            const char16_t d = text_[pos_];
            if (const int units = letterUnits(text_, static_cast<size_t>(pos_)); units == 2) {
                if (onScan) {
                    onScan(d);
                    onScan(text_[pos_ + 1]);
                }
                pos_ += 2;
                continue;
            } else if (units == 1) {
            } else if (isDigit(d) || d == u'_') {
                hasDigit = true;
            } else if (isApostrophe(d) && pos_ > start && pos_ + 1 < n && isWordLetter(text_[pos_ + 1]) &&
                       isWordLetter(text_[pos_ - 1])) {
            } else {
                break;
            }
            if (onScan)
                onScan(d);
            ++pos_;
        }
        if (hasDigit || chunkIsAddress(start))
            continue;
        word.start = start;
        word.length = pos_ - start;
        return true;
    }
    return false;
}

std::vector<WordSpan> spellWords(std::u16string_view text, WalkMode mode)
{
    std::vector<WordSpan> words;
    SpellWordWalker walker(text, mode);
    for (WordSpan w; walker.next(w);)
        words.push_back(w);
    return words;
}

namespace {

// How far the ends of a range reach out for the rest of a word or of an
// address cut there: past this a run of text without a break counts as cut.
constexpr size_t kReach = 4096;

bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Ends of chunks as SpellWordWalker::chunkIsAddress sees them (ASCII white
// space only: a wider one merely makes the chunk found here longer).
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// UTF-8 bytes of one UTF-16 unit (a surrogate pair counts four at its first).
long utf8Bytes(char16_t c)
{
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (c >= 0xD800 && c <= 0xDBFF)
        return 4;
    if (c >= 0xDC00 && c <= 0xDFFF)
        return 0;
    return 3;
}

std::vector<ByteSpan> joined(std::vector<ByteSpan> ranges, long size)
{
    for (ByteSpan &r : ranges) {
        r.from = std::clamp(r.from, 0L, size);
        r.to = std::clamp(r.to, r.from, size);
    }
    std::sort(ranges.begin(), ranges.end(), [](const ByteSpan &a, const ByteSpan &b) { return a.from < b.from; });
    std::vector<ByteSpan> out;
    for (const ByteSpan &r : ranges) {
        if (!out.empty() && r.from <= out.back().to)
            out.back().to = std::max(out.back().to, r.to);
        else
            out.push_back(r);
    }
    return out;
}

} // namespace

void forEachWordInRanges(std::string_view text, const std::vector<ByteSpan> &ranges, WalkMode mode,
                         const std::function<void(std::u16string_view word, ByteSpan bytes)> &onWord)
{
    const size_t n = text.size();
    size_t pos = 0;     // every "<" and "&" before it was looked at
    size_t barrier = 0; // the end of the last markup before pos that is no reference
    long reported = 0;  // words before this were given already
    for (const ByteSpan &range : joined(ranges, static_cast<long>(n))) {
        const size_t target = static_cast<size_t>(range.from);
        if (mode == WalkMode::Markup) {
            while (pos < target) {
                size_t q = pos;
                while (q < target && text[q] != '<' && text[q] != '&')
                    ++q;
                if (q >= target) {
                    pos = target;
                    break;
                }
                const size_t end = markupEnd(text, q);
                if (end == kText) {
                    pos = q + 1;
                } else {
                    pos = end;
                    if (text[q] == '<')
                        barrier = end;
                }
            }
        }
        // Back to the start of the chunk the range starts in, for the whole
        // of a word cut there and for the address test; the text from there
        // on is not inside markup.
        const size_t from = std::max(pos, target);
        size_t start = from;
        const size_t floor = std::max(barrier, from > kReach ? from - kReach : 0);
        while (start > floor && !isAsciiSpace(text[start - 1]) && text[start - 1] != '>' && text[start - 1] != '"')
            --start;
        while (start < from && isUtf8Continuation(text[start]))
            ++start;
        // On to the end of the chunk the range ends in.
        size_t end = std::max(static_cast<size_t>(range.to), from);
        const size_t ceiling = std::min(n, end + kReach);
        while (end < ceiling && !isAsciiSpace(text[end]) && text[end] != '<' && text[end] != '"')
            ++end;
        while (end < n && isUtf8Continuation(text[end]))
            ++end;
        if (start >= end)
            continue;

        const QString piece = QString::fromUtf8(text.data() + start, static_cast<qsizetype>(end - start));
        const std::u16string_view units(reinterpret_cast<const char16_t *>(piece.utf16()),
                                        static_cast<size_t>(piece.size()));
        SpellWordWalker walker(units, mode);
        int counted = 0; // units whose bytes are in `byte`
        long byte = static_cast<long>(start);
        for (WordSpan w; walker.next(w);) {
            for (; counted < w.start; ++counted)
                byte += utf8Bytes(units[static_cast<size_t>(counted)]);
            const long wordFrom = byte;
            for (; counted < w.end(); ++counted)
                byte += utf8Bytes(units[static_cast<size_t>(counted)]);
            if (wordFrom > range.to)
                break;
            if (byte < range.from || wordFrom < reported)
                continue;
            onWord(units.substr(static_cast<size_t>(w.start), static_cast<size_t>(w.length)), {wordFrom, byte});
            reported = byte;
        }
    }
}

} // namespace vandrel::editing
