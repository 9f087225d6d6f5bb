// The CSS tokenizer: code points in, tokens out, following the consume
// steps of the CSS syntax, with every failure recovered from as a browser
// does (an unclosed string ends at its line, a bad URL at its ")").
#include "CssTokenizer.h"

#include "Text.h"

#include <cmath>

namespace zntengine {
namespace {

// Every unit from 0x80 up counts, so both halves of a surrogate pair pass and a character outside
// the basic plane stays whole in a name without being decoded.
bool isNameStart(char16_t c) { return isAsciiAlpha(c) || c == u'_' || c >= 0x80; }
bool isName(char16_t c) { return isNameStart(c) || isAsciiDigit(c) || c == u'-'; }
bool isHex(char16_t c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isNewline(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\f'; }

// Expects a unit that isHex() accepts; the result means nothing for others. For 'B' it is 'b' -
// 'a' + 10 = 11.
int hexValue(char16_t c)
{
    return isAsciiDigit(c) ? c - u'0' : (asciiLower(c) - u'a' + 10);
}

// A cursor over one range of the text: each consume method starts at i_, leaves i_ just behind
// what it took, and looks ahead through at().
class Tokenizer {
public:
    Tokenizer(std::u16string_view text, size_t begin, size_t end, std::vector<CssTokenProblem> &problems)
        : s_(text), i_(begin), end_(end), problems_(problems)
    {
    }

    std::vector<CssToken> run()
    {
        std::vector<CssToken> out;
        while (i_ < end_) {
            if (at(0) == u'/' && at(1) == u'*') {
                skipComment();
                continue;
            }
            out.push_back(next());
        }
        return out;
    }

private:
    // Gives 0 past the end, so callers can look several units ahead without a bounds check. A NUL
    // in the text reads as 0 too; where the difference matters, more() has to be asked.
    char16_t at(size_t k) const { return i_ + k < end_ ? s_[i_ + k] : 0; }
    bool more(size_t k) const { return i_ + k < end_; }

    void problem(size_t offset, int32_t length, std::u16string text)
    {
        problems_.push_back(CssTokenProblem{offset, length, std::move(text)});
    }

    void skipComment()
    {
        const size_t start = i_;
        const size_t close = s_.substr(0, end_).find(u"*/", i_ + 2);
        if (close == std::u16string_view::npos) {
            problem(start, 2, u"The comment is not closed: '*/' is missing.");
            i_ = end_;
        } else {
            i_ = close + 2;
        }
    }

    // Whether the two code points at k start a valid escape.
    bool validEscape(size_t k) const { return at(k) == u'\\' && more(k + 1) && !isNewline(at(k + 1)); }

    // A single "-" is not enough: "-a", "--" and "-" before an escape start an identifier, "-1"
    // does not.
    bool startsIdent(size_t k) const
    {
        const char16_t c = at(k);
        if (c == u'-')
            return isNameStart(at(k + 1)) || at(k + 1) == u'-' || validEscape(k + 1);
        if (isNameStart(c))
            return true;
        return validEscape(k);
    }

    // Only looks ahead; k is a copy, moved past a sign. "+.5" passes through the last line, while
    // "." alone and "+-5" fail.
    bool startsNumber(size_t k) const
    {
        char16_t c = at(k);
        if (c == u'+' || c == u'-')
            c = at(++k);
        if (isAsciiDigit(c))
            return true;
        return c == u'.' && isAsciiDigit(at(k + 1));
    }

    // After a backslash: the escaped code point.
    void consumeEscape(std::u16string &out)
    {
        if (!more(0)) {
            out += u'\xFFFD';
            return;
        }
        if (isHex(at(0))) {
            uint32_t cp = 0;
            int n = 0;
            // At most six digits are taken, so cp cannot overflow. "\0000411" reads 000041, an
            // "A", and leaves the last "1" as ordinary text.
            while (n < 6 && more(0) && isHex(at(0))) {
                cp = cp * 16 + uint32_t(hexValue(at(0)));
                ++i_;
                ++n;
            }
            // One blank behind the digits ends the escape and belongs to it: "\41 b" gives "Ab". A
            // CR LF pair counts as one blank.
            if (more(0) && isSpace(at(0))) {
                if (at(0) == u'\r' && at(1) == u'\n')
                    ++i_;
                ++i_;
            }
            // Zero, surrogates and values past the last code point become U+FFFD, so a numeric
            // escape cannot put half a surrogate pair into a value.
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                cp = 0xFFFD;
            // Splits into a surrogate pair. For 0x1F600 the rest is 0xF600: its upper bits 0x3D
            // give 0xD83D, its lower ten bits 0x200 give 0xDE00.
            if (cp > 0xFFFF) {
                out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                out += char16_t(cp);
            }
            return;
        }
        // Takes one unit only. If that is the first half of a surrogate pair, the caller's loop
        // copies the second half as an ordinary character.
        out += at(0);
        ++i_;
    }

    // Does not check how the name begins: callers that need an identifier ask startsIdent() first,
    // while a hash such as "#1a" may begin with a digit. Escapes are resolved into the result, so
    // it can be shorter than its source.
    std::u16string consumeName()
    {
        std::u16string name;
        while (more(0)) {
            if (isName(at(0))) {
                name += at(0);
                ++i_;
            } else if (validEscape(0)) {
                ++i_;
                consumeEscape(name);
            } else {
                break;
            }
        }
        return name;
    }

    // Takes the end from i_, so the cursor must already stand behind the token.
    CssToken make(CssTok kind, size_t begin)
    {
        CssToken t;
        t.kind = kind;
        t.begin = begin;
        t.end = i_;
        return t;
    }

    // The order of the tests decides between tokens that begin alike; the longer forms come first,
    // and what fits none of them falls through to the single-unit cases at the end.
    CssToken next()
    {
        const size_t start = i_;
        const char16_t c = at(0);
        if (isSpace(c)) {
            while (more(0) && isSpace(at(0)))
                ++i_;
            return make(CssTok::Whitespace, start);
        }
        if (c == u'"' || c == u'\'')
            return consumeString(c);
        if (c == u'#') {
            if (isName(at(1)) || validEscape(1)) {
                ++i_;
                // Has to be asked before consumeName() moves the cursor. It is true for "#a1" and
                // false for "#1a".
                const bool id = startsIdent(0);
                CssToken t;
                t.value = consumeName();
                t.kind = CssTok::Hash;
                t.idHash = id;
                t.begin = start;
                t.end = i_;
                return t;
            }
        }
        if (c == u'+' || c == u'.') {
            if (startsNumber(0))
                return consumeNumeric();
        }
        if (c == u'-') {
            if (startsNumber(0))
                return consumeNumeric();
            // Must come before startsIdent(), which accepts "--" and would turn "-->" into an
            // identifier "--" and a ">".
            if (at(1) == u'-' && at(2) == u'>') {
                i_ += 3;
                return make(CssTok::Cdc, start);
            }
            if (startsIdent(0))
                return consumeIdentLike();
        }
        if (isAsciiDigit(c))
            return consumeNumeric();
        if (c == u'<' && at(1) == u'!' && at(2) == u'-' && at(3) == u'-') {
            i_ += 4;
            return make(CssTok::Cdo, start);
        }
        if (c == u'@' && startsIdent(1)) {
            ++i_;
            CssToken t;
            t.value = consumeName();
            t.kind = CssTok::AtKeyword;
            t.begin = start;
            t.end = i_;
            return t;
        }
        if (c == u'\\' && validEscape(0))
            return consumeIdentLike();
        if (isNameStart(c))
            return consumeIdentLike();
        // From here one unit is taken whatever it is, which keeps run() moving.
        ++i_;
        switch (c) {
        case u'(': return make(CssTok::OpenParen, start);
        case u')': return make(CssTok::CloseParen, start);
        case u'[': return make(CssTok::OpenSquare, start);
        case u']': return make(CssTok::CloseSquare, start);
        case u'{': return make(CssTok::OpenCurly, start);
        case u'}': return make(CssTok::CloseCurly, start);
        case u':': return make(CssTok::Colon, start);
        case u';': return make(CssTok::Semicolon, start);
        case u',': return make(CssTok::Comma, start);
        default: break;
        }
        // Also reached by "#", "@", "<", a sign, a dot or a backslash that began nothing longer.
        CssToken t = make(CssTok::Delim, start);
        t.delim = c;
        return t;
    }

    // The token's range includes the quotes, its value does not.
    CssToken consumeString(char16_t quote)
    {
        const size_t start = i_++;
        CssToken t;
        t.kind = CssTok::String;
        while (true) {
            if (!more(0)) {
                problem(start, 1, u"The string is not closed.");
                t.kind = CssTok::BadString; // reported here; its value is not checked again
                break;
            }
            const char16_t c = at(0);
            if (c == quote) {
                ++i_;
                break;
            }
            // The line break is not consumed, so next() goes on from it and the following line is
            // tokenized as usual.
            if (isNewline(c)) {
                problem(start, 1, u"The string is not closed before the end of the line.");
                t.kind = CssTok::BadString;
                break;
            }
            if (c == u'\\') {
                // A backslash at the very end adds nothing; the next round reports the unclosed
                // string. Before a line break it continues the string on the next line, again
                // adding nothing: three units are skipped for a backslash with CR LF, otherwise
                // two.
                if (!more(1)) {
                    ++i_;
                } else if (isNewline(at(1))) {
                    i_ += (at(1) == u'\r' && at(2) == u'\n') ? 3 : 2;
                } else {
                    ++i_;
                    consumeEscape(t.value);
                }
                continue;
            }
            t.value += c;
            ++i_;
        }
        t.begin = start;
        t.end = i_;
        return t;
    }

    // Callers have made sure that a number starts here, so at least one digit is found.
    CssToken consumeNumeric()
    {
        const size_t start = i_;
        bool integer = true;
        if (at(0) == u'+' || at(0) == u'-')
            ++i_;
        while (isAsciiDigit(at(0)))
            ++i_;
        // The dot belongs to the number only before a digit: "1." is the number 1 and a Delim.
        if (at(0) == u'.' && isAsciiDigit(at(1))) {
            integer = false;
            i_ += 2;
            while (isAsciiDigit(at(0)))
                ++i_;
        }
        // Without a digit behind it the "e" begins a unit: "1e3" is the number 1000, "1em" a
        // Dimension with the unit "em". The two units skipped are the "e" and the sign or first
        // digit.
        if ((at(0) == u'e' || at(0) == u'E') &&
            (isAsciiDigit(at(1)) || ((at(1) == u'+' || at(1) == u'-') && isAsciiDigit(at(2))))) {
            integer = false;
            i_ += 2;
            while (isAsciiDigit(at(0)))
                ++i_;
        }
        std::string digits;
        // The range holds only digits, signs, a dot and an "e", so narrowing to char loses
        // nothing.
        for (size_t k = start; k < i_; ++k)
            digits += char(s_[k]);
        const double value = std::strtod(digits.c_str(), nullptr);
        CssToken t;
        // A number too large for a double, such as "1e999", is stored as 0, so that number is
        // finite in every token.
        t.number = std::isfinite(value) ? value : 0;
        t.integer = integer;
        // A unit may begin with "-": "1-a" is one Dimension with the unit "-a", but "1-2" is the
        // numbers 1 and -2.
        if (startsIdent(0)) {
            t.value = consumeName();
            t.kind = CssTok::Dimension;
        } else if (at(0) == u'%') {
            ++i_;
            t.kind = CssTok::Percentage;
        } else {
            t.kind = CssTok::Number;
        }
        t.begin = start;
        t.end = i_;
        return t;
    }

    // The "(" must follow the name directly and becomes part of the Function token.
    CssToken consumeIdentLike()
    {
        const size_t start = i_;
        std::u16string name = consumeName();
        CssToken t;
        if (at(0) == u'(') {
            ++i_;
            if (equalsIgnoreCase(name, "url")) {
                // Looks past blanks without moving i_: a quoted address stays a Function token
                // followed by its own Whitespace and String tokens. Anything else, the end of the
                // text included, goes to consumeUrl().
                size_t k = i_;
                while (k < end_ && isSpace(s_[k]))
                    ++k;
                if (k >= end_ || (s_[k] != u'"' && s_[k] != u'\''))
                    return consumeUrl(start);
            }
            t.kind = CssTok::Function;
        } else {
            t.kind = CssTok::Ident;
        }
        t.value = std::move(name);
        t.begin = start;
        t.end = i_;
        return t;
    }

    // Entered with i_ behind "url(", while start is the offset of the name. Blanks around the
    // address are left out of the value.
    CssToken consumeUrl(size_t start)
    {
        CssToken t;
        t.kind = CssTok::Url;
        while (more(0) && isSpace(at(0)))
            ++i_;
        while (true) {
            if (!more(0)) {
                problem(start, 4, u"The url( opened here is not closed: ')' is missing.");
                break;
            }
            const char16_t c = at(0);
            if (c == u')') {
                ++i_;
                break;
            }
            // Blanks may only stand before the closing bracket; more text behind them makes the
            // whole URL bad.
            if (isSpace(c)) {
                while (more(0) && isSpace(at(0)))
                    ++i_;
                if (!more(0) || at(0) == u')') {
                    if (more(0))
                        ++i_;
                    break;
                }
                return badUrl(start);
            }
            if (c == u'"' || c == u'\'' || c == u'(' || c < 0x20 || c == 0x7F)
                return badUrl(start);
            if (c == u'\\') {
                if (!validEscape(0))
                    return badUrl(start);
                ++i_;
                consumeEscape(t.value);
                continue;
            }
            t.value += c;
            ++i_;
        }
        t.begin = start;
        t.end = i_;
        return t;
    }

    CssToken badUrl(size_t start)
    {
        while (more(0) && at(0) != u')') {
            // Steps over an escaped unit as well, so that "\)" does not end the bad URL.
            if (validEscape(0))
                ++i_;
            ++i_;
        }
        if (more(0))
            ++i_;
        // Reported after the skipping, so that the length covers everything up to and including
        // the ")".
        problem(start, int32_t(i_ - start), u"The URL is not valid: quote it, or escape its blanks, quotes and brackets.");
        CssToken t = make(CssTok::BadUrl, start);
        return t;
    }

    std::u16string_view s_;
    size_t i_;
    size_t end_;
    std::vector<CssTokenProblem> &problems_;
};

} // namespace

// Offsets in tokens and problems count from the start of text, not from begin. Problems are
// appended to what the vector holds. An empty range gives no tokens.
std::vector<CssToken> tokenizeCss(std::u16string_view text, size_t begin, size_t end,
                                  std::vector<CssTokenProblem> &problems)
{
    return Tokenizer(text, begin, std::min(end, text.size()), problems).run();
}

} // namespace zntengine
