// Syntax blocks and fold regions: minimum lines, nesting, parents, partial
// matches across lines, the tail limit, what an invalidation keeps, and
// fold depths of a line range against the per-line answers.
#include "scheme_test_util.h"
#include "LineIndex.h"
#include "ParserTree.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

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

TEST(Folding, BlocksLeftOpenByTheThousandFoldTheOuterOnesOnly)
{
    // Each line opens a block that never closes, in a curly-brace language
    // and in HTML: the first 256 are followed and fold, those inside them do
    // not, and the whole file parses in proportion to its length (it took
    // minutes and gigabytes).
    for (const char *syntax : {"JavaScript", "HTML"}) {
        const std::string open = std::string(syntax) == "HTML" ? "<div>\n" : "{\n";
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += open;
        Doc d(text.c_str(), syntax);
        const int last = d.source.lineCount() - 1;
        d.parser.GetParsedLine(last);
        EXPECT_EQ(d.parser.FoldDepth(100), 100) << syntax;
        EXPECT_EQ(d.parser.FoldDepth(last / 2), 256) << syntax;
        EXPECT_TRUE(d.parser.KnownFoldStart(255)) << syntax;
        EXPECT_FALSE(d.parser.KnownFoldStart(256)) << syntax;
    }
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

namespace {

// Per-line answers the lexer used to ask for, to hold the range walk against
// (with startFlag added where a region starts).
std::vector<int> depthsOneByOne(const TParserImpl &p, int first, int last, int startFlag = 0)
{
    std::vector<int> v;
    for (int l = first; l <= last; ++l)
        v.push_back(p.FoldDepth(l) + (p.KnownFoldStart(l) ? startFlag : 0));
    return v;
}

} // namespace

TEST(Folding, DepthsOfARangeMatchLineByLineDepths)
{
    // nested regions, a region opened and closed on one line, regions left
    // open (one inside a closed one's parent, two at the end), blank lines
    std::string text;
    const char *shape[] = {"a {", "b {", "c {", "", "}", "d { }", "e {", "", "", "}", "}", "f {",
                           "g {", "", "}", "", "h {", "i {", "", "}", "", ""};
    for (int round = 0; round < 3; ++round)
        for (const char *l : shape)
            text += std::string(l) + "\n";
    text += "{\n{\nx\n{\n\n";
    Doc d(text.c_str());
    const int n = d.source.lineCount();
    // before any parse, halfway through and after the whole text
    for (int parsed : {-1, n / 2, n - 1}) {
        if (parsed >= 0)
            d.parser.GetParsedLine(parsed);
        for (int first = 0; first < n; first += 3)
            for (int last : {first, first + 1, first + 7, n - 1}) {
                if (last >= n)
                    continue;
                std::vector<int> got;
                d.parser.FoldDepths(first, last, got);
                EXPECT_EQ(got, depthsOneByOne(d.parser, first, last)) << "lines " << first << "-" << last << " parsed " << parsed;
                d.parser.FoldDepths(first, last, got, 0x2000);
                EXPECT_EQ(got, depthsOneByOne(d.parser, first, last, 0x2000)) << "lines " << first << "-" << last << " parsed " << parsed;
            }
    }
    std::vector<int> flagged;
    d.parser.FoldDepths(0, n - 1, flagged, 0x2000);
    EXPECT_GE(std::count_if(flagged.begin(), flagged.end(), [](int v) { return v & 0x2000; }), 10); // regions do start
    std::vector<int> all;
    d.parser.FoldDepths(0, n - 1, all);
    EXPECT_GE(*std::max_element(all.begin(), all.end()), 4); // the page does nest
}

TEST(Folding, TreeDepthsOfARangeMatchFindParentOnAnyTree)
{
    // Trees the parser rarely makes: children out of line order, several
    // regions on one start line, regions without an end, ends before starts.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        TParserTree t;
        std::vector<int> nodes{TParserTree::Root};
        const int count = 1 + static_cast<int>(rng() % 40);
        for (int k = 0; k < count; ++k) {
            const int parent = nodes[rng() % nodes.size()];
            const int start = static_cast<int>(rng() % 60);
            const int id = t.AddAsLast(parent, start, k);
            nodes.push_back(id);
            const unsigned how = rng() % 4;
            if (how == 0)
                continue; // left open
            const int end = how == 1 ? start - static_cast<int>(rng() % 3) : start + static_cast<int>(rng() % 30);
            t.CommitLastNode(id, end, k);
        }
        for (int first : {0, 1, 17, 42}) {
            for (int last : {first, first + 5, 70}) {
                std::vector<int> got(static_cast<size_t>(last - first + 1), -1), want;
                t.depthsOf(first, last, got.data());
                for (int l = first; l <= last; ++l)
                    want.push_back(t.depthOf(t.FindParent(l)));
                ASSERT_EQ(got, want) << "round " << round << " lines " << first << "-" << last;
            }
        }
    }
}

// Everything the tree holds goes when the invalidation reaches the first line
// parsed (a page parsed again from the top): afterwards the tree answers as a
// new one, nothing left linked from before, and the first line to fold again
// is the first line any region started or ended below.
TEST(Folding, TreeCutBackToNothingAnswersLikeANewOne)
{
    std::mt19937 rng(11);
    struct Made {
        int parent, start, end, parseLine;
    };
    auto build = [](TParserTree &t, const std::vector<Made> &made) {
        std::vector<int> ids{TParserTree::Root};
        for (const Made &m : made) {
            const int id = t.AddAsLast(ids[static_cast<size_t>(m.parent)], m.start, m.parseLine);
            ids.push_back(id);
            if (m.end != INT_MIN)
                t.CommitLastNode(id, m.end, m.parseLine);
        }
    };
    auto answers = [](TParserTree &t) {
        std::vector<int> out{t.nodeCount(), t.commitCount(), t.LastKnownLine};
        for (int l = -1; l < 95; ++l) {
            out.push_back(t.LineStartToNode(l));
            out.push_back(t.LineEndToNode(l));
            out.push_back(t.FindParent(l));
            for (int n : t.endChain(l))
                out.push_back(n);
        }
        std::vector<int> depths(95);
        t.depthsOf(0, 94, depths.data());
        out.insert(out.end(), depths.begin(), depths.end());
        return out;
    };
    for (int round = 0; round < 200; ++round) {
        // made in parse order, several regions on a line, some left open,
        // some ending before they start
        auto randomTree = [&](int firstParseLine) {
            std::vector<Made> made;
            const int count = 1 + static_cast<int>(rng() % 30);
            int parseLine = firstParseLine;
            for (int k = 0; k < count; ++k) {
                parseLine += static_cast<int>(rng() % 3);
                const int start = static_cast<int>(rng() % 60);
                const unsigned how = rng() % 4;
                const int end = how == 0 ? INT_MIN : how == 1 ? start - static_cast<int>(rng() % 3) : start + static_cast<int>(rng() % 30);
                made.push_back({static_cast<int>(rng() % (made.size() + 1)), start, end, parseLine});
            }
            return made;
        };
        const int firstParseLine = static_cast<int>(rng() % 4);
        const std::vector<Made> before = randomTree(firstParseLine), after = randomTree(0);
        TParserTree used;
        build(used, before);
        used.takeDirtyLine();
        used.KillMadeFrom(static_cast<int>(rng() % (firstParseLine + 1)));
        int firstDirty = INT_MAX;
        for (const Made &m : before)
            firstDirty = std::min({firstDirty, std::max(m.start, 0), m.end == INT_MIN ? INT_MAX : std::max(m.end + 1, 0)});
        ASSERT_EQ(used.takeDirtyLine(), firstDirty) << "round " << round;
        TParserTree fresh;
        ASSERT_EQ(answers(used), answers(fresh)) << "round " << round;
        build(used, after);
        build(fresh, after);
        ASSERT_EQ(answers(used), answers(fresh)) << "round " << round;
    }
}

// Cutting the tree back to a line in the middle of a parse leaves what a tree
// made only from the regions of the lines before it holds: the same answers
// and, node by node, the same children in the same order. Nodes get from no
// child to hundreds, so that lists of every length lose their last entries.
TEST(Folding, TreeCutInTheMiddleEqualsOneMadeFromWhatStays)
{
    struct Made {
        int parent, start, end, parseLine;
    };
    auto build = [](TParserTree &t, const std::vector<Made> &made, int before) {
        std::vector<int> ids{TParserTree::Root};
        for (const Made &m : made) {
            if (m.parseLine >= before)
                break;
            const int id = t.AddAsLast(ids[static_cast<size_t>(m.parent)], m.start, m.parseLine);
            ids.push_back(id);
            if (m.end != INT_MIN)
                t.CommitLastNode(id, m.end, m.parseLine);
        }
    };
    auto answers = [](const TParserTree &t) {
        std::vector<int> out{t.nodeCount(), t.commitCount()};
        for (int n = 0; n < t.nodeCount(); ++n) {
            const TParserNode &node = t.node(n);
            out.insert(out.end(), {-1, node.StartLine, node.EndLine, node.Parent, static_cast<int>(node.Childs.size())});
            out.insert(out.end(), node.Childs.begin(), node.Childs.end());
        }
        for (int l = -1; l < 300; ++l) {
            out.push_back(t.LineStartToNode(l));
            out.push_back(t.LineEndToNode(l));
            out.push_back(t.FindParent(l));
        }
        std::vector<int> depths(300);
        t.depthsOf(0, 299, depths.data());
        out.insert(out.end(), depths.begin(), depths.end());
        return out;
    };
    struct Shape {
        int nodes;
        int parents; // new nodes hang under one of the last this many made (0: any)
    };
    std::mt19937 rng(5);
    for (const Shape shape : {Shape{40, 0}, Shape{300, 3}, Shape{600, 1}, Shape{400, 0}}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<Made> made;
            int parseLine = 0;
            for (int k = 0; k < shape.nodes; ++k) {
                parseLine += static_cast<int>(rng() % 2);
                const int start = static_cast<int>(rng() % 250);
                const unsigned how = rng() % 4;
                const int end = how == 0 ? INT_MIN : start + static_cast<int>(rng() % 40) - 2;
                // the parent: the root (0) or one of the nodes made so far (1 on)
                const int count = static_cast<int>(made.size()) + 1;
                const int window = shape.parents > 0 ? std::min(shape.parents, count) : count;
                const int parent = rng() % 5 == 0 ? 0 : count - 1 - static_cast<int>(rng() % static_cast<unsigned>(window));
                made.push_back({parent, start, end, parseLine});
            }
            for (const int cut : {parseLine / 4, parseLine / 2, parseLine, parseLine + 1}) {
                TParserTree used, fresh;
                build(used, made, INT_MAX);
                used.KillMadeFrom(cut);
                build(fresh, made, cut);
                ASSERT_EQ(answers(used), answers(fresh)) << "nodes " << shape.nodes << " round " << round << " cut " << cut;
                // and both go on alike
                build(used, made, INT_MAX);
                build(fresh, made, INT_MAX);
                ASSERT_EQ(answers(used), answers(fresh)) << "nodes " << shape.nodes << " round " << round << " cut " << cut;
            }
        }
    }
}

// The tree's index by line against a plain map: values given and taken in
// line order (as a parse gives them and an edit takes them back), out of
// order, within one word of lines and across many, past the last line with
// a value, and after a clear.
TEST(Folding, LineIndexAnswersAsAMap)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round) {
        TLineIndex index;
        std::map<int, int> want;
        const int span = round % 3 == 0 ? 70 : round % 3 == 1 ? 700 : 20000;
        auto check = [&](const char *what) {
            for (int l = -2; l < span + 130; l += (span > 1000 ? 7 : 1)) {
                const auto it = want.find(l);
                ASSERT_EQ(index.get(l), it == want.end() ? -1 : it->second) << what << " round " << round << " line " << l;
            }
            for (const auto &[line, value] : want)
                ASSERT_EQ(index.get(line), value) << what << " round " << round << " line " << line;
            ASSERT_EQ(index.count(), want.size()) << what << " round " << round;
        };
        auto set = [&](int line, int value) {
            index.set(line, value);
            if (line < 0)
                return;
            if (value < 0)
                want.erase(line);
            else
                want[line] = value;
        };
        // in line order, now and then a line again or one left out
        for (int l = 0; l < span; l += 1 + static_cast<int>(rng() % 5))
            set(l, static_cast<int>(rng() % 1000));
        check("in order");
        // anywhere: new lines, lines again, lines taken away, lines past the end
        for (int k = 0; k < 300; ++k) {
            const int line = static_cast<int>(rng() % static_cast<unsigned>(span + 128)) - 1;
            set(line, rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 1000));
        }
        check("anywhere");
        // taken away from the last line up, as an edit near the top does
        while (want.size() > 3 && rng() % 8 != 0)
            set(std::prev(want.end())->first, -1);
        check("from the end");
        for (int l = span; l < span + 100; l += 3)
            set(l, l);
        check("again after the end");
        if (round % 2 == 0) {
            index.clear();
            want.clear();
            set(65, 1);
            set(3, 2);
            check("after a clear");
        }
    }
}

// A list whose chunks come from regions part of the way: what it holds
// stays put across chunks of both kinds, chunks it frees are taken again
// for its next ones, and the regions are whole aligned blocks of their size.
TEST(Folding, ListOnRegionsHoldsAndReusesItsChunks)
{
    struct Item {
        int a, b, c;
    };
    TChunkRegions regions;
    {
        TChunkedList<Item, 4> list; // 16 items a chunk
        for (int i = 0; i < 40; ++i)
            list.push_back({i, -i, 2 * i});
        list.useRegions(&regions);
        for (int round = 0; round < 3; ++round) {
            for (int i = static_cast<int>(list.size()); i < 400; ++i)
                list.push_back({i, -i, 2 * i});
            ASSERT_EQ(list.size(), 400u);
            for (int i = 0; i < 400; ++i) {
                const Item &x = list[static_cast<size_t>(i)];
                ASSERT_TRUE(x.a == i && x.b == -i && x.c == 2 * i) << "round " << round << " item " << i;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(&list[384]) % 64, 0u); // a chunk from the regions
            list.truncate(20); // back into the chunks from the allocator
            list.shrink_to_fit();
        }
        EXPECT_EQ(regions.regionCount(), 1u); // the chunks given back were taken again
    }
    // the list went first; what it gave back is taken again
    void *a = regions.take(16 * sizeof(Item));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    EXPECT_EQ(regions.regionCount(), 1u);
    // a piece as large as a region takes a region of its own, aligned to its size
    void *whole = regions.take(TChunkRegions::kRegion);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole) % TChunkRegions::kRegion, 0u);
    EXPECT_EQ(regions.regionCount(), 2u);
    EXPECT_EQ(regions.take(TChunkRegions::kRegion + 1), nullptr);
}
