// Syntax blocks and fold regions: minimum lines, nesting, parents, partial
// matches across lines, the tail limit, and what an invalidation keeps.
#include "scheme_test_util.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

struct Doc {
    TParserImpl parser;
    U16TextSource source;
    explicit Doc(const char *text, const char *syntax = "JavaScript")
    {
        useFixtureSchemes(parser);
        parser.LoadSchemeDoc(QString::fromLatin1(syntax), QStringLiteral("default"));
        source.setText(u16(text));
        parser.SetDocument(&source);
    }
    std::string all()
    {
        for (int l = 0; l < source.lineCount(); ++l)
            parser.GetParsedLine(l);
        return folds(parser);
    }
};

} // namespace

TEST(Folding, RegionsNeedTwoLinesAndNest)
{
    struct Case {
        const char *text;
        const char *folds;
    } cases[] = {
        {"{\n}", ""},                        // one line apart: no region
        {"{\n\n}", "0-2"},                   // two lines apart
        {"a {\nb {\n\n}\n}", "0-4 1-3"},     // nested
        {"{ }\n{\n\n}\n", "1-3"},            // opened and closed on one line
        {"{\n\n\n", "0-open"},               // still open at the end
        {"<div>\n<ul>\n<li>\n</ul>\n</div>", "0-4 1-3"},
    };
    for (const Case &c : cases) {
        Doc d(c.text, strncmp(c.text, "<", 1) == 0 ? "HTML" : "JavaScript");
        EXPECT_EQ(d.all(), c.folds) << c.text;
    }
}

TEST(Folding, FoldQuestions)
{
    // regions 5-20, 8-12 and 14-16
    std::string text;
    for (int l = 0; l < 22; ++l) {
        if (l == 5 || l == 8 || l == 14)
            text += "{";
        if (l == 12 || l == 16 || l == 20)
            text += "}";
        text += "\n";
    }
    Doc d(text.c_str());
    EXPECT_EQ(d.all(), "5-20 8-12 14-16");
    EXPECT_TRUE(d.parser.IsFoldStart(8));
    EXPECT_FALSE(d.parser.IsFoldStart(9));
    EXPECT_TRUE(d.parser.IsFoldEnd(12));
    EXPECT_EQ(d.parser.GetFoldStart(12), 8);
    EXPECT_EQ(d.parser.GetFoldStart(11), -1);
    EXPECT_EQ(d.parser.GetFoldEnd(5), 20);
    EXPECT_EQ(d.parser.GetParentLine(10), 8);
    EXPECT_EQ(d.parser.GetParentLine(8), 5);
    EXPECT_EQ(d.parser.GetParentLine(2), -1);
    EXPECT_EQ(d.parser.FoldDepth(10), 2);
    EXPECT_EQ(d.parser.FoldDepth(5), 0);
}

TEST(Folding, OpenRegionAtTheEndEndsOnTheLastLine)
{
    std::string text = "{\n";
    for (int i = 0; i < 500; ++i)
        text += "x\n";
    Doc d(text.c_str());
    // asking only the first line, the fold end parses on to the end
    EXPECT_EQ(d.parser.GetFoldEnd(0), d.source.lineCount() - 1);
}

TEST(Folding, EditAfterARegionKeepsItAndEditInsideReopensIt)
{
    std::string text;
    for (int l = 0; l < 300; ++l)
        text += (l == 10 ? "{\n" : l == 20 ? "}\n" : l == 200 ? "{\n" : l == 260 ? "}\n" : "x\n");
    Doc d(text.c_str());
    EXPECT_EQ(d.all(), "10-20 200-260");
    int line = d.source.insert(d.source.lineStart(250), u"}");
    d.parser.InvalidateFrom(line);
    // lines before the last saved stack keep their regions; the rest is redone
    EXPECT_LT(d.parser.LastValidLine(), 250);
    EXPECT_EQ(folds(d.parser).substr(0, 5), "10-20");
    EXPECT_EQ(d.all(), "10-20 200-250");
}
