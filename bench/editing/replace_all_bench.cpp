// Replace All over a 1 MB text. The pathological expression \w*x|a looks
// through the rest of a long word at every place, so the whole replace
// costs the square of the word length times the text: on 1 MB of
// 50,000-letter words (long data runs without blanks) it is stopped by the
// operation's bound (SearchBound::kDefaultLimit), with nothing changed. An
// ordinary replace of the same text is measured with and without the bound,
// for what asking the bound before each match costs.
#include "editing/SearchBound.h"
#include "editing/TextSearch.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace vandrel::editing;

namespace {

const std::u16string &longWords()
{
    static const std::u16string text = [] {
        std::u16string t;
        while (t.size() < 1024 * 1024) {
            t.append(50000, u'a');
            t += u'\n';
        }
        return t;
    }();
    return text;
}

SearchFlags expression() { return {true, false, true, false}; }

void BM_PathologicalReplaceAllStoppedByItsBound(benchmark::State &state)
{
    TextSearch search;
    search.compile(u"\\w*x|a", expression());
    for (auto _ : state) {
        SearchBound bound;
        const auto result = search.replaceAll(longWords(), u"b", 0, -1, &bound);
        if (result.status != SearchStatus::Stopped || result.count != 0)
            state.SkipWithError("the bound did not stop the replace");
        state.counters["done_percent"] = bound.doneWhenStopped() * 100;
    }
}

// Every letter replaced: a million matches.
void BM_OrdinaryReplaceAll(benchmark::State &state)
{
    const bool bounded = state.range(0) != 0;
    TextSearch search;
    search.compile(u"a", expression());
    for (auto _ : state) {
        SearchBound bound;
        const auto result = search.replaceAll(longWords(), u"b", 0, -1, bounded ? &bound : nullptr);
        benchmark::DoNotOptimize(result.count);
    }
    state.SetLabel(bounded ? "bounded" : "unbounded");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(longWords().size()) * 2);
}

} // namespace

BENCHMARK(BM_PathologicalReplaceAllStoppedByItsBound)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OrdinaryReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
