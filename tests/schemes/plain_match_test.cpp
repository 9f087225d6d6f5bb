// Plain matching of rule expressions must give exactly the engine's answer:
// match or not, and where every group starts and ends. Every expression of
// the shipped schemes that plain matching takes on is compared with the
// engine over generated lines, at every offset and at cut lengths.
#include "RuleRegex.h"
#include "SimpleMatcher.h"

#include "../support/test_env.h"

#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vandrel::schemes;

namespace {

std::string show(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            static const char hex[] = "0123456789abcdef";
            buf[0] = '\\';
            buf[1] = 'u';
            for (int k = 0; k < 4; ++k)
                buf[2 + k] = hex[(c >> (12 - 4 * k)) & 0xF];
            out.append(buf, 6);
        }
    }
    return out;
}

// Compares plain matching with the engine at one offset and length; returns
// a description of the first difference, empty when they agree.
std::string compareAt(const RuleRegex &re, const std::u16string &text, int length, int offset)
{
    RegexMatch plain{}, engine{};
    const bool a = re.match(text.data(), length, offset, plain);
    const bool b = re.engineMatch(text.data(), length, offset, engine);
    std::string where = "text '" + show(text) + "' length " + std::to_string(length) + " offset " + std::to_string(offset);
    if (a != b)
        return where + (a ? ": plain matched, the engine did not" : ": the engine matched, plain did not");
    // a rule chain that knows the unit at offset tries only the
    // alternatives that can begin with it, past a first step that takes it
    uint64_t mask = 0;
    const SimpleMatcher *plainMatcher = re.plainMatcher();
    if (plainMatcher && offset < length && text[static_cast<size_t>(offset)] < 256
        && plainMatcher->alternativesFor(text[static_cast<size_t>(offset)], mask)) {
        RegexMatch known{};
        if (plainMatcher->matchAlternatives(text.data(), length, offset, known, mask) != b)
            return where + ": the alternatives for the unit at offset answer otherwise";
        for (int g = 0; b && g < re.groupCount(); ++g)
            if (known.starts[g] != engine.starts[g] || known.ends[g] != engine.ends[g])
                return where + ": the alternatives for the unit at offset give group " + std::to_string(g) + " otherwise";
    }
    // an expression said to need a unit never matches where the text ends
    if (re.needsUnit() && offset >= length && b)
        return where + ": the engine matched where the text ends, though a unit is needed";
    // a choice of short texts answers without the matcher's steps
    if (re.textOnly()) {
        const int end = re.matchText(text.data(), length, offset);
        if ((end >= 0) != b || (b && (engine.starts[0] != offset || engine.ends[0] != end)))
            return where + ": the texts answer otherwise";
    }
    if (!a)
        return {};
    // two units every match holds in a row stand in what the match sees
    if (const int pair = re.pairEveryMatchHolds(); pair >= 0) {
        const std::u16string seen = text.substr(static_cast<size_t>(offset), static_cast<size_t>(length - offset));
        const char16_t two[] = {static_cast<char16_t>(pair >> 16), static_cast<char16_t>(pair & 0xFFFF), 0};
        if (seen.find(two) == std::u16string::npos)
            return where + ": the engine matched without the two units every match should hold";
    }
    // the units a match may begin with away from the end, which is where
    // contexts look for their ends, and the units that may follow the
    // first one, which rule chains look at before matching, keep every match
    if (offset < length && !re.firstCharsBeforeEnd().accepts(text[static_cast<size_t>(offset)]))
        return where + ": the first unit rules out a match the engine makes";
    const char16_t first = text[static_cast<size_t>(offset)];
    const FirstChars *second = offset + 1 < length && first < 256 ? re.secondChars(first) : nullptr;
    if (second && !second->accepts(text[static_cast<size_t>(offset) + 1]))
        return where + ": the unit after the first rules out a match the engine makes";
    for (int g = 0; g < re.groupCount(); ++g)
        if (plain.starts[g] != engine.starts[g] || plain.ends[g] != engine.ends[g])
            return where + ": group " + std::to_string(g) + " plain " + std::to_string(plain.starts[g]) + "-"
                + std::to_string(plain.ends[g]) + ", engine " + std::to_string(engine.starts[g]) + "-"
                + std::to_string(engine.ends[g]);
    return {};
}

// Lines made of the pattern's own pieces (so that literals occur), ASCII of
// every kind, blanks, and units from 128 up: letters with case partners
// outside Latin-1, spaces, surrogates, the last unit.
class LineMaker {
public:
    LineMaker(const std::u16string &pattern, uint32_t seed) : rng_(seed)
    {
        for (char16_t c : pattern)
            if (c != u'\\' && c != u' ' && c != u'\n')
                source_ += c;
    }
    std::u16string line()
    {
        std::u16string s;
        const int pieces = pick(0, 8);
        for (int p = 0; p < pieces; ++p) {
            switch (pick(0, 9)) {
            case 0:
            case 1:
            case 2:
                if (!source_.empty()) {
                    const int from = pick(0, static_cast<int>(source_.size()) - 1);
                    const int n = pick(1, 8);
                    std::u16string piece = source_.substr(static_cast<size_t>(from), static_cast<size_t>(n));
                    if (pick(0, 3) == 0)
                        for (char16_t &c : piece)
                            if (c < 128 && ((c | 0x20) >= u'a' && (c | 0x20) <= u'z'))
                                c ^= 0x20;
                    s += piece;
                }
                break;
            case 3: s += static_cast<char16_t>(pick(u'a', u'z')); break;
            case 4: s += static_cast<char16_t>(pick(u'A', u'Z')); break;
            case 5: s += static_cast<char16_t>(pick(u'0', u'9')); break;
            case 6: s += static_cast<char16_t>(pick(0x21, 0x7E)); break;
            case 7: s += pick(0, 1) ? u' ' : u'\t'; break;
            case 8: {
                static const char16_t high[] = {0xE9,   0xA0,   0x85,   0xC5,   0xFF,   0x17F,  0x212A, 0x212B,
                                                0x178,  0x3A3,  0x3C2,  0x130,  0x1E9E, 0x2028, 0x3000, 0x4E00,
                                                0xD800, 0xDC00, 0xFFFF, 0x0660, 0x203F, 0xFEFF, 0x80,   0x100};
                s += high[pick(0, static_cast<int>(std::size(high)) - 1)];
                break;
            }
            default: s += static_cast<char16_t>(pick(0, 0x7F)); break;
            }
        }
        return s;
    }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
    std::u16string source_;
};

std::string compareOnLines(const RuleRegex &re, const std::u16string &pattern, uint32_t seed, int lines)
{
    LineMaker maker(pattern, seed);
    for (int n = 0; n < lines; ++n) {
        const std::u16string text = maker.line();
        const int size = static_cast<int>(text.size());
        for (int offset = 0; offset <= size; ++offset) {
            std::string d = compareAt(re, text, size, offset);
            if (d.empty() && offset < size)
                d = compareAt(re, text, maker.pick(offset, size - 1), offset);
            if (!d.empty())
                return d;
        }
    }
    return {};
}

struct ShippedExpression {
    std::u16string pattern;
    std::string where;
};

QString expressionOf(const QDomElement &el, const QString &attr, const QString &child)
{
    QString v = el.attribute(attr);
    if (!v.trimmed().isEmpty())
        return v;
    QDomElement c = el.firstChildElement(child);
    return c.isNull() ? QString() : c.text();
}

std::vector<ShippedExpression> shippedExpressions()
{
    std::vector<ShippedExpression> out;
    const auto dir = vandrel::test::sourceDir() / "programdata" / "ParserSchemes" / "syntax";
    std::set<std::filesystem::path> files;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".xml")
            files.insert(e.path());
    for (const auto &file : files) {
        QFile f(QString::fromStdString(file.string()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(f.readAll())) << file;
        std::vector<QDomElement> stack{doc.documentElement()};
        while (!stack.empty()) {
            QDomElement el = stack.back();
            stack.pop_back();
            for (QDomElement c = el.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
                stack.push_back(c);
            const QString tag = el.tagName();
            std::vector<QString> found;
            if (tag == QLatin1String("Regex") || tag == QLatin1String("KeywordRegex")) {
                QString v = el.attribute(QStringLiteral("regex"));
                found.push_back(v.trimmed().isEmpty() ? el.text() : v);
            } else if (tag == QLatin1String("RegexBlock") || tag == QLatin1String("ChainBlock")) {
                found.push_back(expressionOf(el, QStringLiteral("start"), QStringLiteral("Start")));
                found.push_back(expressionOf(el, QStringLiteral("end"), QStringLiteral("End")));
            }
            for (const QString &v : found)
                if (!v.trimmed().isEmpty())
                    out.push_back({v.toStdU16String(), file.filename().string() + " <" + tag.toStdString() + ">"});
        }
    }
    return out;
}

} // namespace

// Every shipped expression as the loader may compile it: with `$n` filled in
// several ways, plain and caseless, with added word characters.
template <typename Each> void forEachShippedVariant(Each each)
{
    const auto expressions = shippedExpressions();
    ASSERT_GT(expressions.size(), 100u);
    // word separators and characters as the schemes may add them
    const struct {
        const char16_t *seps;
        const char16_t *chars;
    } words[] = {{u"", u""}, {u"", u"$"}, {u"-", u"$"}};
    for (const auto &e : expressions) {
        std::vector<std::u16string> patterns;
        if (RuleRegex::refersToVariables(e.pattern)) {
            for (const char16_t *value : {u"", u"ab", u"'", u"EOT", u"\u00e9-"})
                patterns.push_back(RuleRegex::substitute(e.pattern, [&](int, std::u16string &text) {
                    text = value;
                    return true;
                }));
            patterns.push_back(RuleRegex::substitute(e.pattern, nullptr));
        } else {
            patterns.push_back(e.pattern);
        }
        for (const auto &pattern : patterns) {
            for (bool caseless : {false, true}) {
                for (const auto &w : words) {
                    QString error;
                    auto re = RuleRegex::compile(pattern, caseless, w.seps, w.chars, &error);
                    ASSERT_TRUE(re) << e.where << ": " << error.toStdString();
                    each(*re, pattern, e.where + " pattern '" + show(pattern) + "' caseless "
                                           + std::to_string(caseless) + " separators '" + show(w.seps) + "'");
                }
            }
        }
    }
}

TEST(PlainMatch, AgreesWithTheEngineOnEveryShippedExpressionItTakesOn)
{
    int taken = 0, compiled = 0;
    uint32_t seed = 1;
    forEachShippedVariant([&](const RuleRegex &re, const std::u16string &pattern, const std::string &where) {
        ++compiled;
        if (!re.plain())
            return;
        ++taken;
        EXPECT_EQ(compareOnLines(re, pattern, seed++, 150), "") << where;
    });
    std::cout << "plain matching takes " << taken << " of " << compiled << " compiled expressions\n";
}

// Expressions left to the engine are still refused early, by the unit after
// the first or by a unit (or two in a row) every match holds: such refusals
// never lose a match.
TEST(PlainMatch, QuickRefusalsBeforeTheEngineNeverLoseAMatch)
{
    uint32_t seed = 7;
    forEachShippedVariant([&](const RuleRegex &re, const std::u16string &pattern, const std::string &where) {
        if (!re.plain()) {
            EXPECT_EQ(compareOnLines(re, pattern, seed++, 60), "") << where;
        }
    });
}

// What plain matching tells ahead of matching. Only a choice of texts of
// one to four units and nothing else is answered by comparing texts:
// anything more (a set, a group, a count, a look around, a longer text)
// keeps the matcher's steps. A unit is needed where every alternative
// takes one or looks at one, outside groups that may be passed over.
TEST(PlainMatch, TellsShortTextsAndWhetherAUnitIsNeeded)
{
    const struct {
        const char16_t *pattern;
        bool caseless;
        bool texts;
        bool needsUnit;
    } cases[] = {
        {u"\"", false, true, true},
        {u"/?>", false, true, true},
        {u"-->|\\*/", false, true, true},
        {u"abcd", false, true, true},
        {u"abcde", false, false, true},
        {u"[ab]", false, false, true},
        {u"a", true, false, true},
        {u"(a)", false, false, true},
        {u"a|$", false, false, false},
        {u"a(?=b)", false, false, true},
        {u"a|b|c|d|e", false, false, true},
        {u"a+", false, false, true},
        {u"(?=</x(?![-\\w]))", false, false, true},
        {u"^\\s*ab\\b", false, false, true},
        {u"(;)|(?=[{}])|(?=</(?i:style)\\b)", false, false, true},
        {u"\\s*", false, false, false},
        {u"(?:ab)?", false, false, false},
        {u"(?!a)", false, false, false},
        {u"(?<=a)", false, false, false},
        {u"x(?:a|bc)?", false, false, true},
        {u"(?:a|b)c", false, true, true}, // spread out: ac|bc
        {u"a(b)\\1", false, false, false}, // left to the engine: not known
    };
    for (const auto &c : cases) {
        QString error;
        auto re = RuleRegex::compile(c.pattern, c.caseless, u"", u"", &error);
        ASSERT_TRUE(re) << show(c.pattern) << ": " << error.toStdString();
        EXPECT_EQ(re->textOnly(), c.texts) << show(c.pattern);
        EXPECT_EQ(re->needsUnit(), c.needsUnit) << show(c.pattern);
    }
}

TEST(PlainMatch, TrickyFormsGiveTheEngineAnswer)
{
    auto units = [](std::initializer_list<char16_t> list) { return std::u16string(list); };
    // each: pattern, caseless, whether plain matching takes it on, lines
    const struct {
        const char16_t *pattern;
        bool caseless;
        bool plain;
        std::vector<std::u16string> lines;
    } cases[] = {
        // case partners beyond Latin-1: Kelvin sign, long s, Angstrom sign
        {u"[a-z]+", true, true, {u"Kk\u212as\u017f\u212b", u"\u00e5\u212b\u00c5"}},
        {u"(?i:k)\\s", false, true, {u"\u212a K k", u"\u212a\u00a0"}},
        {u"(?-i:k)\\s", true, true, {u"\u212a K k"}},
        {u"\u00e5", true, false, {u"\u212b"}}, // a literal from 128 up is left to the engine
        {u"\\x{e5}+", true, true, {u"\u212b\u00c5\u00e5x"}},
        // a count is taken on only when it never has to give units back
        {u"[a-z]*[0-9]", false, true, {u"abc1", u"abc", u"7"}},
        {u"(\\w+)\\s*(=)", false, true, {u"ab = 1", u"ab", u"\u0661="}},
        {u"[a-z]*[a-c]", false, false, {u"abcabc", u"xyz", u"c"}},
        {u"(\\w+)(\\d)", false, false, {u"ab12", u"1"}},
        {u"a*b?a", false, false, {u"aaba", u"aa"}}, // overlap past an optional item
        {u"a+?b", false, false, {u"aab"}},
        {u"a++a", false, true, {u"aaaa", u"a"}},
        {u"[a-c]{2,4}x|[a-z]{2,}", false, true, {u"abcabx", u"abx", u"a", u"abcdefg"}},
        // a run or two with no groups, at a unit the first takes
        {u"[a-z]{2,3}[0-9]{0,2}", false, true, {u"abcd12", u"a1", u"ab123", u"abc"}},
        {u"x[0-9]{2,}", false, true, {u"x1", u"x12", u"x123a"}},
        {u"[^\\s\"]+", false, true, {u"ab\"c", u"\u00e9\u212a d", u" "}},
        {u"(<)([a-z][-a-z0-9]*)", false, true, {u"<a-1 b", u"<", u"<1", u"<ab"}},
        {u"(<)([a-z]+)(?:=|:)([0-9]{2})", false, true, {u"<ab:12", u"<ab=12", u"<ab=1", u"<a:", u"<"}},
        {u"(<)(?:([a-z]+)=|:)", false, true, {u"<ab:", u"<ab=", u"<:", u"<a"}},
        {u"[a-z]{2,4}[a-z]", false, false, {u"abcdef"}},
        // ranges written with code escapes, surrogates, the last unit
        {u"[\\x{100}-\\x{d7ff}\\x{e000}-\\x{fffe}]+", false, true, {units({0x100, 0xD7FF, 0xD800, 0xE000, 0xFFFF, 0x41}), u"\u00ff"}},
        {u"[^\\x00-\\x{ff}]{2}", false, true, {units({0xD800, 0xDC00, 0xDBFF}), u"\u00ff\u0100"}},
        {u"[A-Za-z_$\\x80-\\x{ffff}][\\w$\\x80-\\x{ffff}]*", false, true, {units({0x80, 0xDFFF, 0x24, 0x7F}), u"_\u00a0a"}},
        // empty matches and the end of the text
        {u"\\s*", false, true, {u"", u"  x", u"x"}},
        {u"(?:)", false, true, {u"", u"a"}},
        {u"(x?)$", false, true, {u"x", u"xy", u""}},
        {u"[a-z]*\\s*$", false, true, {u"ab  ", u"ab c", u""}},
        {u"^\\s*(\\#) # a comment\n", false, true, {u"  #", u"#", u" # #"}},
        // one unit looked at ahead or behind, also before the offset
        {u"(?=a)", false, true, {u"a", u"b"}},
        {u"(?!x)[a-z]+|(?=y)", false, true, {u"ab", u"xa", u"y"}},
        {u"(?<=\\.)[a-z]+", false, true, {u"a.bc", u"ab", u"."}},
        {u"(?<![\\w.])\\d+", false, true, {u"a1 .2 3", u"4"}},
        {u"[a-z]+(?=\\()", false, true, {u"f(x)", u"f x"}},
        {u"\\#[0-9a-f]{3,8}(?![-\\w])", false, true, {u"#abc;", u"#abcd-", u"#fffffffff"}},
        {u"[a-z]*(?!x)", false, false, {u"abx"}}, // would give a unit back
        // a captured run at the end, tried, else passed over
        {u"(</)([a-z]+)\\s*(>)?", false, true, {u"</ab >", u"</ab x", u"</a"}},
        {u"(<)([a-z]+)(?:(=)([0-9]+))?", false, true, {u"<ab=12", u"<ab=x", u"<ab", u"<=1"}},
        {u"([a-z]{2,3})(;)?", false, true, {u"ab;", u"a;", u"abcd;", u"abc"}},
        {u"(\\w*)(a)?", false, true, {u"baa", u""}},
        {u"x(a*)?", false, true, {u"x", u"xaa"}},
        {u"(a)?b", false, false, {u"ab", u"b"}},
        // a group at the end, captured or not, tried, else passed over; one
        // with more after it is the engine's (it may have to go back)
        {u"x(?:ab)?", false, true, {u"xab", u"xa", u"x"}},
        {u"x(?i:a\\s)?", false, true, {u"xA ", u"xa", u"x\u212a "}},
        {u"x(?:a[a-z]*)?", false, true, {u"xabc", u"xa1"}},
        {u"x(?:ab)?a", false, false, {u"xaba", u"xa", u"xab"}},
        {u"x(?:ab)??", false, true, {u"xab", u"x"}},
        {u"x(?:b(?:a)?)?", false, true, {u"xc", u"x", u"xb", u"xba"}},
        {u"x(?:b(a)?)?", false, true, {u"xc", u"xba"}},
        {u"(?:\\s+(?:a+)?)?", false, true, {u" c", u"c", u" aa"}},
        // passed over first, with what follows tried each way in turn
        {u"x(?:b)??c?", false, true, {u"xbc", u"xc", u"x"}},
        {u"x(?:[bd])?\?(?:c|d)", false, true, {u"xdc", u"xbc", u"xd"}},
        {u"x(?:[bd])?\?(c|d)?", false, true, {u"xdc", u"xbd", u"xb"}},
        // a group of alternatives: each branch in turn with all that follows
        // it, groups of a branch that failed left unset, also one inside
        // another; one inside another in an optional group, or a count that
        // may give back to what follows, is the engine's
        {u"x(?:a|b)", false, true, {u"xa", u"xb", u"x"}},
        {u"(?:a|ab)c", false, true, {u"abc", u"ac", u"ab"}},
        {u"x(?:a|ab)", false, true, {u"xab", u"xa"}},
        {u"x(?:ab|a)", false, true, {u"xab", u"xa"}},
        {u"(?:ab|a)(?:c|bc)d", false, true, {u"abcd", u"abd", u"abbcd", u"acd"}},
        {u"x(?:(a)b|(a)c)(d)?", false, true, {u"xac", u"xabd", u"xad", u"xacd"}},
        {u"<(?:(!)--|(\\?))", false, true, {u"<!--", u"<?", u"<!"}},
        {u"&(?:[a-z][a-z0-9]*|\\#[0-9]+|\\#x[0-9a-f]+);", false, true, {u"&#x1f;", u"&#12;", u"&amp;", u"&#;", u"&#x;", u"&a"}},
        {u"\\\\(?:x[0-9a-f]{2}|u[0-9a-f]{4}|[0-7]{1,3}|.)", false, true, {u"\\x4g", u"\\u00e9", u"\\0777", u"\\q", u"\\"}},
        {u"x(?:a|bc)?", false, true, {u"xbc", u"xb", u"xa"}},
        // a unit that may be left out: taken where the rest then matches,
        // else left out; groups around it set either way
        {u"a?a", false, true, {u"a", u"aa", u"b"}},
        {u"a?b?c", false, true, {u"abc", u"bc", u"ac", u"c", u"ab"}},
        {u"(x?)(y)", false, true, {u"xy", u"y", u"x"}},
        {u"/?>", false, true, {u"/>", u">", u"/", u"//>"}},
        // choices of short texts, in the engine's order
        {u"-->|\\*/|\\?>", false, true, {u"-->", u"--", u"*/", u"?>x", u"-*/"}},
        {u"a|ab", false, true, {u"ab", u"a"}},
        {u"ab|a", false, true, {u"ab", u"a", u"b"}},
        {u"abcd|abcde", false, true, {u"abcde", u"abc"}},
        {u"abcde|ab", false, true, {u"abcde", u"abcd"}},
        {u"-->", true, true, {u"-->", u"-"}},
        {u"(a)|b", false, true, {u"a", u"b"}},
        {u"-?[a-z][-a-z]*", false, true, {u"-ab-c", u"ab", u"--a", u"-"}},
        {u"x(?:a|$)", false, true, {u"x", u"xa", u"xb"}},
        {u"(?:if|in)\\b", false, true, {u"if x", u"int", u"in"}},
        {u"(?:a(?:b|c)|d)e", false, true, {u"ace", u"de", u"abe", u"ae"}},
        {u"x(?:a(?:b|c)|d)?", false, false, {u"xac", u"xd", u"xa"}},
        {u"x(?:a|bc|b)?", false, true, {u"xbc", u"xb", u"xa", u"x"}},
        {u"(?:[a-z]*|b)a", false, false, {u"aba", u"ba"}},
        {u"(?:a|b)[a-z]*(?:c|d)", false, false, {u"abcd", u"ad"}},
        {u"x(?:a|b)?c", false, false, {u"xac", u"xc"}},
        {u"(?:a|b)+", false, false, {u"abab"}},
        // word boundaries and runs looked at ahead
        {u"\\bif\\b", false, true, {u"if x", u"iff", u"(if)", u"\u00e9if"}},
        {u"\\Bx\\B", false, true, {u"axb", u"x", u" x "}},
        {u"\"|$|(?=</(?i:script)\\b)", false, true, {u"</SCRIPT>", u"</scripts", u"\"", u"</scr"}},
        {u"(?!ab)\\w+", false, true, {u"abc", u"acb", u"a"}},
        {u"[a-z]+(?=[0-9]{2})", false, false, {u"ab12"}}, // a run ahead after a count
        // alternatives in order; groups of the others stay unset
        {u"(a)x|(a)y|(a)", false, true, {u"ay", u"ax", u"a"}},
        {u"\"|$", false, true, {u"\"", u"x", u""}},
        // forms left to the engine still match through it

        {u"(?<=->)\\w+", false, false, {u"a->b", u"->"}},
        {u"(?<=\\x{2d}>)[a-z]+", false, false, {u"a->b", u"x>b", u"->"}}, // the last unit before
        {u"(?<=-\\x3e)b", false, false, {u"->b", u"-eb", u"3eb"}},
        {u"(?: (?<=[=(]) | (?<=(?<![a-z])return|(?<![a-z])case) | ^ ) \\s* (/[a-z]+/)", false, false,
         {u"x = /ab/", u"return /a/", u"areturn /a/", u"case/a/", u"/a/", u" /a/", u"x /a/"}},
        {u"(?<=a(?=b)|c)x", false, false, {u"abx", u"cx", u"ax"}},
        // a look around in a group repeated possessively or in an atomic
        // group: without it the group takes more and leaves less to what
        // follows, so it tells nothing of the units a match may begin with
        {u"(?:(?<=a)x)*+x", false, false, {u"bxb", u"axb", u"xb", u"axxb"}},
        {u"(?:(?<!a)x)*+x", false, false, {u"axb", u"bxxb", u"xb"}},
        {u"(?:(?=xy)x)*+x", false, false, {u"xxb", u"xyxb"}},
        {u"(?>(?<=a)x|)x", false, false, {u"axb", u"bxb", u"axxb"}},
        {u"(?:(?<=a)x|y)*+x", false, false, {u"axb", u"bxb", u"byxb"}},
        {u"(?:(?<=a) x){0,2} + x", false, false, {u"bxb", u"axxxb"}},
        {u"(a)\\1", false, false, {u"aa", u"ab"}},
        {u"(?i)ab", false, false, {u"AB"}},
        {u"(ab)+", false, false, {u"ababa"}},
        {u"(x)?y", false, false, {u"xy", u"y"}},
        {u"a{,2}", false, false, {u"a{,2}"}},
        {u"[a\\c\\]x]+", false, false, {u"ax]]", u"\u001cx]"}}, // \c\ is one unit: the class ends at ]
    };
    for (const auto &c : cases) {
        QString error;
        auto re = RuleRegex::compile(c.pattern, c.caseless, u"", u"", &error);
        ASSERT_TRUE(re) << show(c.pattern) << ": " << error.toStdString();
        EXPECT_EQ(re->plain(), c.plain) << show(c.pattern);
        for (const auto &line : c.lines) {
            const int size = static_cast<int>(line.size());
            for (int length = 0; length <= size; ++length)
                for (int offset = 0; offset <= length; ++offset)
                    EXPECT_EQ(compareAt(*re, line, length, offset), "") << show(c.pattern);
        }
    }
}
