// The engine's HTML parser alone, and the engine's own HTML checks over the
// tree it builds (without libtidy), on the real pages the accuracy benchmark
// reads (the HTML documentation under /usr/share/doc, every *.html and *.htm
// file of at most 400 KB, read as UTF-8 or else windows-1252). Rates are MB of
// UTF-8 source per second.
#include "Engine.h"
#include "HtmlConformance.h"
#include "HtmlParser.h"
#include "Source.h"
#include "Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Page {
    std::u16string text;
    size_t bytes = 0;
};

const std::vector<Page> &pages()
{
    static const std::vector<Page> all = [] {
        std::vector<fs::path> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator("/usr/share/doc", fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            const std::string ext = it->path().extension().string();
            if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec) && !it->is_symlink(ec) &&
                it->file_size(ec) <= 400 * 1024)
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        std::vector<Page> out;
        for (const fs::path &file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            out.push_back(Page{zntengine::decodeBytes(bytes), bytes.size()});
        }
        return out;
    }();
    return all;
}

void BM_ParseRealPages(benchmark::State &state)
{
    pages(); // read before the clock runs
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Page &p : pages()) {
            zntengine::HtmlParseOptions options;
            options.maxDepth = 1000;
            benchmark::DoNotOptimize(zntengine::parseHtml(p.text, options));
            bytes += p.bytes;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_ParseRealPages)->Unit(benchmark::kMillisecond);

void BM_OwnChecksOnRealPages(benchmark::State &state)
{
    pages();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Page &p : pages()) {
            const zntengine::Source source = zntengine::Source::fromText(p.text);
            zntengine::Result result;
            zntengine::ConformanceOptions options;
            options.maxDepth = 1000;
            benchmark::DoNotOptimize(zntengine::checkHtmlConformance(source, source.text(), options, result));
            bytes += p.bytes;
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_OwnChecksOnRealPages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
