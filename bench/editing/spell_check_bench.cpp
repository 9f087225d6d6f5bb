// F7 on a page of English text: the check from the caret at the start to
// the first word the dictionary does not know, and through the whole page
// with every such word ignored. Pages of 90 KB, 256 KB and 1 MB; the first word
// of the first run is the page's very last, so the whole page is walked
// before it is offered. The rate is page bytes (UTF-16 units) per second.
#include "editing/SpellCheckSession.h"
#include "editing/SpellChecker.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

using namespace vandrel::editing;

namespace {

SpellChecker &checker()
{
    static SpellChecker *c = [] {
        auto *made = new SpellChecker;
        if (!made->loadDictionaries())
            std::fprintf(stderr, "no dictionary: the words are all unknown\n");
        made->options.dualCaps = false;
        return made;
    }();
    return *c;
}

// A page of paragraphs with links, bold words, an address and a script;
// with misspelt, one unknown word per paragraph, else only one at the end.
std::u16string page(size_t size, bool misspelt)
{
    static const std::array<const char16_t *, 24> words = {
        u"the",     u"editor",  u"checks", u"every",    u"page",   u"before", u"it",     u"goes",
        u"out",     u"with",    u"simple", u"markup",   u"and",    u"clear",  u"words",  u"people",
        u"read",    u"often",   u"while",  u"browsing", u"through", u"long",  u"lists",  u"quickly"};
    std::u16string text = u"<!DOCTYPE html>\n<html lang=\"en\">\n<head><title>A page</title>\n"
                          u"<script>var counter = 0;</script>\n</head>\n<body>\n";
    size_t n = 0;
    while (text.size() < size) {
        text += u"<p class=\"para\">";
        for (int i = 0; i < 30; ++i, ++n) {
            if (i == 7)
                text += u"<a href=\"https://example.org/page\">";
            text += words[(n * 7 + static_cast<size_t>(i)) % words.size()];
            if (i == 9)
                text += u"</a>";
            text += i % 11 == 10 ? u", " : u" ";
        }
        if (misspelt)
            text += u"wrongg ";
        text += u"<b>done</b> &amp; mail me@example.org.</p>\n";
    }
    text += u"<p>Finally tesst.</p>\n</body>\n</html>\n";
    return text;
}

void BM_F7ToTheFirstWord(benchmark::State &state)
{
    const std::u16string text = page(static_cast<size_t>(state.range(0)) * 1024, false);
    for (auto _ : state) {
        SpellCheckSession session(checker(), text, WalkMode::Markup, 0, -1, 0);
        const bool found = session.nextError();
        benchmark::DoNotOptimize(found);
        if (!found || session.currentWord() != u"tesst")
            state.SkipWithError("the last word was not offered");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_F7ThroughThePage(benchmark::State &state)
{
    const std::u16string text = page(static_cast<size_t>(state.range(0)) * 1024, true);
    for (auto _ : state) {
        SpellCheckSession session(checker(), text, WalkMode::Markup, 0, -1, 0);
        int offered = 0;
        while (session.nextError()) {
            ++offered;
            session.ignore();
        }
        state.counters["offered"] = offered;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

} // namespace

BENCHMARK(BM_F7ToTheFirstWord)->Arg(90)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F7ThroughThePage)->Arg(90)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
