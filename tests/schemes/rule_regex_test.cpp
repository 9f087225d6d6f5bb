// Which characters can begin a rule's match: worked out from the pattern so
// that the tokenizer calls the expression only where it might match. The
// sets may be too wide, never too narrow.
#include "RuleRegex.h"

#include <gtest/gtest.h>

#include <string>

using namespace vandrel::schemes;

namespace {

std::unique_ptr<RuleRegex> compile(const std::u16string &pattern, bool caseless = false)
{
    QString error;
    auto re = RuleRegex::compile(pattern, caseless, u"", u"", &error);
    EXPECT_TRUE(re) << error.toStdString();
    return re;
}

bool matchesAt(const RuleRegex &re, const std::u16string &text, int offset)
{
    RegexMatch m;
    return re.match(text.data(), static_cast<int>(text.size()), offset, m);
}

struct Case {
    const char16_t *pattern;
    bool caseless;
    // each: text, offset of a match in it
    std::vector<std::pair<std::u16string, int>> matches;
    // characters no match can begin with
    std::u16string neverFirst;
};

} // namespace

TEST(RuleRegexFirstChars, NarrowEnoughToSkipAndNeverMissAMatch)
{
    const Case cases[] = {
        // a number behind a lookbehind: the engine gives no first set itself
        {u"(?<![\\w$.]) (?: 0[xX][0-9A-Fa-f]+ | \\d+\\.?\\d* | \\.\\d+ )", false,
         {{u"x = 42;", 4}, {u"(.5)", 1}, {u"0x1F", 0}}, u"a $x(;"},
        // a regular expression literal after an operator: blanks, then a slash
        {u"(?: (?<=[=(,]) | (?<=(?<![\\w$])return) | ^ ) \\s* ( / (?![/*]) [^/\\n]+ / [gim]* )", false,
         {{u"x = /ab+/g;", 3}, {u"return  /x/", 6}, {u"/re/", 0}}, u"abc1{"},
        // a lookbehind whose class holds a parenthesis
        {u"(?<=[)(])[a-z]+", false, {{u"f(x)", 2}, {u")ab", 1}}, u"0 ()"},
        // the text after "=" in a tag: anything but blanks and quotes
        {u"(?<==)[^\\s\"'<>=`]+", false, {{u"a=b1", 2}, {u"x=\xe9t\xe9", 2}}, u" \"'<>=`"},
        // word boundaries are rewritten into assertions; they still count for nothing
        {u"\\bfunction\\b", false, {{u"function f", 0}, {u" function(", 1}}, u"Fx_ "},
        {u"<script\\b", true, {{u"<SCRIPT>", 0}, {u"<Script type", 0}}, u"s>"},
        // case folding switched on inside: the engine names one case only
        {u"(?i)ab", false, {{u"AB", 0}, {u"aB", 0}}, u"xB"},
        {u"(?i:k)x", false, {{u"Kx", 0}, {u"\u212ax", 0}}, u"x"},
        // a back reference keeps the engine's own answer
        {u"(['\"]).*?\\1", false, {{u"'a'", 0}, {u"\"b\"", 0}}, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::u16string(c.pattern).size());
        auto re = compile(c.pattern, c.caseless);
        ASSERT_TRUE(re);
        for (const auto &[text, offset] : c.matches) {
            EXPECT_TRUE(re->firstChars().accepts(text[static_cast<size_t>(offset)]))
                << "first char at " << offset;
            EXPECT_TRUE(matchesAt(*re, text, offset)) << "match at " << offset;
        }
        for (char16_t ch : c.neverFirst)
            EXPECT_FALSE(re->firstChars().accepts(ch)) << "char " << static_cast<int>(ch);
    }
}

TEST(RuleRegexFirstChars, TheSecondCharacterRulesOutAMatchWithoutRunningIt)
{
    // Rules sharing a first character are told apart by the next one; a
    // match cut short by the end of the text still counts.
    struct {
        const char16_t *pattern;
        bool caseless;
        std::u16string text;
        bool matches;
    } cases[] = {
        {u"<\\?xml\\b", false, u"<?xml version", true},
        {u"<\\?xml\\b", false, u"<div>", false},
        {u"<!--", false, u"<!-- x", true},
        {u"<!--", false, u"<!DOCTYPE", false},
        {u"(<)(script)", true, u"<SCRIPT", true},
        {u"(<)(script)", true, u"<style", false},
        {u"</", false, u"<", false},     // too short to match at all
        {u"<%[=@]?", false, u"<%", true}, // ends right after the second
        {u"\\s*(/[^/]+/)", false, u"  /a/", true},
        {u"\\s*(/[^/]+/)", false, u"  a", false},
    };
    for (const auto &c : cases) {
        auto re = compile(c.pattern, c.caseless);
        ASSERT_TRUE(re);
        EXPECT_EQ(matchesAt(*re, c.text, 0), c.matches) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(RuleRegexFirstChars, AUnitEveryMatchNeedsIsLookedForBeforeTheEngine)
{
    // A regular expression literal in a script needs its closing slash on
    // the rest of the line; without it the engine is never asked. Matches
    // that hold the unit are found as before, wherever it stands.
    struct {
        const char16_t *pattern;
        bool caseless;
        std::u16string text;
        int offset;
        bool matches;
    } cases[] = {
        {u"(?: (?<=[=(,]) | ^ ) \\s* ( / (?![/*]) [^/\\n]+ / [gim]* )", false, u"x =   /ab+/g;", 3, true},
        {u"(?: (?<=[=(,]) | ^ ) \\s* ( / (?![/*]) [^/\\n]+ / [gim]* )", false, u"x =   b / c", 3, false},
        {u"(?: (?<=[=(,]) | ^ ) \\s* ( / (?![/*]) [^/\\n]+ / [gim]* )", false, u"f(  /a/", 2, true},
        {u"a (?:x|y)* ;", false, u"axyxy;", 0, true},   // the unit is the last one
        {u"a (?:x|y)* ;", false, u"axyxy", 0, false},
        {u"a [^;]* ;", false, u"a;", 0, true},          // right after the first
        {u"a*b?a", false, u"a", 0, true},               // the needed unit may be the first
        {u"<b>.*</b>", true, u"<B>x</B>", 0, true},     // caseless: letters are not looked for
        {u"<b>.*</b>", true, u"<B>x</b", 0, false},
        {u"x*(?i)a", false, u"xA", 0, true},            // caseless from (?i) on: neither is looked for
        {u"[^;]*(?:(?i)b)", false, u"B", 0, true},
    };
    for (const auto &c : cases) {
        auto re = compile(c.pattern, c.caseless);
        ASSERT_TRUE(re);
        EXPECT_EQ(matchesAt(*re, c.text, c.offset), c.matches) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(RuleRegexFirstChars, AnAlternativeOnlyAtTheEndLeavesTheOthersFirstUnits)
{
    // A string's end: the quote, the end of the line, or a closing tag
    // ahead. Away from the end of the text only the quote and "<" can
    // begin it; at the end every unit counts.
    struct {
        const char16_t *pattern;
        std::u16string begins, never;
    } cases[] = {
        {u"\"|$|(?=</(?i:script)\\b)", u"\"<", u"a \\'"},
        {u"(;)|(?=[{}])|$", u";{}", u"a:"},
        {u"'|\\s*$", u"' \t", u"a"}, // blanks before the end begin a match too
    };
    for (const auto &c : cases) {
        auto re = compile(c.pattern);
        ASSERT_TRUE(re);
        for (char16_t ch : c.begins)
            EXPECT_TRUE(re->firstCharsBeforeEnd().accepts(ch)) << static_cast<int>(ch);
        for (char16_t ch : c.never)
            EXPECT_FALSE(re->firstCharsBeforeEnd().accepts(ch)) << static_cast<int>(ch);
    }
    // a look ahead alone counts for nothing in the wider set
    EXPECT_TRUE(compile(cases[0].pattern)->firstChars().accepts(u'a'));
}

namespace {

// c's code: small, or far past the others (rows are then found another way)
std::unique_ptr<CodeRegex> compileCodes(const QString &expression, uint32_t c = 3)
{
    QString error;
    auto re = CodeRegex::compile(
        expression, [c](const QString &name) { return name == u"a" ? 1u : name == u"b" ? 2u : c; },
        [](int n, std::vector<uint32_t> &codes) {
            if (n != 1)
                return false;
            codes = {2, 1};
            return true;
        },
        &error);
    EXPECT_TRUE(re) << error.toStdString();
    return re;
}

} // namespace

// Codes one after another, and choices between such rows (one of them maybe
// an empty group before a group choosing between rows), are matched by
// comparing them: the answers are the engine's, partial matches and groups
// included, for every short sequence of codes.
TEST(CodeExpressions, CodesInARowAnswerAsTheEngineDoes)
{
    const struct {
        const char16_t *codes;         // matched by comparing
        const char16_t *sameForEngine; // the same expression the comparison does not take on
        bool longer; // a text may end inside a row while no row is complete in it
    } cases[] = {
        {u"{a}", u"(?:{a})", false},
        {u"{a}{b}", u"(?:{a}{b})", true},
        {u"a b a", u"(?:a b a)", true},
        {u"{c}$1", u"(?:{c}$1)", true},
        {u"$1{a}", u"(?:$1{a})", true},
        {u"{a}|{b}", u"(?:{a}|{b})", false},
        {u"{a}{b}|{b}|{a}", u"(?:{a}{b}|{b}|{a})", false},
        {u"{a}|{a}{b}", u"(?:{a}|{a}{b})", false},
        {u"{b}{c}|()({a}|{c}{a}{a})", u"(?:{b}{c}|()({a}|{c}{a}{a}))", true},
        {u"{a}{b}|()({a}|{b})|{c}", u"(?:{a}{b}|()({a}|{b})|{c})", false},
        {u"()({b}{b})", u"(?:()({b}{b}))", true},
        {u"{c}|()({a}{b}|{a})", u"(?:{c}|()({a}{b}|{a}))", false},
        {u"{c}|()({a}{b}|{b})", u"(?:{c}|()({a}{b}|{b}))", true},
        {u"{a}{b}{c}|{a}|{a}{b}", u"(?:{a}{b}{c}|{a}|{a}{b})", false},
        {u"{a}{b}{c}|{b}{a}|()({a}{b}|{a}{c}{c}|{a})", u"(?:{a}{b}{c}|{b}{a}|()({a}{b}|{a}{c}{c}|{a}))", true},
    };
    for (const uint32_t cCode : {3u, 70000u}) {
        std::vector<std::vector<uint32_t>> subjects;
        for (int length = 1; length <= 4; ++length) {
            std::vector<uint32_t> s(static_cast<size_t>(length), 1);
            for (;;) {
                subjects.push_back(s);
                size_t k = 0;
                while (k < s.size() && s[k] == 3)
                    s[k++] = 1;
                if (k == s.size())
                    break;
                ++s[k];
            }
        }
        for (auto &s : subjects)
            for (uint32_t &u : s)
                u = u == 3 ? cCode : u;
        for (const auto &c : cases) {
            auto fast = compileCodes(QString::fromStdU16String(c.codes), cCode);
            auto engine = compileCodes(QString::fromStdU16String(c.sameForEngine), cCode);
            ASSERT_TRUE(fast && engine);
            ASSERT_EQ(fast->groupCount(), engine->groupCount());
            int matches = 0, partial = 0;
            for (const auto &s : subjects) {
                RegexMatch a{}, b{};
                const auto ra = fast->match(s.data(), static_cast<int>(s.size()), a);
                const auto rb = engine->match(s.data(), static_cast<int>(s.size()), b);
                ASSERT_EQ(ra, rb) << QString::fromStdU16String(c.codes).toStdString();
                if (ra == CodeRegex::Match) {
                    ++matches;
                    for (int g = 0; g < fast->groupCount(); ++g) {
                        EXPECT_EQ(a.starts[g], b.starts[g]) << g;
                        EXPECT_EQ(a.ends[g], b.ends[g]) << g;
                    }
                }
                partial += ra == CodeRegex::NeedMore;
            }
            // the answers that count came up
            EXPECT_GT(matches, 0);
            EXPECT_EQ(partial > 0, c.longer);
        }
    }
    auto two = compileCodes(QStringLiteral("{a}{b}"));
    RegexMatch m{};
    const uint32_t one[] = {1}, other[] = {2, 1}, three[] = {1, 2, 3};
    EXPECT_EQ(two->match(one, 1, m), CodeRegex::NeedMore);
    EXPECT_EQ(two->match(other, 2, m), CodeRegex::NoMatch);
    ASSERT_EQ(two->match(three, 3, m), CodeRegex::Match);
    EXPECT_EQ(m.ends[0], 2);
}

// A unit a lookahead must find counts as one every match needs: it stands in
// the text from the match's start on, so where the rest of the line lacks
// it the rule is passed over at once instead of read to the line's end from
// every place. A lookahead that may not find it, or must not, gives none.
TEST(RuleRegexFirstChars, AUnitALookaheadNeedsIsLookedForToo)
{
    struct {
        const char16_t *pattern;
        int unit;
    } cases[] = {
        {u"[^;{}:\\s/][^;{}]*(?=\\{)", u'{'},
        {u"[a-z]+(?=\\()", u'('},
        {u"\\w+ (?= \\s* : )", u':'},
        {u"[a-z]+(?!\\()", -1},
        {u"[a-z]+(?=\\(|$)", -1},
        {u"[a-z]+(?=[({])", -1},
        {u"(?<=\\{)[a-z]+", -1},
        {u"[^{]*(?=(?i)b)", -1}, // caseless inside the lookahead
        {u"[^{]*(?=(?i)\\{)", u'{'},
    };
    for (const auto &c : cases) {
        auto re = compile(c.pattern);
        ASSERT_TRUE(re);
        EXPECT_EQ(re->unitEveryMatchHolds(), c.unit) << std::u16string_view(c.pattern).size();
    }
}

// Two units every match takes one right after the other, in the match or in
// a run it looks at ahead: a rule whose line lacks them from the place on is
// passed over without the engine. Only an expression the engine matches has
// one, and only where each unit is itself and no other (not a letter that
// folds), outside optional groups, alternatives and runs that must not
// match.
TEST(RuleRegexFirstChars, TwoUnitsEveryMatchTakesInARow)
{
    auto pair = [](char16_t a, char16_t b) { return static_cast<int>(a) << 16 | b; };
    struct {
        const char16_t *pattern;
        bool caseless;
        int pair;
    } cases[] = {
        {u"(<)([A-Za-z][-\\w:.]*)(?=[^<>]*/>)", false, pair(u'/', u'>')},
        {u"[a-z]*[a-z](?=[^;]*;;)", false, pair(u';', u';')},
        {u"[a-z]*[a-z]--\\b\\s", false, pair(u'-', u'-')},
        {u"[a-z]*[a-z]-(?=\\s)-", false, pair(u'-', u'-')}, // a one-unit look takes nothing
        {u"[a-z]*[a-z]ab", false, pair(u'a', u'b')},
        {u"[a-z]*[a-z]ab", true, -1},                  // each letter in either case
        {u"[a-z]*[a-z](?i:k)-", false, -1},            // k, K and the Kelvin sign
        {u"[a-z]*[a-z](?=[^<>]*/)>", false, -1},       // the look ends between them
        {u"[a-z]*[a-z](?![^<>]*/>)", false, -1},       // a run that must not match
        {u"[a-z]*[a-z](?:/>)?x", false, -1},           // an optional group
        {u"[a-z]*[a-z](?:/>|x)", false, -1},           // a group of alternatives
        {u"[a-z]*[a-z]/>|y/>", false, -1},             // alternatives of the whole
        {u"[a-z]*[a-z]/[^>]", false, -1},
        {u"[a-z]+/>", false, -1},                      // matched plainly: none wanted
    };
    for (const auto &c : cases) {
        auto re = compile(c.pattern, c.caseless);
        ASSERT_TRUE(re);
        EXPECT_EQ(re->pairEveryMatchHolds(), c.pair) << std::u16string_view(c.pattern).size();
    }
}
