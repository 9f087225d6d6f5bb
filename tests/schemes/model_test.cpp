// The compiled model: token references, content codes, keyword case,
// inheritance across documents, value formats.
#include "scheme_test_util.h"
#include "schemes/ParserErrors.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

// Loads colour document "c" and syntax document "S" from texts in memory.
struct Mem {
    TParserImpl p;
    QMap<QString, QByteArray> docs;
    Mem()
    {
        p.SetSchemeLoaders(
            [this](const QString &n) {
                if (!docs.contains(n))
                    throw ELMDEditDocumentError(QStringLiteral("Can't find syntax scheme by name: ") + n);
                return docs[n];
            },
            [this](const QString &n) { return docs.value(QStringLiteral("color:") + n); });
        docs[QStringLiteral("color:c")] =
            "<Attributes><Token name='default'/><Token name='Comment' textColor='#FFF' fontStyle='Bold, italic'/>"
            "<Token name='keyword' textColor='navy'/><Token name='x' backgroundColor=' Navy '/></Attributes>";
    }
};

// Start and end lines of the fold regions of the text the parser holds.
std::vector<std::pair<int, int>> foldRegions(TParserImpl &p, int lines)
{
    std::vector<std::pair<int, int>> got;
    for (int l = 0; l < lines; ++l)
        if (p.IsFoldStart(l))
            got.emplace_back(l, p.GetFoldEnd(l));
    return got;
}

// A text and the fold regions it gives (start line, end line).
struct FoldCase {
    const char16_t *text;
    std::vector<std::pair<int, int>> folds;
};

void expectFolds(TParserImpl &p, std::initializer_list<FoldCase> cases)
{
    for (const FoldCase &c : cases) {
        U16TextSource src(c.text);
        p.SetDocument(&src);
        SCOPED_TRACE(folds(p));
        EXPECT_EQ(foldRegions(p, src.lineCount()), c.folds) << QString::fromUtf16(c.text).toStdString();
    }
}

} // namespace

TEST(SchemeModel, TokenReferencesAndAliases)
{
    Mem m;
    m.docs[QStringLiteral("CSS")] = "<SchemeList root='Main'><TokenAlias name='note' baseToken='comment'/>"
                                    "<Scheme name='Main' defaultToken='X'><Regex regex='a' token0='Y'/>"
                                    "<Regex regex='b' token0='CSS.note'/><Regex regex='c' token0='note'/></Scheme></SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("CSS"), QStringLiteral("c"));
    // "X" matches colour token "x" regardless of case; "Y" becomes CSS.Y
    EXPECT_EQ(m.p.GetAllTokenIDs(QStringLiteral("Y")).size(), 1u);
    EXPECT_EQ(m.p.TokenName(m.p.GetAllTokenIDs(QStringLiteral("Y"))[0]), QStringLiteral("CSS.Y"));
    EXPECT_EQ(m.p.GetAllTokenIDs(QStringLiteral("note")).size(), 1u);
    // case matters for GetAllTokenIDs
    EXPECT_EQ(m.p.GetAllTokenIDs(QStringLiteral("comment")).size(), 0u);
    EXPECT_EQ(m.p.GetAllTokenIDs(QStringLiteral("Comment")).size(), 1u);
    U16TextSource src(u"abc");
    m.p.SetDocument(&src);
    const TTokenLine &tl = m.p.GetParsedLine(0);
    ASSERT_EQ(tl.TokenCount(), 2); // b and c are the same alias token
    const TLMDEditAttributes note = tl.RuntimeAttributes(tl.item(1));
    EXPECT_EQ(note.TextColor, 0xFF0F00u); // "#FFF" is red 00, green 0F, blue FF
    EXPECT_EQ(note.FontStyle, TLMDEditAttributes::Bold | TLMDEditAttributes::Italic);
    EXPECT_EQ(note.BackgroundColor, 0x800000u); // from the scheme's default token "x"
}

TEST(SchemeModel, InheritanceAcrossDocumentsAndPriorities)
{
    Mem m;
    m.docs[QStringLiteral("HTML")] = "<SchemeList root='Tags'><Scheme name='Tags' inherit='CSS.Base'>"
                                     "<Regex regex='&lt;' token0='keyword' priority='5'/>"
                                     "<Regex regex='&lt;&lt;' token0='comment' priority='9'/></Scheme></SchemeList>";
    m.docs[QStringLiteral("CSS")] = "<SchemeList root='Base'><Scheme name='Base'>"
                                    "<Regex regex='&lt;&lt;&lt;' token0='x' priority='5'/></Scheme></SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("c"));
    U16TextSource src(u"<<<");
    m.p.SetDocument(&src);
    // priority 9 first, then own rules before the parent's at equal priority
    const TTokenLine &tl = m.p.GetParsedLine(0);
    ASSERT_EQ(tl.TokenCount(), 2);
    EXPECT_EQ(m.p.TokenName(tl.item(0).Token), QStringLiteral("Comment"));
    EXPECT_EQ(tl.item(0).Count, 2);
    EXPECT_EQ(m.p.TokenName(tl.item(1).Token), QStringLiteral("keyword"));
}

TEST(SchemeModel, KeywordsAndContentCodesFollowTheirCaseSettings)
{
    Mem m;
    const char *main = "<Scheme name='Main' keywordsIgnoreCase='TRUE '><KeywordRegex regex='\\w+'/><Keywords>begin end</Keywords>"
                       "<SyntaxBlock start='kw:begin' end='kw:end' capture='1'/></Scheme>";
    m.docs[QStringLiteral("P")] = QByteArray("<SchemeList root='Main'>") + main + "</SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("P"), QStringLiteral("c"));
    U16TextSource src(u"BEGIN\nx\nEnd");
    m.p.SetDocument(&src);
    EXPECT_EQ(m.p.TokenName(m.p.GetParsedLine(0).item(0).Token), QStringLiteral("keyword"));
    EXPECT_EQ(m.p.TokenName(m.p.GetParsedLine(1).item(0).Token), QStringLiteral("P.id"));
    EXPECT_EQ(m.p.GetFoldEnd(0), 2) << folds(m.p);
    // a later "kw:Begin" gets a code of its own, and the case-blind word takes
    // it over: "BEGIN" no longer opens the first scheme's block
    m.docs[QStringLiteral("P")] = QByteArray("<SchemeList root='Main'>") + main
        + "<Scheme name='Strict'><SyntaxBlock start='kw:Begin' end='kw:end'/></Scheme></SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("P"), QStringLiteral("c"));
    m.p.SetDocument(&src);
    EXPECT_EQ(m.p.GetFoldEnd(0), -1);
    // a repeated KeywordRegex element: only the first counts
    m.docs[QStringLiteral("Q")] = "<SchemeList root='Main'><Scheme name='Main'><Keyword>if</Keyword>"
                                  "<KeywordRegex regex='i'/><KeywordRegex regex='\\w+'/></Scheme></SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("Q"), QStringLiteral("c"));
    U16TextSource q(u"if");
    m.p.SetDocument(&q);
    EXPECT_EQ(m.p.GetParsedLine(0).TokenCount(), 2);
}

TEST(SchemeModel, ContentCodesOfRepeatedTextsStayTheirOwn)
{
    // Texts met again and again, in either case, texts of the same units
    // but another length, and texts longer than most: each gives its own
    // word's code every time.
    Mem m;
    m.docs[QStringLiteral("P")] =
        "<SchemeList root='Main'><Scheme name='Main' keywordsIgnoreCase='TRUE'><KeywordRegex regex='\\w+'/>"
        "<Keywords>begin end beginning_of_a_section end_of_a_section</Keywords>"
        "<SyntaxBlock start='kw:begin' end='kw:end' capture='1'/>"
        "<SyntaxBlock start='kw:beginning_of_a_section' end='kw:end_of_a_section' capture='1'/></Scheme></SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("P"), QStringLiteral("c"));
    expectFolds(m.p, {
        {u"begin\nx\nend\nBEGIN\nx\nEnd\nbegin\nx\nEND", {{0, 2}, {3, 5}, {6, 8}}},
        {u"beginning_of_a_section\nx\nEND_OF_A_SECTION\nBeginning_Of_A_Section\nx\nend_of_a_section",
         {{0, 2}, {3, 5}}},
        // "beginn" and "begi" are other words than "begin", however often met
        {u"begin\nbeginn\nbegi\nx\nend\nbeginn\nx\nend", {{0, 4}}},
        {u"beginning_of_a_section\nbegin\nx\nend\nx\nend_of_a_section", {{0, 5}, {1, 3}}},
    });
}

TEST(SchemeModel, ContentCodesOfOneUnitFollowTheirCaseSettings)
{
    // Symbols and one-letter words: units below 128 in either case setting,
    // a unit past them, and units that are no word's.
    struct Case {
        bool ignoreCase;
        const char16_t *text;
        std::vector<std::pair<int, int>> folds; // start line, end line
    };
    const Case cases[] = {
        {false, u"b\nx\ne", {{0, 2}}},
        {false, u"B\nx\ne", {}},
        {true, u"B\nx\nE", {{0, 2}}},
        {true, u"{\nb\nx\ne\n}", {{0, 4}, {1, 3}}},
        {false, u"\u00ab\nx\n\u00bb", {{0, 2}}},
        {false, u"c\n}\n{\nx\n\u00bb\n}", {{2, 5}}},
    };
    for (const Case &c : cases) {
        Mem m;
        m.docs[QStringLiteral("P")] =
            QByteArray("<SchemeList root='Main'><Scheme name='Main' keywordsIgnoreCase='")
            + (c.ignoreCase ? "TRUE" : "FALSE")
            + "'><KeywordRegex regex='\\w+'/><Keywords>b e</Keywords>"
              "<Regex regex='[{}\u00ab\u00bb]' token0='symbol'/>"
              "<SyntaxBlock start='kw:b' end='kw:e' capture='1'/>"
              "<SyntaxBlock start='{sym:{}' end='sym:}' capture='1'/>"
              "<SyntaxBlock start='sym:\u00ab' end='sym:\u00bb' capture='1'/></Scheme></SchemeList>";
        m.p.LoadSchemeDoc(QStringLiteral("P"), QStringLiteral("c"));
        U16TextSource src(c.text);
        m.p.SetDocument(&src);
        SCOPED_TRACE(folds(m.p));
        EXPECT_EQ(foldRegions(m.p, src.lineCount()), c.folds) << c.ignoreCase;
    }
}

TEST(SchemeModel, BlockStartsAndEndsOfSeveralCodesMaySpanLines)
{
    // A region runs from the line its start begins on to the line its end
    // ends on; a code in between breaks a start or an end under way.
    Mem m;
    m.docs[QStringLiteral("P")] =
        "<SchemeList root='Main'><Scheme name='Main'><KeywordRegex regex='\\w+'/><Keywords>begin block end</Keywords>"
        "<SyntaxBlock start='kw:begin kw:block' end='kw:end kw:block' capture='1'/></Scheme></SchemeList>";
    m.p.LoadSchemeDoc(QStringLiteral("P"), QStringLiteral("c"));
    expectFolds(m.p, {
        {u"begin block\nx\nend block", {{0, 2}}},
        {u"x\nbegin\nblock\nx\nend block", {{1, 4}}},
        {u"begin block\nx\nend\nblock", {{0, 3}}},
        {u"begin block\nx\nend\nx\nend block\nx", {{0, 4}}},
        {u"begin\nx\nblock\nx\nend block", {}},
        {u"begin block\nbegin\nblock\nx\nend\nblock\nx\nend block", {{0, 7}, {1, 5}}},
    });
}

TEST(SchemeModel, NumberedInheritStopsAtTheFirstGap)
{
    Mem m;
    m.docs[QStringLiteral("D")] = "<SchemeList root='Main'><Scheme name='Main' inherit1='A' inherit3='Missing'/>"
                                  "<Scheme name='A'><Regex regex='a' token0='comment'/></Scheme></SchemeList>";
    EXPECT_NO_THROW(m.p.LoadSchemeDoc(QStringLiteral("D"), QStringLiteral("c")));
}
