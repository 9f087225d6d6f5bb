// Same text two ways, same answer: incremental re-parse after edits against a
// fresh parse, small caches against the default ones, any order of asking,
// LF against CR LF.
#include "mixed_page.h"
#include "scheme_test_util.h"
#include "schemes/TParserImpl.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <memory>
#include <random>
#include <thread>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

// Tokens as (line-relative start, count, token, attributes) per line.
struct LineTokens {
    std::vector<std::tuple<int, int, int, uint32_t, uint32_t, int>> items;
    bool operator==(const LineTokens &) const = default;
};

std::vector<LineTokens> snapshot(TParserImpl &p, ParserTextSource &src, const std::vector<int> &order)
{
    std::vector<LineTokens> out(static_cast<size_t>(src.lineCount()));
    for (int l : order) {
        const TTokenLine &tl = p.GetParsedLine(l);
        LineTokens lt;
        for (const auto &it : tl.items())
            lt.items.emplace_back(it.Start - src.lineStart(l), it.Count, it.Token, it.TextColor,
                                  it.BackgroundColor, it.AttributesSet);
        out[static_cast<size_t>(l)] = std::move(lt);
    }
    return out;
}

std::vector<int> sequential(int n)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = i;
    return v;
}

std::vector<std::pair<int, int>> regions(TParserImpl &p)
{
    std::vector<std::pair<int, int>> r;
    for (const auto &f : p.Regions())
        r.emplace_back(f.startLine, f.endLine);
    std::sort(r.begin(), r.end());
    return r;
}

void load(TParserImpl &p, U16TextSource &src)
{
    useFixtureSchemes(p);
    p.LoadSchemeDoc(QStringLiteral("HTML"), QStringLiteral("default"));
    p.SetMaxLineLengthToParse(2000);
    p.SetDocument(&src);
}

int firstDiff(const std::vector<LineTokens> &a, const std::vector<LineTokens> &b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (!(a[i] == b[i]))
            return static_cast<int>(i);
    return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()));
}

// The randomised tests make their edits from each of these seeds in turn,
// stopping at the first failure.
constexpr unsigned kSeeds[] = {12345, 777, 4242};

void forEachSeed(void (*check)(unsigned seed))
{
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        check(seed);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

void randomEditsMatchAFreshParse(unsigned seed)
{
    U16TextSource src(u16(mixedPage(700)));
    TParserImpl live;
    load(live, src);
    std::mt19937 rng(seed);
    const std::u16string pieces[] = {u"x", u"\n", u"{", u"}", u"<!--", u"-->", u"<script>", u"</script>", u"\"",
                                     u"/*", u"*/", u"<?php ", u"?>", u"<div>", u"</div>", u"\r\n", u"EOT;\n"};
    for (int round = 0; round < 120; ++round) {
        // a view looks at some lines first
        int top = static_cast<int>(rng() % static_cast<unsigned>(src.lineCount()));
        for (int l = top; l < std::min(src.lineCount(), top + 40); ++l)
            live.GetParsedLine(l);
        live.IsFoldStart(top);
        // then the user edits
        bool within = false, toldBefore = false;
        int line = 0;
        int pos = static_cast<int>(rng() % static_cast<unsigned>(src.totalCount() + 1));
        switch (rng() % 4) {
        case 0:
        case 1:
            if (round % 4 == 3) {
                // told before as a change of one line, as the editor tells an
                // insertion whose text it does not know yet
                live.LineChanged(src.lineFromPosition(pos));
                toldBefore = true;
            }
            line = src.insert(pos, pieces[rng() % std::size(pieces)], &within);
            break;
        case 2:
            line = src.remove(pos, static_cast<int>(rng() % 12), &within);
            break;
        default: { // join a line with the next one, or split one
            int l = static_cast<int>(rng() % static_cast<unsigned>(src.lineCount()));
            int end = src.lineStart(l) + src.lineLength(l);
            if (end < src.totalCount() && (rng() & 1))
                line = src.remove(end, src.text()[static_cast<size_t>(end)] == u'\r' ? 2 : 1, &within);
            else
                line = src.insert(src.lineStart(l) + src.lineLength(l) / 2, u"\n", &within);
        }
        }
        // else a change within one line is told as such every other round
        if (!toldBefore && within && round % 2)
            live.LineChanged(line);
        else if (!toldBefore)
            live.InvalidateFrom(line);
        if (round % 10 != 9)
            continue;
        TParserImpl fresh;
        load(fresh, src);
        auto order = sequential(src.lineCount());
        auto a = snapshot(live, src, order);
        auto b = snapshot(fresh, src, order);
        ASSERT_EQ(firstDiff(a, b), -1) << "round " << round;
        ASSERT_EQ(regions(live), regions(fresh)) << "round " << round;
    }
}

} // namespace

TEST(Equivalence, IncrementalReparseAfterRandomEditsMatchesAFreshParse)
{
    forEachSeed(randomEditsMatchAFreshParse);
}

namespace {

// The five fold questions about one line, asked in one order.
struct FoldAnswers {
    bool start;
    bool end;
    int foldStart;
    int foldEnd;
    int parent;
    bool operator==(const FoldAnswers &) const = default;
};

FoldAnswers ask(TParserImpl &p, int line)
{
    FoldAnswers a{};
    a.start = p.IsFoldStart(line);
    a.end = p.IsFoldEnd(line);
    a.foldStart = p.GetFoldStart(line);
    a.foldEnd = p.GetFoldEnd(line);
    a.parent = p.GetParentLine(line);
    return a;
}

std::ostream &operator<<(std::ostream &os, const FoldAnswers &a)
{
    return os << "start " << a.start << " end " << a.end << " foldStart " << a.foldStart << " foldEnd "
              << a.foldEnd << " parent " << a.parent;
}

// Regions whose node is made a few lines below their start (minLines),
// asked about before anything parses further down: the answers must not wait
// for a later parse.
void foldQuestionsAfterEditsMatchAFreshParse(unsigned seed)
{
    U16TextSource src(u16(mixedPage(700)));
    TParserImpl live;
    load(live, src);
    for (int l = 0; l < src.lineCount(); ++l)
        live.GetParsedLine(l);
    std::mt19937 rng(seed);
    const std::u16string pieces[] = {u"x", u"\n", u"{", u"}", u"<!--", u"-->", u"<script>", u"</script>",
                                     u"/*", u"*/", u"<?php ", u"?>", u"<div>", u"</div>", u"\r\n"};
    for (int round = 0; round < 150; ++round) {
        bool within = false;
        const int pos = static_cast<int>(rng() % static_cast<unsigned>(src.totalCount() + 1));
        const int line = rng() % 3 == 0 ? src.remove(pos, static_cast<int>(rng() % 6) + 1, &within)
                                        : src.insert(pos, pieces[rng() % std::size(pieces)], &within);
        if (within)
            live.LineChanged(line);
        else
            live.InvalidateFrom(line);
        TParserImpl fresh;
        load(fresh, src);
        for (int l = 0; l < src.lineCount(); ++l)
            fresh.GetParsedLine(l);
        // the lines just above the edit first, where a region may have
        // started whose node was made on a line parsed again
        std::vector<int> asked;
        for (int l = std::max(0, line - 4); l <= std::min(src.lineCount() - 1, line + 1); ++l)
            asked.push_back(l);
        asked.push_back(static_cast<int>(rng() % static_cast<unsigned>(src.lineCount())));
        for (int l : asked)
            ASSERT_EQ(ask(live, l), ask(fresh, l)) << "round " << round << " edit on line " << line << " line " << l;
    }
}

} // namespace

TEST(Equivalence, FoldQuestionsStraightAfterAnEditMatchAFreshParse)
{
    forEachSeed(foldQuestionsAfterEditsMatchAFreshParse);
}

TEST(Equivalence, AnyOrderAndAnyCacheSizeGiveTheSameTokensAndFolds)
{
    U16TextSource src(u16(mixedPage(900)));
    TParserImpl reference;
    load(reference, src);
    auto order = sequential(src.lineCount());
    auto expected = snapshot(reference, src, order);
    auto expectedFolds = regions(reference);
    ASSERT_FALSE(expectedFolds.empty());

    TParserImpl tiny(3, 1);
    load(tiny, src);
    EXPECT_EQ(firstDiff(snapshot(tiny, src, order), expected), -1);
    EXPECT_EQ(regions(tiny), expectedFolds);

    // asking from the bottom up, and at random, re-parses from saved stacks
    TParserImpl backwards;
    load(backwards, src);
    std::vector<int> rev(order.rbegin(), order.rend());
    EXPECT_EQ(firstDiff(snapshot(backwards, src, rev), expected), -1);
    TParserImpl shuffled;
    load(shuffled, src);
    std::vector<int> mixed = order;
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(7));
    EXPECT_EQ(firstDiff(snapshot(shuffled, src, mixed), expected), -1);
    snapshot(shuffled, src, order);
    EXPECT_EQ(regions(shuffled), expectedFolds);
}

// Parsers of the same schemes share what they compiled: a parser loaded while
// another is open, one that outlives the parser it shares with, and parsers
// loading and parsing on two threads at once all give a fresh parser's tokens.
TEST(Equivalence, ParsersSharingCompiledSchemesGiveTheSameTokensAndFolds)
{
    U16TextSource src(u16(mixedPage(600)));
    const auto order = sequential(src.lineCount());
    std::vector<LineTokens> expected;
    std::vector<std::pair<int, int>> expectedFolds;
    auto second = std::make_unique<TParserImpl>();
    {
        TParserImpl first;
        load(first, src);
        expected = snapshot(first, src, order);
        expectedFolds = regions(first);
        load(*second, src);
    }
    EXPECT_EQ(firstDiff(snapshot(*second, src, order), expected), -1);
    EXPECT_EQ(regions(*second), expectedFolds);

    std::vector<LineTokens> onThread[2];
    std::vector<std::pair<int, int>> foldsOnThread[2];
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                U16TextSource own(u16(mixedPage(600)));
                TParserImpl p;
                load(p, own);
                onThread[t] = snapshot(p, own, order);
                foldsOnThread[t] = regions(p);
            });
        for (std::thread &t : threads)
            t.join();
    }
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(firstDiff(onThread[t], expected), -1) << "thread " << t;
        EXPECT_EQ(foldsOnThread[t], expectedFolds) << "thread " << t;
    }
}

TEST(Equivalence, CrLfAndLfGiveTheSameTokensAndFolds)
{
    std::string lf = mixedPage(400);
    std::string crlf;
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    U16TextSource a(u16(lf)), b(u16(crlf));
    TParserImpl pa, pb;
    load(pa, a);
    load(pb, b);
    ASSERT_EQ(a.lineCount(), b.lineCount());
    auto order = sequential(a.lineCount());
    EXPECT_EQ(firstDiff(snapshot(pa, a, order), snapshot(pb, b, order)), -1);
    EXPECT_EQ(regions(pa), regions(pb));
}

namespace {

// Typing on one line over and over (the line alone is parsed again when it
// ends as before, else the parse starts at that line's own saved stack), now
// and then elsewhere, each time followed by a view parsing the lines it
// shows: their tokens, depths and fold starts (asked without parsing any
// further) are those of a fresh parse.
void viewsAfterEditsMatchAFreshParse(unsigned seed)
{
    U16TextSource src(u16(mixedPage(700)));
    TParserImpl live;
    load(live, src);
    for (int l = 0; l < src.lineCount(); ++l)
        live.GetParsedLine(l);
    std::mt19937 rng(seed);
    const std::u16string pieces[] = {u"x", u"x", u"x", u"\n", u"{", u"}", u"<!--", u"-->", u"<script>",
                                     u"</script>", u"/*", u"*/", u"<?php ", u"?>", u"<div>", u"</div>"};
    int line = 10;
    for (int round = 0; round < 200; ++round) {
        if (rng() % 8 == 0)
            line = static_cast<int>(rng() % static_cast<unsigned>(src.lineCount()));
        line = std::min(line, src.lineCount() - 1);
        const int at = src.lineStart(line) + static_cast<int>(rng() % static_cast<unsigned>(src.lineLength(line) + 1));
        bool within = false;
        const bool removing = rng() % 3 == 0;
        // every other insertion is told before it happens, as the editor
        // tells one whose text it does not know yet, whatever it brings
        const bool toldBefore = !removing && round % 2;
        if (toldBefore)
            live.LineChanged(line);
        const int changed = removing ? src.remove(at, 1 + static_cast<int>(rng() % 3), &within)
                                     : src.insert(at, pieces[rng() % std::size(pieces)], &within);
        if (!toldBefore && within)
            live.LineChanged(changed);
        else if (!toldBefore)
            live.InvalidateFrom(changed);
        const int last = std::min(src.lineCount() - 1, changed + 30);
        live.ParseRange(changed, last);
        TParserImpl fresh;
        load(fresh, src);
        for (int l = 0; l < src.lineCount(); ++l)
            fresh.GetParsedLine(l);
        std::vector<int> shown;
        for (int l = changed; l <= last; ++l)
            shown.push_back(l);
        const int frontier = live.LastValidLine();
        for (int l : shown) {
            ASSERT_EQ(live.FoldDepth(l), fresh.FoldDepth(l)) << "round " << round << " line " << l;
            ASSERT_EQ(live.KnownFoldStart(l), fresh.KnownFoldStart(l)) << "round " << round << " line " << l;
        }
        ASSERT_EQ(firstDiff(snapshot(live, src, shown), snapshot(fresh, src, shown)), -1) << "round " << round;
        ASSERT_EQ(live.LastValidLine(), frontier) << "the view's lines were parsed in one go";
        if (round % 20 == 19) {
            auto order = sequential(src.lineCount());
            ASSERT_EQ(firstDiff(snapshot(live, src, order), snapshot(fresh, src, order)), -1) << "round " << round;
            ASSERT_EQ(regions(live), regions(fresh)) << "round " << round;
        }
    }
}

} // namespace

TEST(Equivalence, AViewsLinesParsedInOneGoAfterEditsMatchAFreshParse)
{
    forEachSeed(viewsAfterEditsMatchAFreshParse);
}

namespace {

// One edit inside a block of a parsed page: at the given occurrence of a
// needle, plus an offset, insert text or remove units.
struct BlockEdit {
    const char *what;
    const char16_t *needle;
    int occurrence;
    int offset;
    const char16_t *inserted; // null: remove `removed` units
    int removed;
};

int findNth(const std::u16string &text, const std::u16string &needle, int occurrence)
{
    size_t at = 0;
    for (int n = 0;; ++n, ++at) {
        at = text.find(needle, at);
        if (at == std::u16string::npos || n == occurrence)
            return at == std::u16string::npos ? -1 : static_cast<int>(at);
    }
}

} // namespace

// Edits within regions and embedded schemes, each told as the editor tells
// it (a change within one line, or everything from the line on), to parsers
// whose kept lines and stacks cover the page or only part of it: the tokens,
// regions and fold depths after the re-parse are a fresh parse's.
TEST(Equivalence, EditsInsideBlocksMatchAFreshParse)
{
    const BlockEdit edits[] = {
        {"text in a paragraph, same stack after", u"Paragraph 3", 0, 9, u"xy", 0},
        {"a closing tag early in a region", u"  <ul>", 2, 0, u"</div>", 0},
        {"an opening brace in a function", u"function show1(a, b) {", 0, 22, u" {", 0},
        {"a function's closing brace removed", u"}\n  </script>", 1, 0, nullptr, 1},
        {"a comment's end removed", u"runs on -->", 2, 8, nullptr, 3},
        {"a line split inside a list", u"<li><a", 3, 4, u"\n", 0},
        {"two lines joined inside a style", u"style comment\n", 1, 13, nullptr, 1},
        {"a comment opened in code", u"$count = 2;", 0, 11, u" /*", 0},
        {"a heredoc's label changed", u"<<<EOT", 1, 5, u"X", 0},
    };
    for (const BlockEdit &e : edits) {
        SCOPED_TRACE(e.what);
        for (const auto &[cacheLines, saveInterval] : {std::pair{201, 50}, std::pair{9, 3}}) {
            U16TextSource src(u16(mixedPage(200)));
            TParserImpl live(cacheLines, saveInterval);
            load(live, src);
            snapshot(live, src, sequential(src.lineCount()));
            const int at = findNth(src.text(), e.needle, e.occurrence);
            ASSERT_GE(at, 0);
            bool within = false;
            int line = e.inserted ? src.insert(at + e.offset, e.inserted, &within)
                                  : src.remove(at + e.offset, e.removed, &within);
            // told as the editor tells it, then the view from the edited line
            // on is styled; a key typed next on the same line finds the
            // stacks the view kept and may re-parse that line alone
            auto tell = [&] {
                if (within)
                    live.LineChanged(line);
                else
                    live.InvalidateFrom(line);
                live.ParseRange(line, line + 40);
            };
            tell();
            line = src.insert(src.lineStart(line), u"z", &within);
            tell();
            TParserImpl fresh;
            load(fresh, src);
            std::vector<int> view;
            for (int l = std::max(0, line - 3); l < std::min(src.lineCount(), line + 40); ++l)
                view.push_back(l);
            ASSERT_EQ(firstDiff(snapshot(live, src, view), snapshot(fresh, src, view)), -1) << cacheLines;
            const std::vector<int> order = sequential(src.lineCount());
            ASSERT_EQ(firstDiff(snapshot(live, src, order), snapshot(fresh, src, order)), -1) << cacheLines;
            EXPECT_EQ(regions(live), regions(fresh)) << cacheLines;
            std::vector<int> liveDepths, freshDepths;
            live.FoldDepths(0, src.lineCount() - 1, liveDepths, 0);
            fresh.FoldDepths(0, src.lineCount() - 1, freshDepths, 0);
            EXPECT_EQ(liveDepths, freshDepths) << cacheLines;
        }
    }
}

// A long text's lists take their room from regions of their own (from some
// 16,000 lines on), a short one's from the allocator: one parser given long
// and short texts in turn, and edited near the top of the long one, keeps
// lists of both kinds and gives their room back and takes it again; it
// answers as a fresh parser of each text does.
TEST(Equivalence, LongAndShortTextsInTurnMatchAFreshParse)
{
    const std::string longText = mixedPage(17000), shortText = mixedPage(300);
    U16TextSource src(u16(shortText));
    TParserImpl live;
    load(live, src);
    int step = 0;
    for (const std::string *text : {&shortText, &longText, &longText, &shortText, &longText}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        if (step == 2) {
            bool within = false;
            live.InvalidateFrom(src.insert(src.lineStart(12), u"<!--", &within));
        } else {
            src.setText(u16(*text));
            live.InvalidateFrom(0);
        }
        ++step;
        // a view near the end first, then every line
        live.GetParsedLine(src.lineCount() - 30);
        U16TextSource own(src.text());
        TParserImpl fresh;
        load(fresh, own);
        const auto order = sequential(src.lineCount());
        const auto a = snapshot(live, src, order);
        const auto b = snapshot(fresh, own, order);
        ASSERT_EQ(firstDiff(a, b), -1);
        ASSERT_EQ(regions(live), regions(fresh));
    }
}
