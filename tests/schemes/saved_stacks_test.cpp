// The compact form of the stacks kept for lines: whatever a stack holds, the
// stack written back from it is the same state, and a kept stack is the same
// state as the stack it was kept from and as no other.
#include "RuleRegex.h"
#include "SavedStacks.h"
#include "scheme_test_util.h"
#include "schemes/TParserImpl.h"
#include "schemes/ParserTextSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

using namespace vandrel::schemes;
using namespace vandrel::test;

namespace {

std::unique_ptr<CodeRegex> codes(const char *expression)
{
    QString error;
    auto re = CodeRegex::compile(QString::fromLatin1(expression), [](const QString &name) { return name.size(); },
                                 nullptr, &error);
    EXPECT_TRUE(re) << error.toStdString();
    return re;
}

// What the stacks of the table point at: two schemes, a rule and syntax
// blocks, one with an end of its own and one whose end needs variables.
struct Model {
    TScheme outer, inner;
    TRule rule;
    TSyntaxBlock plain, capturing, bound;
    std::shared_ptr<const CodeRegex> boundEnd = codes("b c");
    std::shared_ptr<const RuleRegex> ruleEnd =
        RuleRegex::compileShared(u"EOT", false, std::u16string(), std::u16string(), nullptr);
    Model()
    {
        plain.EndRegex = codes("a b");
        plain.EndAccepted.ansi.set('a');
        capturing.Capture = true;
        capturing.MinLines = 3;
        capturing.EndRegex = codes("c");
        bound.Capture = true;
        bound.EndNeedsVariables = true;
        bound.EndRegex = codes("a");
    }
    // An open block as the parser opens one.
    TOpenBlock open(TSyntaxBlock &b, int start, bool dontCreate = false) const
    {
        TOpenBlock ob;
        ob.Block = &b;
        ob.StartLine = start;
        ob.EndLine = start;
        ob.DontCreateNode = dontCreate;
        ob.Folds = b.Capture && !dontCreate;
        ob.MinLines = b.MinLines;
        if (b.EndNeedsVariables) {
            ob.Variables = {{1, 2}, {}};
            ob.BoundEnd = boundEnd;
            ob.End = boundEnd.get();
            ob.EndFirst = &boundEnd->firstChars();
        } else {
            ob.End = b.EndRegex.get();
            ob.EndFirst = &b.EndAccepted;
        }
        return ob;
    }
    TContextItem context(TScheme &s, int parentNode) const
    {
        TContextItem c;
        c.Scheme = &s;
        c.ParentNode = parentNode;
        c.DefaultAttributes.BackgroundColor = 0x102030;
        c.DefaultAttributes.TextColor = 0x405060;
        c.DefaultAttributes.AttributesSet = TLMDEditAttributes::SetText;
        c.Stops.ansi.set('<');
        return c;
    }
    TParserContext bottomOnly() const
    {
        TParserContext st;
        st.Items.push_back(context(const_cast<TScheme &>(outer), 0));
        return st;
    }
};

struct Case {
    const char *what;
    std::function<void(Model &, TParserContext &)> make;
};

const Case kCases[] = {
    {"the bottom context alone", [](Model &, TParserContext &) {}},
    {"open blocks, one with its node and one kept from getting one",
     [](Model &m, TParserContext &st) {
         auto &c = st.Items[0];
         c.OpenSyntaxBlocks = {m.open(m.plain, 3), m.open(m.capturing, 5), m.open(m.capturing, 9, true)};
         c.OpenSyntaxBlocks[1].HasNode = true;
         c.CurrentOpenNode = 4;
         c.LowestPending = 2;
         st.NextFoldDue = 12;
     }},
    {"a nested scheme in the middle of a block's start",
     [](Model &m, TParserContext &st) {
         TContextItem c = m.context(m.inner, -1);
         c.SchemeEndRule = &m.rule;
         c.CheckEndParentContext = true;
         c.EndOfScheme = 40;
         c.PartBlock = &m.plain;
         c.PartBlockKind = TPartBlockKind::pbStart;
         c.PartBlockFirstLine = 6;
         c.PartBlockLastLine = 7;
         c.SyntaxTailPos = 2;
         c.NewCodes = true;
         c.EndStops = &m.plain.EndAccepted;
         c.OpenSyntaxBlocks = {m.open(m.capturing, 6)};
         st.Items.push_back(c);
     }},
    {"codes gathered and not yet matched",
     [](Model &, TParserContext &st) { st.Items[0].SyntaxTail = {4, 5, 6}; }},
    {"a block whose end is bound to its start's codes, under a plain one",
     [](Model &m, TParserContext &st) { st.Items[0].OpenSyntaxBlocks = {m.open(m.plain, 1), m.open(m.bound, 2)}; }},
    {"a block whose fold facts are not its syntax block's",
     [](Model &m, TParserContext &st) {
         TOpenBlock ob = m.open(m.capturing, 2);
         ob.MinLines = 7;
         st.Items[0].OpenSyntaxBlocks = {ob};
     }},
    {"a context whose end is bound to its start's text ($n)",
     [](Model &m, TParserContext &st) {
         TContextItem c = m.context(m.inner, 2);
         c.SchemeEndRule = &m.rule;
         c.Variables = {u"EOT", u""};
         c.VariableValid = {true, false};
         c.BoundEnd = m.ruleEnd;
         st.Items.push_back(c);
         st.Items.push_back(m.context(m.outer, -1));
     }},
    {"a context with a custom colour table",
     [](Model &m, TParserContext &st) {
         TContextItem c = m.context(m.inner, 1);
         c.DefaultAttributes.CustomAttributes =
             std::make_shared<const CustomAttributeTable>(CustomAttributeTable{{QStringLiteral("k"), QStringLiteral("v")}});
         c.OwnsCustomAttributes = true;
         c.OpenSyntaxBlocks = {m.open(m.plain, 8)};
         st.Items.push_back(c);
     }},
};

} // namespace

TEST(SavedStacks, AKeptStackIsWrittenBackAsTheSameState)
{
    Model m;
    for (const Case &k : kCases) {
        SCOPED_TRACE(k.what);
        TParserContext st = m.bottomOnly();
        k.make(m, st);
        TSavedStacks kept;
        kept.push(m.bottomOnly(), 0, -1);
        kept.push(st, 50, 12);
        ASSERT_TRUE(kept.sameStateAs(1, st));
        // written over a stack whose lists hold other things
        TParserContext back = m.bottomOnly();
        back.Items[0].SyntaxTail = {9};
        back.Items[0].OpenSyntaxBlocks = {m.open(m.bound, 1), m.open(m.capturing, 2), m.open(m.plain, 3),
                                          m.open(m.plain, 4)};
        back.Items.push_back(back.Items[0]);
        back.Items.push_back(back.Items[0]);
        kept.restore(1, back);
        EXPECT_TRUE(back.sameStateAs(st));
        EXPECT_EQ(back.Items, st.Items);
        EXPECT_EQ(back.Line, 50);
        EXPECT_EQ(back.LastTreeLine, 12);
    }
}

TEST(SavedStacks, EachKeptStackDiffersFromTheOthers)
{
    Model m;
    TSavedStacks kept;
    std::vector<TParserContext> stacks;
    for (const Case &k : kCases) {
        TParserContext st = m.bottomOnly();
        k.make(m, st);
        stacks.push_back(st);
        kept.push(st, static_cast<int>(stacks.size()) * 10, -1);
    }
    for (size_t i = 0; i < stacks.size(); ++i)
        for (size_t j = 0; j < stacks.size(); ++j)
            EXPECT_EQ(kept.sameStateAs(i, stacks[j]), i == j) << kCases[i].what << " / " << kCases[j].what;
}

// Stacks kept one after another as a parse keeps them: each grows from the
// one before (blocks opened and closed, nodes given to blocks deep down, a
// block's end line moved on, contexts entered and left, now and then one kept
// whole), and stacks taken off the end make room for the next ones, as an
// edit does. Every stack kept is written back as it was.
TEST(SavedStacks, StacksGrownOneFromAnotherAndTakenOffTheEndStayAsTheyWere)
{
    Model m;
    TSavedStacks kept;
    std::vector<TParserContext> stacks;
    std::mt19937 rng(5);
    TParserContext st = m.bottomOnly();
    auto step = [&] {
        auto &top = st.Items.back().OpenSyntaxBlocks;
        switch (rng() % 8) {
        case 0:
        case 1: // blocks opened
            for (int n = static_cast<int>(rng() % 40); n-- > 0;)
                top.push_back(m.open(rng() % 2 ? m.plain : m.capturing, static_cast<int>(rng() % 1000)));
            break;
        case 2: // blocks closed
            for (int n = static_cast<int>(rng() % 6); n-- > 0 && !top.empty();)
                top.pop_back();
            break;
        case 3: // a node for a block deep down
            if (!top.empty())
                top[rng() % top.size()].HasNode = true;
            break;
        case 4:
            if (!top.empty())
                top[rng() % top.size()].EndLine += 1;
            break;
        case 5: // a context entered, or left
            if (st.Items.size() < 4 && rng() % 2)
                st.Items.push_back(m.context(m.inner, static_cast<int>(rng() % 50)));
            else if (st.Items.size() > 1)
                st.Items.pop_back();
            break;
        case 6: // kept whole while codes wait to be matched
            if (st.Items.back().SyntaxTail.empty())
                st.Items.back().SyntaxTail = {7};
            else
                st.Items.back().SyntaxTail.clear();
            break;
        default:
            st.Items.back().CurrentOpenNode = static_cast<int>(rng() % 100);
        }
    };
    for (int round = 0; round < 40; ++round) {
        for (int n = static_cast<int>(rng() % 60); n-- > 0;) {
            step();
            kept.push(st, stacks.empty() ? 0 : stacks.back().Line + 1, -1);
            st.Line = kept.back().Line;
            stacks.push_back(st);
        }
        // taken off one by one, or all from one on at once
        const size_t to = stacks.size() - std::min<size_t>(stacks.size(), rng() % 30);
        if (round % 2) {
            kept.truncate(to);
            stacks.resize(to);
        } else {
            while (stacks.size() > to) {
                kept.popBack();
                stacks.pop_back();
            }
        }
        ASSERT_EQ(kept.size(), stacks.size());
        for (size_t i = 0; i < stacks.size(); ++i) {
            TParserContext back;
            kept.restore(i, back);
            ASSERT_EQ(back.Items, stacks[i].Items) << "round " << round << " stack " << i;
            ASSERT_EQ(back.NextFoldDue, stacks[i].NextFoldDue);
        }
    }
    kept.clear();
    EXPECT_TRUE(kept.empty());
}

namespace {

// Blocks whose end is bound to their start's codes ("begin X" ... "end X"),
// plain blocks around and inside them, and a nested scheme whose end is bound
// to its start's text, kept every few lines: such contexts are kept whole,
// the others in records, and the blocks in chains shared from one kept stack
// to the next.
const char *const kBoundScheme =
    "<SchemeList root='Main'>"
    "<Scheme name='Main'><KeywordRegex regex='\\w+'/><Keywords>begin end open close</Keywords>"
    "<RegexBlock innerScheme='Doc' start_token0='string' end_token0='string'>"
    "<Start><![CDATA[<<(\\w+)]]></Start><End><![CDATA[^$1$]]></End></RegexBlock>"
    "<SyntaxBlock start='kw:begin (.)' end='kw:end $1' capture='1'/>"
    "<SyntaxBlock start='kw:open' end='kw:close' capture='1'/>"
    // the labels get codes of their own (this block is never met)
    "<SyntaxBlock start='id:a id:b id:c id:c' end='id:a'/></Scheme>"
    "<Scheme name='Doc' defaultToken='string'><KeywordRegex regex='\\w+'/><Keywords>open close</Keywords>"
    "<SyntaxBlock start='kw:open' end='kw:close' capture='1'/></Scheme>"
    "</SchemeList>";

const char16_t *const kBoundText = u"begin a\n"
                                   "open\n"
                                   "begin b\n"
                                   "x\n"
                                   "end a\n"
                                   "y\n"
                                   "end b\n"
                                   "close\n"
                                   "<<EOT\n"
                                   "open\n"
                                   "text\n"
                                   "close\n"
                                   "EOT\n"
                                   "begin c\n"
                                   "open\n"
                                   "z\n"
                                   "close\n"
                                   "end c\n"
                                   "end a\n"
                                   "open\n"
                                   "<<EOT\n"
                                   "in\n"
                                   "EOT\n"
                                   "close\n"
                                   "w\n";

struct BoundEdit {
    const char *what;
    int line;
    int column;
    const char16_t *inserted; // null: remove `removed` units
    int removed;
};

} // namespace

TEST(SavedStacks, EditsInsideBlocksWithBoundEndsMatchAFreshParse)
{
    const BoundEdit edits[] = {
        {"text inside a bound block, same stack after", 3, 1, u"q", 0},
        {"a bound block's label changed at its start", 2, 7, u"x", 0},
        {"a bound block's end no longer its own", 6, 5, u"c", 0},
        {"the end of the outer bound block removed", 18, 0, nullptr, 5},
        {"a plain block closed early inside a bound one", 3, 0, u"close ", 0},
        {"a nested scheme's bound end changed", 12, 2, u"X", 0},
        {"a plain block opened inside the nested scheme", 10, 0, u"open ", 0},
        {"a line split inside a bound block", 15, 1, u"\n", 0},
        {"two lines joined across a bound end", 16, 5, nullptr, 1},
        {"text in a nested scheme inside a plain block", 21, 1, u"q", 0},
        {"a plain block's end removed after a nested scheme", 23, 0, nullptr, 5},
    };
    for (const BoundEdit &e : edits) {
        SCOPED_TRACE(e.what);
        for (const auto &[cacheLines, saveInterval] : {std::pair{201, 50}, std::pair{5, 2}, std::pair{3, 1}}) {
            auto load = [](TParserImpl &p) {
                p.SetSchemeLoaders([](const QString &) { return QByteArray(kBoundScheme); },
                                   [](const QString &) {
                                       return QByteArray("<Attributes><Token name='default'/><Token name='keyword' "
                                                         "textColor='navy'/><Token name='string' textColor='red'/>"
                                                         "</Attributes>");
                                   });
                p.LoadSchemeDoc(QStringLiteral("P"), QStringLiteral("c"));
            };
            U16TextSource src(kBoundText);
            TParserImpl live(cacheLines, saveInterval);
            load(live);
            live.SetDocument(&src);
            for (int l = 0; l < src.lineCount(); ++l)
                live.GetParsedLine(l);
            ASSERT_EQ(folds(live), "0-18 1-7 2-6 9-11 13-17 14-16 19-23") << render(live, src);
            bool within = false;
            const int at = src.lineStart(e.line) + e.column;
            const int line = e.inserted ? src.insert(at, e.inserted, &within) : src.remove(at, e.removed, &within);
            if (within)
                live.LineChanged(line);
            else
                live.InvalidateFrom(line);
            TParserImpl fresh;
            load(fresh);
            fresh.SetDocument(&src);
            ASSERT_EQ(render(live, src), render(fresh, src)) << cacheLines;
            ASSERT_EQ(folds(live), folds(fresh)) << cacheLines;
        }
    }
}
