// Loading 20 MB text files with code-page detection and cutting them into
// lines, beside a baseline that reads the file, decodes it with Qt's own
// decoder (QStringDecoder) and cuts it into lines the same way, turn about in
// one loop (each side first in every other round). Each side's peak memory of
// one load per MB of file is reported too.
#include "foundation/FileLoader.h"
#include "foundation/FileStoreW.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <malloc.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileBytes = 20u * 1024u * 1024u;

struct Sample {
    const char *kind;
    const char *icuName; // to write the file
    const char *qtName;  // to read it back with Qt's decoder
    std::string path;
};

// Markup-like lines of mixed length: ASCII with some Latin-1 letters.
std::u16string sampleText(size_t units)
{
    static const char16_t *const lines[] = {
        u"<p class=\"intro\">Caf\u00e9 cr\u00e8me and na\u00efve r\u00e9sum\u00e9s \u2013 \u00a9 2024</p>",
        u"  <li><a href=\"/docs/page.html?x=1&amp;y=2\">A link to somewhere</a></li>",
        u"",
        u"body { font-family: sans-serif; margin: 0 auto; max-width: 60em; }",
        u"\t<td>\u00c4rger \u00fcber \u00f6de Stra\u00dfen</td><td>42</td>",
    };
    std::u16string text;
    text.reserve(units + 128);
    for (size_t i = 0; text.size() < units; ++i) {
        text += lines[i % 5];
        text += (i % 3 == 0) ? u"\r\n" : u"\n";
    }
    text.resize(units);
    return text;
}

std::string encode(const char *icuName, const std::u16string &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open(icuName, &status);
    std::string out(text.size() * 3 + 16, '\0');
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(cnv, out.data(), int32_t(out.size()), reinterpret_cast<const UChar *>(text.data()),
                                      int32_t(text.size()), &status);
    ucnv_close(cnv);
    out.resize(size_t(n));
    return out;
}

std::vector<Sample> &samples()
{
    static std::vector<Sample> all = [] {
        const auto dir = std::filesystem::temp_directory_path() / "vandrel-bench-loader";
        std::filesystem::create_directories(dir);
        std::vector<Sample> s = {{"utf8", "UTF-8", "UTF-8", ""},
                                  {"windows1252", "windows-1252", "windows-1252", ""},
                                  {"utf16le", "UTF-16LE", "UTF-16LE", ""}};
        for (Sample &x : s) {
            x.path = (dir / (std::string(x.kind) + ".txt")).string();
            const bool wide = std::string(x.kind) == "utf16le";
            std::string bytes = encode(x.icuName, sampleText(wide ? kFileBytes / 2 : kFileBytes));
            if (wide)
                bytes.insert(0, "\xFF\xFE"); // the mark decides, as for a saved document
            bytes.resize(std::min(bytes.size(), kFileBytes));
            std::ofstream(x.path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        }
        return s;
    }();
    return all;
}

long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return 0;
}

// Peak resident memory of one run of `work`, in MB per MB of file.
double peakPerMb(const std::function<void()> &work, size_t fileBytes)
{
    malloc_trim(0);
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f); // resets the high-water mark to the current size
        std::fclose(f);
    }
    const long before = statusKb("VmRSS");
    work();
    const long peak = statusKb("VmHWM");
    return double(peak - before) / 1024.0 / (double(fileBytes) / 1048576.0);
}

void loadOnce(const Sample &s)
{
    FileStoreW store;
    const std::u16string name(s.path.begin(), s.path.end());
    if (loadFileEx(store, name.c_str(), "rb", -1, 4) != 1 || store.count == 0)
        std::abort();
    benchmark::DoNotOptimize(store.count);
}

// The plain way to the same result with Qt: read the file, decode it with
// Qt's own decoder (QStringDecoder, by the encoding's name), and cut the text
// into lines as the loader does (CR LF, a lone CR or LF), one string per
// line.
void baselineOnce(const Sample &s)
{
    QFile file(QString::fromStdString(s.path));
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(s.qtName);
    if (!decoder.isValid())
        std::abort();
    const QString text = decoder(bytes);
    QStringList lines;
    const QChar *t = text.constData();
    const qsizetype n = text.size();
    for (qsizetype start = 0; start < n;) {
        qsizetype i = start;
        while (i < n && t[i] != u'\r' && t[i] != u'\n')
            ++i;
        lines.append(QString(t + start, i - start));
        if (i >= n)
            break;
        start = (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n') ? i + 2 : i + 1;
    }
    benchmark::DoNotOptimize(lines.size());
}

// CPU time of this thread.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The loader (detection, conversion, lines) beside the baseline, turn about
// on the same file in each round; ratio = loader time / baseline time
// (medians of thread CPU time).
void BM_LoadBesideBaseline(benchmark::State &state)
{
    const Sample &s = samples()[size_t(state.range(0))];
    state.SetLabel(s.kind);
    const size_t bytes = std::filesystem::file_size(s.path);
    std::vector<double> tLoad, tBase;
    // Each side goes first in every other round, and each starts with the
    // heap trimmed: otherwise one side finds the pages the other freed still
    // mapped and pays no page faults for them, and which side that favours
    // changes with how the two happen to interleave their allocations.
    auto timed = [](const std::function<void()> &work) {
        malloc_trim(0);
        const double start = threadSeconds();
        work();
        return threadSeconds() - start;
    };
    bool loaderFirst = true;
    for (auto _ : state) {
        if (loaderFirst) {
            tLoad.push_back(timed([&] { loadOnce(s); }));
            tBase.push_back(timed([&] { baselineOnce(s); }));
        } else {
            tBase.push_back(timed([&] { baselineOnce(s); }));
            tLoad.push_back(timed([&] { loadOnce(s); }));
        }
        loaderFirst = !loaderFirst;
    }
    state.counters["load_ms"] = median(tLoad) * 1000.0;
    state.counters["baseline_ms"] = median(tBase) * 1000.0;
    state.counters["time_ratio"] = median(tLoad) / median(tBase);
    state.counters["load_peak_MB_per_MB"] = peakPerMb([&] { loadOnce(s); }, bytes);
    state.counters["baseline_peak_MB_per_MB"] = peakPerMb([&] { baselineOnce(s); }, bytes);
}

} // namespace

BENCHMARK(BM_LoadBesideBaseline)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK_MAIN();
