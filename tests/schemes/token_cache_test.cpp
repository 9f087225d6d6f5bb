// The cache of parsed lines against a plain model of a least-recently-used
// list: the same lines stay, in the same order of dropping, whatever mix of
// asking, adding and invalidating comes.
#include "TokenCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <random>

using vandrel::schemes::TTokenCache;

TEST(TokenCache, KeepsTheSameLinesAsAPlainRecentlyUsedList)
{
    // lines next to each other, and lines far apart (many of them share
    // a bucket)
    for (int spread : {1, 64, 1000}) {
    for (int capacity : {1, 3, 16, 201}) {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity << ", lines " << spread << " apart");
        TTokenCache cache(capacity);
        std::list<int> model; // most recent first
        std::mt19937 rng(static_cast<unsigned>(capacity));
        // lines from a range a few times the capacity, so that dropping
        // and buckets of several lines all happen
        std::uniform_int_distribution<int> lineOf(0, capacity * 3 + 5);
        std::uniform_int_distribution<int> op(0, 19);
        for (int step = 0; step < 20000; ++step) {
            const int line = lineOf(rng) * spread;
            const int what = op(rng);
            auto it = std::find(model.begin(), model.end(), line);
            if (what < 10) {
                auto *t = cache.GetLine(line);
                ASSERT_EQ(t != nullptr, it != model.end()) << "step " << step;
                if (t) {
                    EXPECT_EQ(t->LineStart, line) << "step " << step; // the mark it was made with
                    model.splice(model.begin(), model, it);
                }
            } else if (what < 19) {
                // a line kept already is left as it is when only a new one is wanted
                const bool onlyNew = what >= 15;
                auto *t = onlyNew ? cache.CreateIfAbsent(line) : cache.CreateLine(line);
                if (onlyNew && it != model.end()) {
                    ASSERT_EQ(t, nullptr) << "step " << step;
                } else {
                    ASSERT_TRUE(t) << "step " << step;
                    EXPECT_EQ(t->TokenCount(), 0);
                    t->LineStart = line; // marks the token line as this line's
                    if (it != model.end())
                        model.erase(it);
                    else if (static_cast<int>(model.size()) == capacity)
                        model.pop_back();
                    model.push_front(line);
                }
            } else {
                cache.KillFrom(line);
                model.remove_if([&](int l) { return l >= line; });
            }
            for (int l = 0; l <= (capacity * 3 + 5) * spread; l += spread)
                ASSERT_EQ(cache.Has(l), std::find(model.begin(), model.end(), l) != model.end())
                    << "line " << l << " at step " << step;
        }
    }
    }
}

// A line's items are kept and written over when the line is used again: an
// item written over must not keep a custom table it held before (plain items
// are written without looking at what was there), and Clear lets the tables
// go.
TEST(TokenLine, ItemsWrittenOverHoldNoTableFromBefore)
{
    using vandrel::schemes::TLMDEditAttributes;
    using vandrel::schemes::TTokenLine;
    auto table = std::make_shared<vandrel::schemes::CustomAttributeTable>();
    table->insert(QStringLiteral("class"), QStringLiteral("x"));
    TLMDEditAttributes custom;
    custom.CustomAttributes = table;
    custom.TextColor = 5;
    TLMDEditAttributes plain;
    plain.TextColor = 5;
    // whether the custom items come first, last or between plain ones
    for (const char *layout : {"cpp", "pcp", "ppc", "ccc"}) {
        SCOPED_TRACE(layout);
        TTokenLine line;
        const long held = table.use_count(); // here and in custom
        int at = 0;
        for (const char *k = layout; *k; ++k, at += 2)
            line.AddPlain(at, *k == 'c' ? custom : plain, at, 2);
        EXPECT_GT(table.use_count(), held);
        line.Clear();
        EXPECT_EQ(table.use_count(), held);
        for (int i = 0; i < 3; ++i)
            line.AddPlain(i, plain, i * 2, 2);
        ASSERT_EQ(line.TokenCount(), 3);
        for (const auto &item : line.items())
            EXPECT_EQ(line.RuntimeAttributes(item), plain);
    }
}
