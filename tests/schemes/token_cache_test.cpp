// The cache of parsed lines against a plain model of a least-recently-used
// list: the same lines stay, in the same order of dropping, whatever mix of
// asking, adding and invalidating comes.
#include "TokenCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>

using vandrel::schemes::TTokenCache;

TEST(TokenCache, KeepsTheSameLinesAsAPlainRecentlyUsedList)
{
    for (int capacity : {1, 3, 16, 201}) {
        SCOPED_TRACE(capacity);
        TTokenCache cache(capacity);
        std::list<int> model; // most recent first
        std::mt19937 rng(static_cast<unsigned>(capacity));
        // lines from a range a few times the capacity, so that dropping,
        // probing past taken places and moving entries back all happen
        std::uniform_int_distribution<int> lineOf(0, capacity * 3 + 5);
        std::uniform_int_distribution<int> op(0, 19);
        for (int step = 0; step < 20000; ++step) {
            const int line = lineOf(rng);
            const int what = op(rng);
            auto it = std::find(model.begin(), model.end(), line);
            if (what < 10) {
                auto *t = cache.GetLine(line);
                ASSERT_EQ(t != nullptr, it != model.end()) << "step " << step;
                if (t) {
                    EXPECT_EQ(t->Line, line);
                    model.splice(model.begin(), model, it);
                }
            } else if (what < 19) {
                auto *t = cache.CreateLine(line);
                ASSERT_EQ(t->Line, line);
                EXPECT_EQ(t->TokenCount(), 0);
                if (it != model.end())
                    model.erase(it);
                else if (static_cast<int>(model.size()) == capacity)
                    model.pop_back();
                model.push_front(line);
            } else {
                cache.KillFrom(line);
                model.remove_if([&](int l) { return l >= line; });
            }
            for (int l = 0; l <= capacity * 3 + 5; ++l)
                ASSERT_EQ(cache.Has(l), std::find(model.begin(), model.end(), l) != model.end())
                    << "line " << l << " at step " << step;
        }
    }
}
