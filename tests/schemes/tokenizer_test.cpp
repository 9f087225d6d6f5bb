// The line tokenizer on the fixture schemes: tokens, contexts across lines,
// the parse limit, variables in block ends, empty matches.
#include "scheme_test_util.h"
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <QFile>
#include <gtest/gtest.h>

#include <random>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

struct Parsed {
    TParserImpl parser;
    U16TextSource source;
    Parsed(const std::string &syntax, const std::string &text)
    {
        useFixtureSchemes(parser);
        parser.LoadSchemeDoc(QString::fromStdString(syntax), QStringLiteral("default"));
        source.setText(u16(text));
        parser.SetDocument(&source);
        parser.SetMaxLineLengthToParse(2000);
    }
};

// Loads a scheme document given inline, with the fixtures' colours.
void loadInline(TParserImpl &parser, const QByteArray &syntax, const QString &name)
{
    QFile color(QString::fromStdString((schemeFixtures() / "color" / "default.xml").string()));
    ASSERT_TRUE(color.open(QIODevice::ReadOnly));
    const QByteArray colorText = color.readAll();
    parser.SetSchemeLoaders([syntax](const QString &) { return syntax; },
                            [colorText](const QString &) { return colorText; });
    parser.LoadSchemeDoc(name, QStringLiteral("default"));
}

// The tokens of a whole text under a scheme document given inline.
std::string renderInline(const QByteArray &syntax, const QString &name, const std::string &text)
{
    TParserImpl parser;
    loadInline(parser, syntax, name);
    U16TextSource source(u16(text));
    parser.SetDocument(&source);
    parser.SetMaxLineLengthToParse(2000);
    return render(parser, source);
}

// 400 lines of up to most - 1 pieces each, picked at random.
std::string randomLines(uint32_t seed, std::initializer_list<const char *> pieces, int most)
{
    std::mt19937 random(seed);
    const std::vector<const char *> from(pieces);
    std::string text;
    for (int line = 0; line < 400; ++line) {
        const int count = static_cast<int>(random() % static_cast<unsigned>(most));
        for (int k = 0; k < count; ++k)
            text += from[random() % from.size()];
        text += '\n';
    }
    return text;
}

} // namespace

TEST(Tokenizer, TokensOfEachKind)
{
    struct Case {
        const char *syntax;
        const char *text;
        const char *expected;
    } cases[] = {
        {"JavaScript", "var x = 10; // hi", "{keyword}var{default} {id}x{default} {symbol}={default} {number}10{symbol};{default} {comment}// hi"},
        {"JavaScript", "s = \"a\\\"b\"", "{id}s{default} {symbol}={default} {string}\"a\\\"b\""},
        {"HTML", "<p class=\"x\">a &amp; b</p>",
         "{tag}<{tagname}p{tag} {attribute}class{symbol}={attrvalue}\"x\"{tag}>{text}a {entity}&amp;{text} b{tag}</{tagname}p{tag}>"},
        {"HTML", "<!-- c -->x", "{comment}<!-- c -->{text}x"},
        {"CSS", "a.b { color: #fff; }", "{selector}a.b{default} {symbol}{{default} {property}color{symbol}:{default} {number}#fff{symbol};{default} {symbol}}"},
    };
    for (const Case &c : cases) {
        Parsed p(c.syntax, c.text);
        EXPECT_EQ(renderLine(p.parser, p.source, 0), c.expected) << c.text;
    }
}

// A scheme's keyword expression: the word it takes is a keyword when the
// scheme lists it, else a name, and only the word is so coloured; a part the
// expression reads before resetting where its match starts ("\\K") keeps the
// colour of the text around.
TEST(Tokenizer, AKeywordExpressionColoursTheWordItTakes)
{
    const struct {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"[a-z]\\w*", "{id}xfoo{default} {id}xbar{default} {keyword}open"},
        {"x\\K\\w+", "{default}x{keyword}foo{default} x{id}bar{default} open"},
    };
    for (const auto &c : cases) {
        const QByteArray syntax = QByteArray("<SchemeList root='Main'><Scheme name='Main'><KeywordRegex><![CDATA[")
            + c.expression + "]]></KeywordRegex><Keywords>foo open</Keywords></Scheme></SchemeList>";
        EXPECT_EQ(renderInline(syntax, QStringLiteral("Words"), "xfoo xbar open"), c.expected) << c.expression;
    }
}

TEST(Tokenizer, RegionsTakeTheirBackgroundAndInnerSchemes)
{
    Parsed p("HTML", "<script>var a;</script><?php echo $x; ?>");
    EXPECT_EQ(renderLine(p.parser, p.source, 0),
              "{tag}<script>{keyword}var{script} {id}a{symbol};{tag}</script>{tag}<?php{php} {keyword}echo{php} {variable}$x{symbol};{php} {tag}?>");
    const TTokenLine &tl = p.parser.GetParsedLine(0);
    // "var" inside the script region keeps the keyword colour over the region background
    const TLMDEditAttributes var = tl.RuntimeAttributes(tl.item(1));
    EXPECT_EQ(var.AttributesSet & TLMDEditAttributes::SetBackground, TLMDEditAttributes::SetBackground);
    EXPECT_EQ(var.BackgroundColor, 0xFFF0F0u); // #F0F0FF as 0x00BBGGRR
    EXPECT_EQ(var.TextColor, 0x800000u);       // Navy
    EXPECT_EQ(var.FontStyle, TLMDEditAttributes::Bold);
}

TEST(Tokenizer, BlocksSpanLinesAndCloseInnerContexts)
{
    Parsed p("HTML", "<!-- a\nb -->\n<script>\n/* x\n</script>y");
    EXPECT_EQ(render(p.parser, p.source),
              "{comment}<!-- a\n{comment}b -->\n{tag}<script>\n{comment}/* x\n{tag}</script>{text}y");
}

// Each opening binds its own word: a label bound before never ends a
// heredoc opened with another, nor keeps one from ending with its own.
TEST(Tokenizer, HeredocEndRefersToTheStartWord)
{
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"<?php $a = <<<EOT\nEND $b\n  EOT;\n?>",
         "{tag}<?php{php} {variable}$a{php} {symbol}={php} {string}<<<EOT\n"
         "{string}END {variable}$b\n"
         "{string}  EOT{symbol};\n"
         "{tag}?>"},
        {"<?php $a = <<<EOT\n  EOT;\n$b = <<<END\n  EOT\n  END;\n$c = <<<EOT\n  END\n  EOT;\n?>",
         "{tag}<?php{php} {variable}$a{php} {symbol}={php} {string}<<<EOT\n"
         "{string}  EOT{symbol};\n"
         "{variable}$b{php} {symbol}={php} {string}<<<END\n"
         "{string}  EOT\n"
         "{string}  END{symbol};\n"
         "{variable}$c{php} {symbol}={php} {string}<<<EOT\n"
         "{string}  END\n"
         "{string}  EOT{symbol};\n"
         "{tag}?>"},
    };
    for (const auto &c : cases) {
        Parsed p("HTML", c.text);
        EXPECT_EQ(render(p.parser, p.source), c.expected) << c.text;
    }
}

TEST(Tokenizer, TextPastTheLimitIsOneDefaultToken)
{
    std::string line = "var a = 1; " + std::string(300, 'x') + " var";
    Parsed p("JavaScript", line);
    p.parser.SetMaxLineLengthToParse(11);
    EXPECT_EQ(renderLine(p.parser, p.source, 0),
              "{keyword}var{default} {id}a{default} {symbol}={default} {number}1{symbol};{default} " + std::string(300, 'x') + " var");
}

TEST(Tokenizer, SameKindWithOtherAttributesDoesNotMerge)
{
    // "x" is text in the page and "<" an attribute-less default in a tag:
    // equal tokens with different colours stay apart. Custom tables are
    // kept by the line: equal ones (merged tables are fresh copies) merge.
    TLMDEditAttributes plain, red, tabled, sameTable, otherTable;
    red.TextColor = 0xFF;
    red.AttributesSet = TLMDEditAttributes::SetText;
    tabled.CustomAttributes = std::make_shared<const CustomAttributeTable>(CustomAttributeTable{{"k", "1"}});
    sameTable.CustomAttributes = std::make_shared<const CustomAttributeTable>(CustomAttributeTable{{"k", "1"}});
    otherTable.CustomAttributes = std::make_shared<const CustomAttributeTable>(CustomAttributeTable{{"k", "2"}});
    struct Case {
        const char *name;
        std::vector<const TLMDEditAttributes *> added; // two units each, token 3
        std::vector<int> counts;                      // of the items left
    };
    const Case cases[] = {
        {"colours differ", {&plain, &red, &red}, {2, 4}},
        {"equal tables", {&tabled, &sameTable}, {4}},
        {"table and none", {&tabled, &plain, &tabled}, {2, 2, 2}},
        {"other table", {&tabled, &otherTable, &sameTable}, {2, 2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTokenLine tl;
        int at = 0;
        for (const TLMDEditAttributes *a : c.added) {
            tl.AddPlain(3, *a, at, 2);
            at += 2;
        }
        ASSERT_EQ(tl.TokenCount(), static_cast<int>(c.counts.size()));
        at = 0;
        for (int i = 0; i < tl.TokenCount(); ++i) {
            EXPECT_EQ(tl.item(i).Count, c.counts[static_cast<size_t>(i)]);
            // each item is drawn with what was added at its start
            EXPECT_EQ(tl.RuntimeAttributes(tl.item(i)), *c.added[static_cast<size_t>(at / 2)]);
            at += tl.item(i).Count;
        }
    }
    TTokenLine tl;
    tl.AddPlain(3, plain, 0, 2);
    tl.AddPlain(3, red, 2, 4);
    EXPECT_EQ(tl.GetTokenIdx(3), 1);
    std::vector<TTokenLineItem> out;
    EXPECT_THROW(tl.GetTokens(2, 1, out), ELMDEditParserError);
    TTokenLine empty;
    EXPECT_THROW(empty.GetTokenIdx(0), ELMDEditParserError);
}

TEST(Tokenizer, ALineMovedFromTakesTokensAgainAndForeignItemsGetNoTable)
{
    TLMDEditAttributes tabled;
    tabled.CustomAttributes = std::make_shared<const CustomAttributeTable>(CustomAttributeTable{{"k", "1"}});
    TTokenLine first;
    first.AddPlain(3, tabled, 0, 2);
    const TTokenLineItem item = first.item(0);

    // the tokens go with the move; the line left behind is empty and usable
    TTokenLine second(std::move(first));
    EXPECT_EQ(second.TokenCount(), 1);
    EXPECT_EQ(second.RuntimeAttributes(second.item(0)), tabled);
    EXPECT_EQ(first.TokenCount(), 0); // NOLINT(bugprone-use-after-move)
    first.AddPlain(4, TLMDEditAttributes{}, 0, 5);
    ASSERT_EQ(first.TokenCount(), 1);
    EXPECT_EQ(first.item(0).Count, 5);
    TTokenLine third;
    third = std::move(second);
    EXPECT_EQ(second.TokenCount(), 0); // NOLINT(bugprone-use-after-move)
    second.AddPlain(5, TLMDEditAttributes{}, 0, 1);
    EXPECT_EQ(second.TokenCount(), 1);

    // an item naming a table its line does not hold is drawn without one
    third.Clear();
    EXPECT_EQ(third.RuntimeAttributes(item).CustomAttributes, nullptr);
}

TEST(Tokenizer, LineIndexOutsideTheDocumentIsAnError)
{
    Parsed p("JavaScript", "a\nb");
    EXPECT_THROW(p.parser.GetParsedLine(2), ELMDEditParserError);
    try {
        p.parser.GetParsedLine(-1);
        FAIL();
    } catch (const ELMDEditParserError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid line index: -1. Valid range: [0, 1]"));
    }
    EXPECT_FALSE(p.parser.IsFoldStart(-1));
    EXPECT_EQ(p.parser.GetFoldEnd(-1), -1);
}

TEST(Tokenizer, NothingLoadedGivesTheNoSchemeAnswers)
{
    TParserImpl parser;
    U16TextSource src(u"abc\ndef");
    parser.SetDocument(&src);
    EXPECT_EQ(parser.GetParsedLine(1).TokenCount(), 0);
    int calls = 0;
    parser.MarkTokens(1, [&](int start, int count, int id, const TLMDEditAttributes &a) {
        ++calls;
        EXPECT_EQ(start, 4);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(a.BackgroundColor, 0xFF000001u);
        EXPECT_EQ(a.TextColor, 0xFF000009u);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(parser.GetAllTokenIDs(QStringLiteral("comment")).empty());
}

// Rules that backtrack without end meet the match limit: the limit counts as
// no match and the line is tokenized as if the rule had not matched, in
// bounded time.
TEST(Tokenizer, RunawayRulesStopAtTheMatchLimit)
{
    const QByteArray syntax = R"(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">
    <Regex token0="comment"><![CDATA[ (?:a+)+b ]]></Regex>
    <Regex regex="[a-z]" token0="id"/>
  </Scheme>
</SchemeList>)";
    struct Case {
        std::string text, expected;
    } cases[] = {
        {std::string(40, 'a') + "cb", "{id}" + std::string(40, 'a') + "cb"},
        {std::string(40, 'a') + "b", "{comment}" + std::string(40, 'a') + "b"},
    };
    for (const Case &c : cases) {
        TParserImpl parser;
        QFile color(QString::fromStdString((schemeFixtures() / "color" / "default.xml").string()));
        ASSERT_TRUE(color.open(QIODevice::ReadOnly));
        const QByteArray colorText = color.readAll();
        parser.SetSchemeLoaders([&](const QString &) { return syntax; }, [&](const QString &) { return colorText; });
        parser.LoadSchemeDoc(QStringLiteral("Runaway"), QStringLiteral("default"));
        U16TextSource source(u16(c.text));
        parser.SetDocument(&source);
        parser.SetMaxLineLengthToParse(2000);
        EXPECT_EQ(renderLine(parser, source, 0), c.expected) << c.text;
    }
}

// Two rules whose empty matches take turns at one place each pass the guard
// against the same rule matching empty again there: the scan moves on after
// a bounded number of turns, whether the matches emit a token or open a
// context that their end closes at once.
TEST(Tokenizer, EmptyMatchesTakingTurnsAtOnePlaceMoveOn)
{
    const std::string head = R"x(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">)x";
    const std::string tail = R"x(
    <Regex regex="x" token0="id"/>
    <Regex regex="y" token0="string"/>
  </Scheme>
  <Scheme name="Inner" defaultToken="comment"/>
</SchemeList>)x";
    struct Case {
        const char *rules, *expected;
    } cases[] = {
        {R"x(
    <Regex regex="(?=x)" token0="comment"/>
    <Regex regex="(?=x)" token0="string"/>)x",
         "{string}y{default}x{string}y{default}xx\n{default}x{string}y"},
        {R"x(
    <RegexBlock start="(?=x)" end="(?=x)" innerScheme="Inner"/>
    <RegexBlock start="(?=x)" end="(?=x)" innerScheme="Inner"/>)x",
         "{string}y{id}x{string}y{id}xx\n{id}x{string}y"},
        {R"x(
    <RegexBlock start="(?=x)" end="(?=x)" innerScheme="Inner" start_token0="string"/>
    <RegexBlock start="(?=x)" end="(?=x)" innerScheme="Inner" start_token0="string"/>)x",
         "{string}y{id}x{string}y{id}xx\n{id}x{string}y"},
    };
    for (const Case &c : cases) {
        const QByteArray syntax = QByteArray::fromStdString(head + c.rules + tail);
        EXPECT_EQ(renderInline(syntax, QStringLiteral("Turns"), "yxyxx\nxy"), c.expected) << c.rules;
    }
}

// Rules are passed over at a place by what cannot hold there: the unit after
// the first, the unit before, a unit every match needs further on the line.
// None of these may lose a match, on a line where the needed unit stands
// only further on, nor carry over to the next line of the same length.
TEST(Tokenizer, RulesRuledOutByTheirNeighboursKeepEveryMatch)
{
    const QByteArray syntax = R"(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">
    <Regex token0="comment"><![CDATA[ x[a-z]*?; ]]></Regex>
    <Regex token0="id"><![CDATA[ (?<=\.)[a-z]+ ]]></Regex>
    <Regex token0="number"><![CDATA[ (?<![a-z])[0-9]+ ]]></Regex>
    <Regex token0="symbol"><![CDATA[ [=] ]]></Regex>
    <Regex token0="tag"><![CDATA[ <! ]]></Regex>
    <Regex token0="string"><![CDATA[ <[a-z] ]]></Regex>
  </Scheme>
</SchemeList>)";
    EXPECT_EQ(renderInline(syntax, QStringLiteral("Near"), "xa, xb xc,\n    xa; xc\nxa; xb xc;\n7.ab a.1 b2 =<!<a<\nxb xa;"),
              "{default}xa, xb xc,\n"
              "{default}    {comment}xa;{default} xc\n"
              "{comment}xa;{default} xb {comment}xc;\n"
              "{number}7{default}.{id}ab{default} a.{number}1{default} b2 {symbol}={tag}<!{string}<a{default}<\n"
              "{default}xb {comment}xa;");
}

// A rule that looks ahead for a unit on the rest of the line ("a nested rule
// reaches its brace") is passed over where the line lacks it, so lines of
// thousands of units no rule takes are read once, not once from every place;
// where the unit stands further on, every match is kept.
TEST(Tokenizer, ALookaheadForAMissingUnitIsNotReadFromEveryPlace)
{
    const QByteArray syntax = R"(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">
    <Regex token0="keyword"><![CDATA[ [^;{}\s][^;{}]*(?=\{) ]]></Regex>
    <Regex token0="symbol"><![CDATA[ [{};] ]]></Regex>
  </Scheme>
</SchemeList>)";
    TParserImpl parser;
    loadInline(parser, syntax, QStringLiteral("Ahead"));
    const std::string parens(4000, ')');
    std::string text = "a b {\n)) ;)) {\n";
    for (int i = 0; i < 200; ++i)
        text += parens + "\n";
    text += ")) {";
    U16TextSource source(u16(text));
    parser.SetDocument(&source);
    parser.SetMaxLineLengthToParse(2000);
    EXPECT_EQ(renderLine(parser, source, 0), "{keyword}a b {symbol}{");
    EXPECT_EQ(renderLine(parser, source, 1), "{default})) {symbol};{keyword})) {symbol}{");
    for (int line = 2; line < 202; ++line)
        ASSERT_EQ(renderLine(parser, source, line), "{default}" + parens.substr(0, 4000)) << line;
    EXPECT_EQ(renderLine(parser, source, 202), "{keyword})) {symbol}{");
}

// A rule that looks ahead for two units in a row ("/>" closing a tag that
// closes itself) is passed over where the rest of the line lacks them: the
// pair standing before the place only, on another line, split by a line
// break, or at the line's very end must give the same tokens as matching.
TEST(Tokenizer, ALookaheadForTwoUnitsInARowKeepsEveryMatch)
{
    const QByteArray syntax = R"(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">
    <Regex token0="tag"><![CDATA[ (<)([A-Za-z][-\w:.]*)(?=[^<>]*/>) ]]></Regex>
    <Regex token0="symbol"><![CDATA[ [<>/] ]]></Regex>
  </Scheme>
</SchemeList>)";
    EXPECT_EQ(renderInline(syntax, QStringLiteral("Pair"), "<a/> <b> <c x/>\n<d x\n/> <e/\n<f><g x=\"/\" /><h/>"),
              "{tag}<a{symbol}/>{default} {symbol}<{default}b{symbol}>{default} {tag}<c{default} x{symbol}/>\n"
              "{symbol}<{default}d x\n"
              "{symbol}/>{default} {symbol}<{default}e{symbol}/\n"
              "{symbol}<{default}f{symbol}>{tag}<g{default} x=\"{symbol}/{default}\" {symbol}/>{tag}<h{symbol}/>");
}

// The same rule passed over by the unit and the two units every match holds
// and, written so that nothing is known ahead ("|$^" adds an alternative
// that never matches), tried at every place: lines of every length, with
// the units it looks for anywhere along them, give the same tokens.
TEST(Tokenizer, RulesPassedOverByUnitsAheadTokenizeAsRulesTriedEverywhere)
{
    auto scheme = [](const char *orNothing) {
        const QByteArray head = R"x(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">
    <Regex token0="tag"><![CDATA[ (<)([A-Za-z][-\w:.]*)(?=[^<>]*/>)x";
        return head + orNothing + R"x() ]]></Regex>
    <Regex token0="keyword"><![CDATA[ [a-z]+(?=[^;]*;)x" + QByteArray(orNothing) + R"x() ]]></Regex>
    <Regex token0="symbol"><![CDATA[ [<>/;] ]]></Regex>
  </Scheme>
</SchemeList>)x";
    };
    const std::string text = randomLines(11, {"<a", "x", " ", "/", ">", "/>", ";", "<", "ab"}, 24);
    const std::string known = renderInline(scheme(""), QStringLiteral("Known"), text);
    EXPECT_NE(known.find("{tag}"), std::string::npos);
    EXPECT_NE(known.find("{keyword}"), std::string::npos);
    EXPECT_EQ(known, renderInline(scheme("|$^"), QStringLiteral("Unknown"), text));
}

// Blocks left open by the thousand, one a line: the outer 256 contexts are
// entered and those inside them are not (their lines take the tokens of the
// 256th), and the file parses in proportion to its length (it took seconds
// for a few hundred kilobytes).
TEST(Tokenizer, ContextsLeftOpenByTheThousandStopAtTheOuter256)
{
    for (const char *syntax : {"CSS", "JavaScript"}) {
        std::string text;
        for (int i = 0; i < 30000; ++i)
            text += std::string(syntax) == "CSS" ? "a { b: c;\n" : "if (a) { b(c);\n";
        Parsed p(syntax, text);
        useShippedSchemes(p.parser);
        p.parser.LoadSchemeDoc(QString::fromLatin1(syntax), QStringLiteral("default"));
        const int last = p.source.lineCount() - 1;
        const std::string inner = renderLine(p.parser, p.source, 1);
        EXPECT_EQ(renderLine(p.parser, p.source, 200), inner) << syntax;
        EXPECT_EQ(renderLine(p.parser, p.source, last - 1), renderLine(p.parser, p.source, 300)) << syntax;
    }
}

// The rules of one first unit are tried in their order, passed over by the
// unit after it: chains read through masks of one bit a rule and longer
// ones (tried rule after rule) must give the same tokens, a rule whose
// match can take no unit after the first (at the end of a line) included.
TEST(Tokenizer, LongAndShortChainsOfOneFirstUnitTokenizeAlike)
{
    const std::string text = "ab abc ac a; a\nab\nxa a9 a99z\n;a";
    const std::string expected = "{keyword}ab{default} {number}abc{default} {number}ac{default} {symbol}a{default}; "
                                 "{symbol}a\n{keyword}ab\n{default}x{symbol}a{default} {symbol}a{default}9 "
                                 "{tag}a99z\n{default};{symbol}a";
    for (int fillers : {0, 1, 11, 12, 13, 60, 61, 62, 63, 64, 65, 100}) {
        QByteArray syntax = R"(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">
    <Regex priority="9" token0="keyword"><![CDATA[ ab\b ]]></Regex>
    <Regex priority="8" token0="number"><![CDATA[ a[bc]+ ]]></Regex>
)";
        // rules that begin as the others do and never match here
        for (int k = 0; k < fillers; ++k)
            syntax += QStringLiteral("    <Regex priority=\"5\" token0=\"tag\"><![CDATA[ a%1z ]]></Regex>\n")
                          .arg(k % 10 == 9 ? k + 1000 : k, 2, 10, QLatin1Char('0'))
                          .toUtf8();
        syntax += R"(    <Regex priority="4" token0="tag"><![CDATA[ a99z ]]></Regex>
    <Regex priority="1" token0="symbol">a</Regex>
  </Scheme>
</SchemeList>)";
        EXPECT_EQ(renderInline(syntax, QStringLiteral("Chains"), text), expected) << fillers;
    }
}

// Runs of characters at which no rule starts and no end matches are passed
// over many at a time where the characters that stop them are few: the
// same text under the same rules with more stops (rules that never match)
// gives the same tokens, in and out of a context, with stops from 128 to
// 255 and from 256 up, runs of every length and the line's end anywhere.
TEST(Tokenizer, LongRunsPassedOverAtFewStopsTokenizeAsEverywhere)
{
    auto scheme = [](const char *more) {
        const QByteArray rules = R"x(
    <Regex token0="tag"><![CDATA[ <[a-z]+ ]]></Regex>
    <Regex token0="symbol"><![CDATA[ & ]]></Regex>
    <Regex token0="keyword"><![CDATA[ \x{e9}+ ]]></Regex>
    <Regex token0="number"><![CDATA[ [\x{3b1}-\x{3c9}]+ ]]></Regex>)x";
        return R"x(<?xml version="1.0" encoding="UTF-8"?>
<SchemeList root="Main">
  <Scheme name="Main">)x" + rules + more + R"x(
    <RegexBlock start="\[" start_token0="string" end="\]" end_token0="string" innerScheme="Inner"/>
  </Scheme>
  <Scheme name="Inner" defaultToken="comment">)x" + rules + more + R"x(
  </Scheme>
</SchemeList>)x";
    };
    const char *never = R"x(
    <Regex token0="id"><![CDATA[ q\x{1} ]]></Regex>
    <Regex token0="id"><![CDATA[ x\x{1} ]]></Regex>
    <Regex token0="id"><![CDATA[ z\x{1} ]]></Regex>)x";
    const std::string text = randomLines(5,
                                         {"ab", "c", " ", "qxz", "<ab", "<", "&", "\u00e9", "\u03b1\u03b2", "\u4e2d",
                                          "[", "]", "\u00e8", "0123456789", "abcdefghijklmnopqrstuvw"},
                                         16);
    const std::string few = renderInline(scheme(""), QStringLiteral("Few"), text);
    for (const char *token : {"{tag}", "{symbol}", "{keyword}", "{number}", "{string}", "{comment}"})
        EXPECT_NE(few.find(token), std::string::npos) << token;
    EXPECT_EQ(few, renderInline(scheme(never), QStringLiteral("Many"), text));
}
