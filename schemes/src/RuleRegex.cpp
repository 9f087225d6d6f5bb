#include "RuleRegex.h"

#include "SimpleMatcher.h"

#include <QChar>
#include <pcre2.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <tuple>

namespace vandrel::schemes {
namespace {

// Matching never runs away: a limit error is "no match".
constexpr uint32_t kMatchLimit = 200000;
constexpr uint32_t kDepthLimit = 4000;
// Trying which first characters a pattern allows stops far sooner.
constexpr uint32_t kProbeLimit = 2000;

struct Resources16 {
    pcre2_match_data_16 *data = nullptr;
    pcre2_match_context_16 *context = nullptr;
    pcre2_jit_stack_16 *stack = nullptr;
    Resources16()
    {
        data = pcre2_match_data_create_16(kMaxGroups, nullptr);
        context = pcre2_match_context_create_16(nullptr);
        pcre2_set_match_limit_16(context, kMatchLimit);
        pcre2_set_depth_limit_16(context, kDepthLimit);
        stack = pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, nullptr);
        pcre2_jit_stack_assign_16(context, nullptr, stack);
    }
    ~Resources16()
    {
        pcre2_jit_stack_free_16(stack);
        pcre2_match_context_free_16(context);
        pcre2_match_data_free_16(data);
    }
};

struct Resources32 {
    pcre2_match_data_32 *data = nullptr;
    pcre2_match_context_32 *context = nullptr;
    pcre2_jit_stack_32 *stack = nullptr;
    Resources32()
    {
        data = pcre2_match_data_create_32(kMaxGroups, nullptr);
        context = pcre2_match_context_create_32(nullptr);
        pcre2_set_match_limit_32(context, kMatchLimit);
        pcre2_set_depth_limit_32(context, kDepthLimit);
        stack = pcre2_jit_stack_create_32(32 * 1024, 512 * 1024, nullptr);
        pcre2_jit_stack_assign_32(context, nullptr, stack);
    }
    ~Resources32()
    {
        pcre2_jit_stack_free_32(stack);
        pcre2_match_context_free_32(context);
        pcre2_match_data_free_32(data);
    }
};

Resources16 &res16()
{
    static thread_local Resources16 r;
    return r;
}
Resources32 &res32()
{
    static thread_local Resources32 r;
    return r;
}

void appendHexEscape(std::u16string &out, uint32_t c)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, c, 16);
    out += u"\\x{";
    for (char *p = buf; p != r.ptr; ++p)
        out += static_cast<char16_t>(*p);
    out += u'}';
}

bool isAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

std::u16string escapeText(const std::u16string &text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (isAsciiAlnum(c))
            out += c;
        else
            appendHexEscape(out, c);
    }
    return out;
}

// Walks a pattern the way the engine reads it (escapes, \Q..\E, classes,
// extended-mode comments) and lets the caller replace pieces.
// onEscape(letter, inClass, out) -> true when it wrote a replacement for
// "\letter"; onDollar(digit, out) -> true when it replaced "$digit".
template <typename Esc, typename Dollar>
std::u16string walkPattern(const std::u16string &p, Esc onEscape, Dollar onDollar)
{
    std::u16string out;
    out.reserve(p.size() + 16);
    const size_t n = p.size();
    bool inClass = false;
    size_t classBodyStart = 0;
    size_t i = 0;
    while (i < n) {
        char16_t c = p[i];
        if (c == u'\\' && i + 1 < n) {
            char16_t d = p[i + 1];
            if (d == u'Q') {
                size_t e = p.find(u"\\E", i + 2);
                size_t stop = e == std::u16string::npos ? n : e + 2;
                out.append(p, i, stop - i);
                i = stop;
                continue;
            }
            if (!onEscape(d, inClass, out)) {
                out += c;
                out += d;
            }
            i += 2;
            continue;
        }
        if (inClass) {
            if (c == u'[' && i + 1 < n && p[i + 1] == u':') {
                size_t e = p.find(u":]", i + 2);
                size_t stop = e == std::u16string::npos ? i + 1 : e + 2;
                out.append(p, i, stop - i);
                i = stop;
                continue;
            }
            if (c == u']' && i > classBodyStart)
                inClass = false;
            out += c;
            ++i;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            ++i;
            if (i < n && p[i] == u'^') {
                out += p[i];
                ++i;
            }
            classBodyStart = i;
            if (i < n && p[i] == u']') {
                out += p[i];
                ++i;
            }
            continue;
        }
        if (c == u'#') {
            size_t e = p.find_first_of(u"\n\r", i);
            size_t stop = e == std::u16string::npos ? n : e;
            out.append(p, i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'(' && i + 2 < n && p[i + 1] == u'?' && p[i + 2] == u'#') {
            size_t e = p.find(u')', i);
            size_t stop = e == std::u16string::npos ? n : e + 1;
            out.append(p, i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'$' && i + 1 < n && p[i + 1] >= u'0' && p[i + 1] <= u'9') {
            if (onDollar(static_cast<int>(p[i + 1] - u'0'), out)) {
                i += 2;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::u16string rewriteWordEscapes(const std::u16string &pattern, const std::u16string &seps,
                                  const std::u16string &chars)
{
    std::u16string body = u"\\p{L}\\p{Nd}\\p{Pc}";
    for (char16_t c : chars)
        appendHexEscape(body, c);
    std::u16string word = u"[" + body + u"]";
    if (!seps.empty()) {
        std::u16string sepClass = u"[";
        for (char16_t c : seps)
            appendHexEscape(sepClass, c);
        sepClass += u"]";
        word = u"(?:(?!" + sepClass + u")" + word + u")";
    }
    const std::u16string nonWord = u"(?:(?!" + word + u")[\\s\\S])";
    const std::u16string boundary = u"(?:(?<=" + word + u")(?!" + word + u")|(?<!" + word + u")(?=" + word + u"))";
    const std::u16string nonBoundary = u"(?:(?<=" + word + u")(?=" + word + u")|(?<!" + word + u")(?!" + word + u"))";
    return walkPattern(
        pattern,
        [&](char16_t d, bool inClass, std::u16string &out) {
            if (inClass) {
                if (d == u'w') {
                    out += body;
                    return true;
                }
                return false;
            }
            switch (d) {
            case u'w': out += word; return true;
            case u'W': out += nonWord; return true;
            case u'b': out += boundary; return true;
            case u'B': out += nonBoundary; return true;
            default: return false;
            }
        },
        [](int, std::u16string &) { return false; });
}

template <typename InfoFn, typename Code>
void readFirstChars(InfoFn info, Code *code, bool caseless, FirstChars &first)
{
    uint32_t minLength = 0;
    info(code, PCRE2_INFO_MINLENGTH, &minLength);
    if (minLength == 0) {
        first.setAll();
        return;
    }
    uint32_t type = 0;
    info(code, PCRE2_INFO_FIRSTCODETYPE, &type);
    if (type == 1) {
        uint32_t unit = 0;
        info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit);
        auto add = [&](uint32_t c) {
            if (c < 256)
                first.ansi.set(c);
            else
                first.unicode = true;
        };
        add(unit);
        if (caseless && unit <= 0xFFFF) {
            QChar q(static_cast<char16_t>(unit));
            if (q.isLetter()) {
                add(q.toUpper().unicode());
                add(q.toLower().unicode());
                add(q.toTitleCase().unicode());
                first.unicode = true; // other case partners beyond the simple mapping
            }
        }
        return;
    }
    if (type == 0) {
        const uint8_t *bitmap = nullptr;
        info(code, PCRE2_INFO_FIRSTBITMAP, &bitmap);
        if (bitmap) {
            for (int c = 0; c < 256; ++c)
                if (bitmap[c / 8] & (1u << (c % 8)))
                    first.ansi.set(c);
            if (first.ansi.test(255))
                first.unicode = true;
            return;
        }
    }
    first.setAll();
}

// Index just past the lexical item at p[i]: an escape, \Q..\E, a class, a
// comment or one unit, read the way the engine reads them in extended mode.
size_t itemEnd(const std::u16string &p, size_t i)
{
    const size_t n = p.size();
    const char16_t c = p[i];
    if (c == u'\\' && i + 1 < n) {
        if (p[i + 1] != u'Q')
            return i + 2;
        const size_t e = p.find(u"\\E", i + 2);
        return e == std::u16string::npos ? n : e + 2;
    }
    if (c == u'[') {
        ++i;
        if (i < n && p[i] == u'^')
            ++i;
        if (i < n && p[i] == u']')
            ++i;
        while (i < n && p[i] != u']') {
            if (p[i] == u'\\' && i + 1 < n) {
                i += 2;
            } else if (p[i] == u'[' && i + 1 < n && p[i + 1] == u':') {
                const size_t e = p.find(u":]", i + 2);
                i = e == std::u16string::npos ? i + 1 : e + 2;
            } else {
                ++i;
            }
        }
        return i < n ? i + 1 : n;
    }
    if (c == u'#') {
        const size_t e = p.find_first_of(u"\n\r", i);
        return e == std::u16string::npos ? n : e;
    }
    if (c == u'(' && i + 2 < n && p[i + 1] == u'?' && p[i + 2] == u'#') {
        const size_t e = p.find(u')', i);
        return e == std::u16string::npos ? n : e + 1;
    }
    return i + 1;
}

// Index just past the group opened at p[open] == '(' (p.size() when it
// never closes).
size_t groupEnd(const std::u16string &p, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < p.size(); i = itemEnd(p, i)) {
        if (p[i] == u'(' && !(i + 2 < p.size() && p[i + 1] == u'?' && p[i + 2] == u'#'))
            ++depth;
        else if (p[i] == u')' && --depth == 0)
            return i + 1;
    }
    return p.size();
}

// Index of the first item at or after i that is not a blank or a comment,
// read the way the engine reads them in extended mode.
size_t skipBlanks(const std::u16string &p, size_t i)
{
    while (i < p.size()) {
        const char16_t c = p[i];
        if (c == u' ' || (c >= u'\t' && c <= u'\r'))
            ++i;
        else if (c == u'#' || (c == u'(' && i + 2 < p.size() && p[i + 1] == u'?' && p[i + 2] == u'#'))
            i = itemEnd(p, i);
        else
            break;
    }
    return i;
}

// Whether the quantifier that may follow p[at] is possessive ("*+",
// "{2,}+"), blanks read the way the engine reads them in extended mode.
bool possessiveFollows(const std::u16string &p, size_t at)
{
    size_t i = skipBlanks(p, at);
    if (i >= p.size())
        return false;
    if (p[i] == u'{') {
        const size_t close = p.find(u'}', i);
        if (close == std::u16string::npos)
            return false;
        i = close + 1;
    } else if (p[i] == u'*' || p[i] == u'+' || p[i] == u'?') {
        ++i;
    } else {
        return false;
    }
    i = skipBlanks(p, i);
    return i < p.size() && p[i] == u'+';
}

// The pattern with each lookahead and lookbehind assertion replaced by an
// empty group. It matches wherever the pattern does (and more), but its
// first characters can be worked out from a lone character. Empty when the
// pattern uses forms this does not read (verbs such as (*pla:...)), and
// when an assertion stands in an atomic group or in a group repeated
// possessively: there, a group that matches more often can leave less to
// what follows, so that "(?:(?<=a)x)*+x" without its assertion would match
// nowhere, and the pattern does.
// aheadAsGroups keeps what a lookahead must find, as a plain group: a
// unit that pattern always holds stands in the text from the match's start
// on, inside the match or in what a lookahead looked at.
std::u16string withoutLookarounds(const std::u16string &p, bool aheadAsGroups = false)
{
    std::u16string out;
    const size_t n = p.size();
    // the groups open at i: whether each is atomic, and whether it holds
    // an assertion
    struct Open {
        bool atomic;
        bool holdsAssertion;
    };
    std::vector<Open> open;
    size_t i = 0;
    while (i < n) {
        const char16_t c = p[i];
        // verbs, back references, conditions and recursion could read groups
        // that are about to go: such patterns are left alone
        if (c == u'(' && i + 1 < n && p[i + 1] == u'*')
            return {};
        if (c == u'\\' && i + 1 < n && ((p[i + 1] >= u'1' && p[i + 1] <= u'9') || p[i + 1] == u'g' || p[i + 1] == u'k'))
            return {};
        if (c == u'(' && i + 2 < n && p[i + 1] == u'?'
            && (p[i + 2] == u'(' || p[i + 2] == u'R' || p[i + 2] == u'&' || p[i + 2] == u'P' || p[i + 2] == u'+'
                || p[i + 2] == u'-' || (p[i + 2] >= u'0' && p[i + 2] <= u'9')))
            return {};
        const bool ahead = c == u'(' && i + 2 < n && p[i + 1] == u'?' && (p[i + 2] == u'=' || p[i + 2] == u'!');
        const bool behind = c == u'(' && i + 3 < n && p[i + 1] == u'?' && p[i + 2] == u'<'
            && (p[i + 3] == u'=' || p[i + 3] == u'!');
        if (ahead || behind) {
            if (std::any_of(open.begin(), open.end(), [](const Open &o) { return o.atomic; }))
                return {};
            for (Open &o : open)
                o.holdsAssertion = true;
        }
        if (aheadAsGroups && ahead && p[i + 2] == u'=') {
            out += u"(?:";
            open.push_back({false, true});
            i += 3;
            continue;
        }
        if (ahead || behind) {
            out += u"(?:)";
            i = groupEnd(p, i);
            continue;
        }
        if (c == u'(' && !(i + 2 < n && p[i + 1] == u'?' && p[i + 2] == u'#')) {
            open.push_back({i + 2 < n && p[i + 1] == u'?' && p[i + 2] == u'>', false});
        } else if (c == u')' && !open.empty()) {
            const bool holds = open.back().holdsAssertion;
            open.pop_back();
            if (holds && possessiveFollows(p, i + 1))
                return {};
        }
        // one lexical item whole, so that nothing inside an escape, a class or
        // a comment is read as a group
        const size_t next = itemEnd(p, i);
        out.append(p, i, next - i);
        i = next;
    }
    return out;
}

// Which characters can begin a match, worked out by trying each character
// 0-255 alone (and, for a short first set, each pair) against the pattern
// without its assertions, where running into the end of the text counts as
// a possible match. A superset: assertions can only narrow it.
bool mayTurnCaseless(const std::u16string &p);

void probeChars(const std::u16string &rewritten, uint32_t options, FirstChars &first, FirstChars &second,
                bool &hasSecond, std::vector<std::pair<char16_t, FirstChars>> &byFirst, int &required)
{
    const std::u16string loose = withoutLookarounds(rewritten);
    if (loose.empty())
        return;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16 *code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(loose.data()), loose.size(), options,
                                           &errorCode, &errorOffset, nullptr);
    if (!code)
        return;
    // A unit every match holds (or a lookahead of it finds): where it is
    // missing from the rest of the line, there is no match. Kept only when
    // caseless matching cannot find it in another form.
    const bool resetsStart = rewritten.find(u"\\K") != std::u16string::npos; // \K moves where a match starts
    // An inline (?i) makes part of the pattern caseless, although the engine
    // reports the unit it needs in one case only.
    const bool caseless = (options & PCRE2_CASELESS) || mayTurnCaseless(rewritten);
    auto requiredOf = [&](const pcre2_code_16 *pattern) {
        uint32_t lastType = 0, lastUnit = 0;
        pcre2_pattern_info_16(pattern, PCRE2_INFO_LASTCODETYPE, &lastType);
        pcre2_pattern_info_16(pattern, PCRE2_INFO_LASTCODEUNIT, &lastUnit);
        const bool letter = (lastUnit | 0x20u) >= u'a' && (lastUnit | 0x20u) <= u'z';
        return lastType == 1 && lastUnit < 128 && (!caseless || !letter) && !resetsStart
            ? static_cast<int>(lastUnit)
            : -1;
    };
    required = requiredOf(code);
    if (required < 0) {
        // "[^;{}]*(?=\{)": the unit a lookahead needs, which each place
        // along a line would otherwise look for to the line's end.
        const std::u16string ahead = withoutLookarounds(rewritten, true);
        if (pcre2_code_16 *withAhead = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(ahead.data()), ahead.size(),
                                                        options, &errorCode, &errorOffset, nullptr)) {
            required = requiredOf(withAhead);
            pcre2_code_free_16(withAhead);
        }
    }
    pcre2_match_data_16 *data = pcre2_match_data_create_16(1, nullptr);
    // A text of one or two units needs few steps; a pattern that takes many
    // more (empty alternatives tried every way) only leaves its set wider,
    // instead of holding up loading for thousands of tries.
    pcre2_match_context_16 *context = pcre2_match_context_create_16(nullptr);
    pcre2_set_match_limit_16(context, kProbeLimit);
    pcre2_set_depth_limit_16(context, kDepthLimit);
    auto possible = [&](const char16_t *subject, int length) {
        const int rc = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(subject), static_cast<PCRE2_SIZE>(length), 0,
                                      PCRE2_PARTIAL_HARD, data, context);
        return rc != PCRE2_ERROR_NOMATCH; // a match, a partial match, or a limit: maybe
    };
    // both are supersets, so what both allow is one too
    FirstChars f;
    for (char16_t c = 0; c < 256; ++c)
        if (first.ansi.test(c) && possible(&c, 1))
            f.ansi.set(c);
    f.unicode = first.unicode; // characters from 256 up are not tried
    first = f;
    hasSecond = false;
    if (f.ansi.count() <= 16) {
        FirstChars s;
        s.unicode = true;
        for (char16_t c = 0; c < 256; ++c) {
            if (!f.ansi.test(c))
                continue;
            FirstChars after;
            after.unicode = true;
            for (char16_t d = 0; d < 256; ++d) {
                const char16_t pair[2] = {c, d};
                if (possible(pair, 2))
                    after.ansi.set(d);
            }
            s.ansi |= after.ansi;
            byFirst.emplace_back(c, after);
        }
        second = s;
        hasSecond = true;
    }
    pcre2_match_context_free_16(context);
    pcre2_match_data_free_16(data);
    pcre2_code_free_16(code);
}

// Index just past the item for one unit at p[at] (a literal, a class, "."
// or an escape for one unit or a kind of unit, its code or property read
// whole), or npos when no such item begins there.
size_t unitItemEnd(const std::u16string &p, size_t at)
{
    if (at >= p.size())
        return std::u16string::npos;
    const char16_t c = p[at];
    if (c == u'[' || c == u'.')
        return itemEnd(p, at);
    if (c == u'\\') {
        if (at + 1 >= p.size())
            return std::u16string::npos;
        const char16_t d = p[at + 1];
        if (d == u'x' || d == u'p' || d == u'P') {
            // only the braced form is read here
            const size_t close = at + 2 < p.size() && p[at + 2] == u'{' ? p.find(u'}', at + 2) : std::u16string::npos;
            return close == std::u16string::npos ? close : close + 1;
        }
        static const std::u16string kinds = u"dDsShHvVtnrfea";
        if (kinds.find(d) != std::u16string::npos || (d < 0x80 && !isAsciiAlnum(d) && d >= 0x20))
            return at + 2;
        return std::u16string::npos;
    }
    if (c > 0x20 && c < 0x7F && std::u16string(u"()|*+?{^$").find(c) == std::u16string::npos)
        return at + 1;
    return std::u16string::npos;
}

bool countFollows(const std::u16string &p, size_t at)
{
    return at < p.size() && (p[at] == u'*' || p[at] == u'+' || p[at] == u'?' || p[at] == u'{');
}

// The units below 256 an item for one unit matches, asked of the engine;
// false when it turns out not to match exactly one unit.
bool unitsOfItem(const std::u16string &text, uint32_t options, FirstChars &units)
{
    const std::u16string item = u"(?:" + text + u")";
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16 *code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(item.data()), item.size(), options,
                                           &errorCode, &errorOffset, nullptr);
    if (!code)
        return false;
    pcre2_match_data_16 *data = pcre2_match_data_create_16(1, nullptr);
    bool oneUnit = true;
    for (char16_t u = 0; u < 256 && oneUnit; ++u) {
        const int rc = pcre2_match_16(code, reinterpret_cast<PCRE2_SPTR16>(&u), 1, 0, 0, data, nullptr);
        if (rc > 0) {
            const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_16(data);
            oneUnit = ov[0] == 0 && ov[1] == 1;
            units.ansi.set(u);
        } else if (rc != PCRE2_ERROR_NOMATCH) {
            oneUnit = false;
        }
    }
    pcre2_match_data_free_16(data);
    pcre2_code_free_16(code);
    return oneUnit;
}

// The alternatives of p[from, to) at its top level, as index ranges.
std::vector<std::pair<size_t, size_t>> topAlternatives(const std::u16string &p, size_t from, size_t to)
{
    std::vector<std::pair<size_t, size_t>> alts;
    size_t start = from;
    int depth = 0;
    for (size_t k = from; k < to; k = itemEnd(p, k)) {
        if (p[k] == u'(')
            ++depth;
        else if (p[k] == u')')
            --depth;
        else if (p[k] == u'|' && depth == 0) {
            alts.emplace_back(start, k);
            start = k + 1;
        }
    }
    alts.emplace_back(start, to);
    return alts;
}

bool isLookAround(const std::u16string &p, size_t at)
{
    return p.compare(at, 3, u"(?=") == 0 || p.compare(at, 3, u"(?!") == 0 || p.compare(at, 4, u"(?<=") == 0
        || p.compare(at, 4, u"(?<!") == 0;
}

// Adds the units that the last unit of any match of p[from, to) can be, for
// the text of a look behind: in each alternative, units one after another
// with look-arounds, "^" and "$" between (they take none). False when that
// is not known.
bool lastUnits(const std::u16string &p, size_t from, size_t to, uint32_t options, FirstChars &units)
{
    for (const auto &[a, b] : topAlternatives(p, from, to)) {
        size_t lastFrom = std::u16string::npos, lastTo = 0;
        size_t at = skipBlanks(p, a);
        while (at < b) {
            if (p[at] == u'(') {
                if (!isLookAround(p, at))
                    return false;
                at = groupEnd(p, at);
            } else if (p[at] == u'^' || p[at] == u'$') {
                ++at;
            } else {
                const size_t e = unitItemEnd(p, at);
                if (e == std::u16string::npos || e > b)
                    return false;
                lastFrom = at;
                lastTo = e;
                at = e;
            }
            at = skipBlanks(p, at);
            if (at > b || countFollows(p, at))
                return false;
        }
        if (lastFrom == std::u16string::npos || !unitsOfItem(p.substr(lastFrom, lastTo - lastFrom), options, units))
            return false;
    }
    units.unicode = true;
    return true;
}

// For a pattern that opens with a look behind, (?<=...) or (?<!x) for one
// unit x, or with a group of alternatives each a look behind (?<=...) or
// "^", and has no alternatives at its top level: which units below 256 may
// stand before a match (from 256 up any may), and whether one may begin at
// the start of the text. False for any other pattern.
bool leadingLookBehind(const std::u16string &p, uint32_t options, FirstChars &allowed, bool &atStart)
{
    // no alternative at the top level may do without what opens the pattern
    if (topAlternatives(p, 0, p.size()).size() != 1)
        return false;
    const size_t i = skipBlanks(p, 0);
    if (i >= p.size() || p[i] != u'(')
        return false;
    const size_t end = groupEnd(p, i);
    if (end > p.size() || p[end - 1] != u')' || countFollows(p, skipBlanks(p, end)))
        return false;
    allowed = FirstChars();
    atStart = false;
    if (p.compare(i, 4, u"(?<=") == 0)
        return lastUnits(p, i + 4, end - 1, options, allowed);
    if (p.compare(i, 4, u"(?<!") == 0) {
        // one unit that may not stand before; at the start none does
        const size_t from = skipBlanks(p, i + 4);
        const size_t to = unitItemEnd(p, from);
        if (to == std::u16string::npos || skipBlanks(p, to) != end - 1)
            return false;
        FirstChars refused;
        if (!unitsOfItem(p.substr(from, to - from), options, refused))
            return false;
        allowed.ansi = ~refused.ansi;
        allowed.unicode = true;
        atStart = true;
        return true;
    }
    if (p.compare(i, 3, u"(?:") != 0)
        return false;
    for (const auto &[a, b] : topAlternatives(p, i + 3, end - 1)) {
        const size_t at = skipBlanks(p, a);
        if (at < b && p[at] == u'^' && skipBlanks(p, at + 1) >= b) {
            atStart = true;
            continue;
        }
        if (at >= b || p.compare(at, 4, u"(?<=") != 0)
            return false;
        const size_t close = groupEnd(p, at);
        if (close > b || skipBlanks(p, close) < b || !lastUnits(p, at + 4, close - 1, options, allowed))
            return false;
    }
    allowed.unicode = true;
    return true;
}

// Whether an option setting such as (?i) or (?i:...) may make part of the
// pattern caseless: the engine then reports a first unit in one case only.
bool mayTurnCaseless(const std::u16string &p)
{
    for (size_t k = p.find(u"(?"); k != std::u16string::npos; k = p.find(u"(?", k + 2)) {
        for (size_t j = k + 2; j < p.size(); ++j) {
            const char16_t c = p[j];
            if (c == u'i')
                return true;
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' || c == u'^'))
                break;
        }
    }
    return false;
}

QString pcreError16(int code)
{
    PCRE2_UCHAR16 buf[256];
    int n = pcre2_get_error_message_16(code, buf, 256);
    return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), n) : QStringLiteral("unknown error");
}

QString pcreError32(int code)
{
    PCRE2_UCHAR32 buf[256];
    int n = pcre2_get_error_message_32(code, buf, 256);
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(static_cast<char16_t>(buf[i]));
    return s;
}

} // namespace

RuleRegex::~RuleRegex()
{
    if (code_)
        pcre2_code_free_16(static_cast<pcre2_code_16 *>(code_));
}

std::unique_ptr<RuleRegex> RuleRegex::compile(const std::u16string &pattern, bool caseless,
                                              const std::u16string &moreSeparators,
                                              const std::u16string &moreWordChars, QString *error)
{
    std::u16string rewritten = rewriteWordEscapes(pattern, moreSeparators, moreWordChars);
    uint32_t options = PCRE2_ANCHORED | PCRE2_EXTENDED | PCRE2_DOLLAR_ENDONLY | PCRE2_UCP;
    if (caseless)
        options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16 *code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(rewritten.data()), rewritten.size(),
                                           options, &errorCode, &errorOffset, nullptr);
    if (!code) {
        if (error)
            *error = pcreError16(errorCode);
        return nullptr;
    }
    std::unique_ptr<RuleRegex> r(new RuleRegex);
    r->code_ = code;
    uint32_t captures = 0;
    pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    r->groups_ = static_cast<int>(std::min<uint32_t>(captures + 1, kMaxGroups));
    readFirstChars(pcre2_pattern_info_16, code, caseless || mayTurnCaseless(rewritten), r->first_);
    probeChars(rewritten, options, r->first_, r->second_, r->hasSecond_, r->secondByFirst_, r->required_);
    r->simple_ = SimpleMatcher::build(rewritten, options, static_cast<int>(captures));
    if (!r->simple_)
        r->pair_ = SimpleMatcher::pairEveryMatchTakes(rewritten, options, static_cast<int>(captures));
    r->single_ = r->simple_ ? r->simple_->singleUnit() : nullptr;
    r->needsUnit_ = r->simple_ && r->simple_->needsUnit();
    std::vector<std::u16string> texts;
    if (r->simple_ && r->simple_->shortTexts(texts) && texts.size() <= static_cast<size_t>(kMaxTexts)) {
        for (const std::u16string &text : texts) {
            Text &t = r->texts_[r->textCount_++];
            std::copy(text.begin(), text.end(), t.units);
            t.length = static_cast<int>(text.size());
        }
    }
    r->firstBeforeEnd_ = r->first_;
    FirstChars beforeEnd;
    if (r->simple_ && r->simple_->firstUnitsBeforeEnd(beforeEnd)) {
        // both sets are wide enough, and so is what both allow
        r->firstBeforeEnd_.ansi &= beforeEnd.ansi;
        r->firstBeforeEnd_.unicode = r->firstBeforeEnd_.unicode && beforeEnd.unicode;
    }
    bool atStart = true;
    if (leadingLookBehind(rewritten, options, r->before_, atStart)) {
        r->hasBefore_ = true;
        r->beforeAtStart_ = atStart;
    }
    return r;
}

std::shared_ptr<const RuleRegex> RuleRegex::compileShared(const std::u16string &pattern, bool caseless,
                                                           const std::u16string &moreSeparators,
                                                           const std::u16string &moreWordChars, QString *error)
{
    // What a compiled expression depends on, and nothing else.
    using Key = std::tuple<std::u16string, bool, std::u16string, std::u16string>;
    static std::mutex lock;
    static std::map<Key, std::weak_ptr<const RuleRegex>> compiled;
    static size_t pruneAt = 256;
    Key key{pattern, caseless, moreSeparators, moreWordChars};
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = compiled.find(key);
        if (it != compiled.end())
            if (std::shared_ptr<const RuleRegex> r = it->second.lock())
                return r;
    }
    // compiled outside the lock: loading the schemes of another document
    // goes on meanwhile
    std::shared_ptr<const RuleRegex> r(compile(pattern, caseless, moreSeparators, moreWordChars, error).release());
    if (!r)
        return r;
    std::lock_guard<std::mutex> hold(lock);
    std::weak_ptr<const RuleRegex> &slot = compiled[std::move(key)];
    if (std::shared_ptr<const RuleRegex> earlier = slot.lock())
        return earlier;
    slot = r;
    // the expressions no parser holds any more are forgotten now and then
    if (compiled.size() >= pruneAt) {
        std::erase_if(compiled, [](const auto &entry) { return entry.second.expired(); });
        pruneAt = std::max<size_t>(256, compiled.size() * 2);
    }
    return r;
}

bool RuleRegex::match(const char16_t *subject, int length, int offset, RegexMatch &m) const
{
    if (offset > length)
        return false;
    if (textOnly()) {
        const int end = matchText(subject, length, offset);
        if (end < 0)
            return false;
        m.starts[0] = offset;
        m.ends[0] = end;
        return true;
    }
    // One unit of a set and nothing else (most ends of tags): answered here,
    // as the plain matching would.
    if (single_) {
        if (offset >= length || !single_->contains(subject[offset]))
            return false;
        m.starts[0] = offset;
        m.ends[0] = offset + 1;
        return true;
    }
    if (hasSecond_ && offset + 1 < length && subject[offset] < 256 && !second_.accepts(subject[offset + 1]))
        return false;
    if (hasBefore_ && (offset == 0 ? !beforeAtStart_ : !before_.accepts(subject[offset - 1])))
        return false;
    // The engine is dear to enter: a unit every match holds, missing from
    // the rest of the text, answers at once.
    const int required = requiredUnit();
    if (required >= 0
        && (length - offset < 1
            || !std::char_traits<char16_t>::find(subject + offset, static_cast<size_t>(length - offset),
                                                 static_cast<char16_t>(required))))
        return false;
    return matchChecked(subject, length, offset, m);
}

const FirstChars *RuleRegex::secondChars(uint32_t first) const
{
    if (!hasSecond_ || first >= 256)
        return nullptr;
    for (const auto &[c, after] : secondByFirst_)
        if (c == first)
            return &after;
    return nullptr;
}

bool RuleRegex::matchChecked(const char16_t *subject, int length, int offset, RegexMatch &m) const
{
    if (offset > length)
        return false;
    if (simple_)
        return simple_->match(subject, length, offset, m);
    return engineMatch(subject, length, offset, m);
}

bool RuleRegex::engineMatch(const char16_t *subject, int length, int offset, RegexMatch &m) const
{
    if (offset > length)
        return false;
    Resources16 &r = res16();
    auto *code = static_cast<pcre2_code_16 *>(code_);
    std::call_once(jitOnce_, [this, code] { jit_ = pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0; });
    static const char16_t empty = 0;
    PCRE2_SPTR16 s = reinterpret_cast<PCRE2_SPTR16>(subject ? subject : &empty);
    // Compiled code is entered straight, as the general entry would after its
    // checks; the match limit in the context holds for both.
    int rc = jit_ ? pcre2_jit_match_16(code, s, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(offset), 0,
                                       r.data, r.context)
                  : pcre2_match_16(code, s, static_cast<PCRE2_SIZE>(length), static_cast<PCRE2_SIZE>(offset), 0,
                                   r.data, r.context);
    if (rc < 0)
        return false;
    // only the pattern's own groups are filled in
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_16(r.data);
    for (int g = 0; g < groups_; ++g) {
        const bool set = ov[2 * g] != PCRE2_UNSET;
        m.starts[g] = set ? static_cast<int>(ov[2 * g]) : -1;
        m.ends[g] = set ? static_cast<int>(ov[2 * g + 1]) : -1;
    }
    return true;
}

bool RuleRegex::refersToVariables(const std::u16string &pattern)
{
    bool found = false;
    walkPattern(
        pattern, [](char16_t, bool, std::u16string &) { return false; },
        [&](int, std::u16string &) {
            found = true;
            return false;
        });
    return found;
}

std::u16string RuleRegex::substitute(const std::u16string &pattern, const VariableText16 &vars)
{
    return walkPattern(
        pattern, [](char16_t, bool, std::u16string &) { return false; },
        [&](int n, std::u16string &out) {
            std::u16string text;
            if (vars && vars(n, text))
                out += u"(?:" + escapeText(text) + u")";
            else
                out += u"(?:)";
            return true;
        });
}

// ---- code expressions ----

CodeRegex::~CodeRegex()
{
    if (code_)
        pcre2_code_free_32(static_cast<pcre2_code_32 *>(code_));
}

namespace {
bool isCodeNameChar(QChar c)
{
    static const QString stops = QStringLiteral("^$.[()|?+*{\\");
    return !c.isSpace() && !stops.contains(c);
}

// The first of the n sorted items from base on that is not below key (base
// + n where none is), halving the range a fixed number of times for n and
// choosing each half without a jump: the half taken depends on the codes at
// hand, which the processor cannot foresee.
template <typename T, typename Key, typename Below>
const T *firstNotBelow(const T *base, size_t n, Key key, Below below)
{
    if (n == 0)
        return base;
    while (n > 1) {
        const size_t half = n / 2;
        base = below(base[half], key) ? base + half : base;
        n -= half;
    }
    return base + (below(*base, key) ? 1 : 0);
}
} // namespace

bool CodeRegex::refersToVariables(const QString &e)
{
    for (int i = 0; i + 1 < e.size(); ++i) {
        if (e[i] == u'{') {
            int close = e.indexOf(u'}', i + 1);
            if (close < 0)
                return false;
            i = close;
            continue;
        }
        if (e[i] == u'$' && e[i + 1].isDigit() && e[i + 1].unicode() < 128)
            return true;
    }
    return false;
}

std::unique_ptr<CodeRegex> CodeRegex::compile(const QString &e, const CodeResolver &resolve, const VariableCodes &vars,
                                              QString *error)
{
    std::u32string pat;
    // the codes of an expression that is codes alone, one after another
    std::vector<uint32_t> literal;
    bool plain = true;
    // the codes (0 on) and the brackets and bars between them (negative),
    // while nothing else comes up
    std::vector<int64_t> shape;
    bool rows = true;
    auto atom = [&](uint32_t code) {
        std::u16string tmp;
        appendHexEscape(tmp, code);
        for (char16_t c : tmp)
            pat += static_cast<char32_t>(c);
        literal.push_back(code);
        shape.push_back(code);
    };
    auto lit = [&](const char *s) {
        for (; *s; ++s)
            pat += static_cast<char32_t>(*s);
    };
    const int n = e.size();
    int i = 0;
    while (i < n) {
        QChar c = e[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        switch (c.unicode()) {
        case u'{': {
            int close = e.indexOf(u'}', i + 1);
            if (close < 0) {
                if (error)
                    *error = QStringLiteral("missing '}' after '{' in a code name");
                return nullptr;
            }
            atom(resolve(e.mid(i + 1, close - i - 1)));
            i = close + 1;
            continue;
        }
        case u'.': lit("(?s:.)"); plain = false; rows = false; ++i; continue;
        case u'(':
            plain = false;
            if (i + 2 < n && e[i + 1] == u'?' && (e[i + 2] == u':' || e[i + 2] == u'=' || e[i + 2] == u'!')) {
                pat += U'(';
                pat += U'?';
                pat += static_cast<char32_t>(e[i + 2].unicode());
                rows = false;
                i += 3;
                continue;
            }
            [[fallthrough]];
        case u')':
        case u'|':
            shape.push_back(-static_cast<int64_t>(c.unicode()));
            pat += static_cast<char32_t>(c.unicode());
            plain = false;
            ++i;
            continue;
        case u'?':
        case u'+':
        case u'*':
        case u'^':
            pat += static_cast<char32_t>(c.unicode());
            plain = false;
            rows = false;
            ++i;
            continue;
        case u'$':
            rows = false;
            if (i + 1 < n && e[i + 1].unicode() >= u'0' && e[i + 1].unicode() <= u'9') {
                int v = e[i + 1].unicode() - u'0';
                std::vector<uint32_t> codes;
                lit("(?:");
                if (vars && vars(v, codes))
                    for (uint32_t k : codes)
                        atom(k);
                lit(")");
                i += 2;
                continue;
            }
            pat += U'$';
            plain = false;
            ++i;
            continue;
        case u'[':
        case u'\\':
            if (error)
                *error = QStringLiteral("'%1' is not supported in code expressions").arg(c);
            return nullptr;
        default: break;
        }
        int start = i;
        while (i < n && isCodeNameChar(e[i]))
            ++i;
        atom(resolve(e.mid(start, i - start)));
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_32 *code = pcre2_compile_32(reinterpret_cast<PCRE2_SPTR32>(pat.data()), pat.size(),
                                           PCRE2_ANCHORED | PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &errorCode,
                                           &errorOffset, nullptr);
    if (!code) {
        if (error)
            *error = pcreError32(errorCode);
        return nullptr;
    }
    std::unique_ptr<CodeRegex> r(new CodeRegex);
    r->code_ = code;
    uint32_t captures = 0;
    pcre2_pattern_info_32(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    r->groups_ = static_cast<int>(std::min<uint32_t>(captures + 1, kMaxGroups));
    readFirstChars(pcre2_pattern_info_32, code, false, r->first_);
    if (plain && r->groups_ == 1)
        r->literal_ = std::move(literal);
    else if (rows)
        r->takeRows(shape);
    return r;
}

void CodeRegex::takeRows(const std::vector<int64_t> &shape)
{
    constexpr int64_t open = -'(', close = -')', bar = -'|';
    std::vector<Row> rows;
    bool grouped = false;
    // the rows between bars from i on, up to the end or a closing bracket
    auto rowsFrom = [&](size_t &i, bool inGroup) {
        for (;;) {
            Row row;
            row.grouped = inGroup;
            while (i < shape.size() && shape[i] >= 0)
                row.codes.push_back(static_cast<uint32_t>(shape[i++]));
            if (row.codes.empty())
                return false;
            rows.push_back(std::move(row));
            if (i == shape.size() || shape[i] != bar)
                return true;
            ++i;
        }
    };
    size_t i = 0;
    for (;;) {
        if (i + 2 < shape.size() && shape[i] == open && shape[i + 1] == close && shape[i + 2] == open) {
            // "()(" rows ")": once, as its groups are the first and second
            if (grouped)
                return;
            grouped = true;
            i += 3;
            if (!rowsFrom(i, true) || i == shape.size() || shape[i] != close)
                return;
            ++i;
        } else {
            Row row;
            while (i < shape.size() && shape[i] >= 0)
                row.codes.push_back(static_cast<uint32_t>(shape[i++]));
            if (row.codes.empty())
                return;
            rows.push_back(std::move(row));
        }
        if (i == shape.size())
            break;
        if (shape[i] != bar)
            return;
        ++i;
    }
    if (groups_ != (grouped ? 3 : 1))
        return;
    rows_ = std::move(rows);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const std::vector<uint32_t> &codes = rows_[r].codes;
        auto first = std::find_if(firsts_.begin(), firsts_.end(), [&](const First &f) { return f.code == codes[0]; });
        if (first == firsts_.end())
            first = firsts_.insert(firsts_.end(), First{codes[0], -1});
        if (codes.size() == 1) {
            if (first->alone < 0)
                first->alone = static_cast<int>(r);
        } else {
            pairs_.push_back({static_cast<uint64_t>(codes[0]) << 32 | codes[1], static_cast<int>(r)});
        }
    }
    std::sort(firsts_.begin(), firsts_.end(), [](const First &a, const First &b) { return a.code < b.code; });
    // small codes (most): found by their place in a table
    if (!firsts_.empty() && firsts_.back().code < kFirstTableLimit) {
        firstAt_.assign(firsts_.back().code + 1, -1);
        for (size_t f = 0; f < firsts_.size(); ++f)
            firstAt_[firsts_[f].code] = static_cast<int16_t>(f);
    }
    std::stable_sort(pairs_.begin(), pairs_.end(), [](const Pair &a, const Pair &b) { return a.key < b.key; });
}

CodeRegex::Result CodeRegex::match(const uint32_t *codes, int length, RegexMatch &m) const
{
    if (!literal_.empty() && length > 0) {
        // as the engine answers a partial match: the text ends while every
        // code so far is the expression's
        const size_t n = literal_.size();
        const size_t k = std::min(n, static_cast<size_t>(length));
        // a few codes: compared in place, no call
        const uint32_t *want = literal_.data();
        for (size_t i = 0; i < k; ++i)
            if (want[i] != codes[i])
                return NoMatch;
        if (k < n)
            return NeedMore;
        m.starts[0] = 0;
        m.ends[0] = static_cast<int>(n);
        return Match;
    }
    if (!rows_.empty() && length > 0) {
        // the first row complete in the codes wins; else, where the codes
        // end inside a row, more may make one
        const uint32_t first = codes[0];
        const First *f;
        if (!firstAt_.empty()) {
            const int at = first < firstAt_.size() ? firstAt_[first] : -1;
            if (at < 0)
                return NoMatch;
            f = firsts_.data() + at;
        } else {
            f = firstNotBelow(firsts_.data(), firsts_.size(), first,
                              [](const First &x, uint32_t code) { return x.code < code; });
            if (f == firsts_.data() + firsts_.size() || f->code != first)
                return NoMatch;
        }
        int best = f->alone; // complete wherever the first code is
        bool partial = false;
        if (length == 1) {
            partial = best < 0; // every row of that code is longer
        } else {
            const uint64_t key = static_cast<uint64_t>(first) << 32 | codes[1];
            const Pair *pairsEnd = pairs_.data() + pairs_.size();
            for (const Pair *p = firstNotBelow(pairs_.data(), pairs_.size(), key,
                                               [](const Pair &x, uint64_t k) { return x.key < k; });
                 p != pairsEnd && p->key == key && (best < 0 || p->row < best); ++p) {
                const std::vector<uint32_t> &want = rows_[static_cast<size_t>(p->row)].codes;
                const size_t n = want.size();
                const size_t k = std::min(n, static_cast<size_t>(length));
                size_t i = 2;
                while (i < k && want[i] == codes[i])
                    ++i;
                if (i < k)
                    continue;
                if (k < n) {
                    partial = true;
                    continue;
                }
                best = p->row;
                break;
            }
        }
        if (best >= 0) {
            const Row &row = rows_[static_cast<size_t>(best)];
            const int n = static_cast<int>(row.codes.size());
            m.starts[0] = 0;
            m.ends[0] = n;
            if (groups_ == 3) {
                m.starts[1] = m.starts[2] = row.grouped ? 0 : -1;
                m.ends[1] = row.grouped ? 0 : -1;
                m.ends[2] = row.grouped ? n : -1;
            }
            return Match;
        }
        return partial ? NeedMore : NoMatch;
    }
    Resources32 &r = res32();
    static const uint32_t empty = 0;
    auto *code = static_cast<pcre2_code_32 *>(code_);
    std::call_once(jitOnce_,
                   [this, code] { jit_ = pcre2_jit_compile_32(code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_SOFT) == 0; });
    PCRE2_SPTR32 s = reinterpret_cast<PCRE2_SPTR32>(codes ? codes : &empty);
    int rc = jit_ ? pcre2_jit_match_32(code, s, static_cast<PCRE2_SIZE>(length), 0, PCRE2_PARTIAL_SOFT, r.data, r.context)
                  : pcre2_match_32(code, s, static_cast<PCRE2_SIZE>(length), 0, PCRE2_PARTIAL_SOFT, r.data, r.context);
    if (rc == PCRE2_ERROR_PARTIAL)
        return NeedMore;
    if (rc < 0)
        return NoMatch;
    const PCRE2_SIZE *ov = pcre2_get_ovector_pointer_32(r.data);
    for (int g = 0; g < groups_; ++g) {
        const bool set = ov[2 * g] != PCRE2_UNSET;
        m.starts[g] = set ? static_cast<int>(ov[2 * g]) : -1;
        m.ends[g] = set ? static_cast<int>(ov[2 * g + 1]) : -1;
    }
    return Match;
}

} // namespace vandrel::schemes
