// Opening a 20 MB HTML page in the main window (File Open's own path, with
// the program's view settings: word wrap on), beside a plain QsciScintilla
// with QsciLexerHTML and word wrap on opening the same file
// (QsciScintilla::read): turn about in one program (each side first in every
// other round). Counters (medians of the rounds):
//   ours_ms, plain_ms, time_ratio: from the start of the opening until the
//     first screen of the page is painted (wall time)
//   ours_cpu_ms, plain_cpu_ms, cpu_time_ratio: the same in processor time of
//     the main thread
//   ours_quiet_ms, plain_quiet_ms, quiet_ratio: until the window is quiet
//     (all its work after the opening done: the lines wrapped, the idle
//     passes run; see untilQuiet), wall time
//   ours_quiet_cpu_ms, plain_quiet_cpu_ms, quiet_cpu_ratio: the processor
//     time of the main thread until then
//   ours_added_per_file_byte, plain_added_per_file_byte: the resident memory
//     the opened page added once the window was quiet, per byte of the file
#include "window_sides.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace {

using namespace vandrel::bench;

long residentBytes()
{
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

const QString &bigFile()
{
    static QTemporaryDir dir;
    static const QString name = dir.path() + QStringLiteral("/big.html");
    if (!QFile::exists(name)) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write("<!DOCTYPE html>\n<html>\n<head><title>Big</title>\n<style>p { color: #333; }</style>\n</head>\n<body>\n");
        const QByteArray row = "<p class=\"row\">Caf\xc3\xa9 <b>bold</b> &amp; <a href=\"x.html\">link</a> text</p>\n";
        qint64 written = 0;
        while (written < 20 * 1024 * 1024)
            written += f.write(row);
        f.write("</body>\n</html>\n");
    }
    return name;
}

struct Opened {
    Span shown;
    Span quiet;
    long addedBytes = 0;
};

// Opens the file on one side (open() shows it), then follows the window
// until its first screen is painted and until it is quiet.
template <class Open, class View> Opened openAndFollow(Open &&open, View &&view)
{
    Opened o;
    const long before = residentBytes();
    const Clock::time_point t0 = Clock::now();
    const double c0 = threadCpuMs();
    open();
    PaintWatch watch(view()->viewport());
    o.shown = untilPainted(watch, t0, c0);
    o.quiet = untilQuiet(t0, c0);
    o.addedBytes = residentBytes() - before;
    return o;
}

void BM_OpenLargePageBesidePlainEditor(benchmark::State &state)
{
    const QString file = bigFile();
    OurSide &ours = OurSide::instance();
    PlainSide plain(ours.view());
    std::vector<double> tOurs, tPlain, cOurs, cPlain, qOurs, qPlain, qcOurs, qcPlain, mOurs, mPlain;
    bool oursFirst = true;
    for (auto _ : state) {
        Opened a, b;
        auto runOurs = [&] {
            a = openAndFollow([&] { if (!ours.open(file)) std::abort(); }, [&] { return ours.view(); });
            ours.close();
        };
        auto runPlain = [&] {
            b = openAndFollow([&] { plain.open(file); }, [&] { return plain.view(); });
            plain.close();
        };
        if (oursFirst) {
            runOurs();
            runPlain();
        } else {
            runPlain();
            runOurs();
        }
        oursFirst = !oursFirst;
        settle(200);
        tOurs.push_back(a.shown.wallMs);
        tPlain.push_back(b.shown.wallMs);
        cOurs.push_back(a.shown.cpuMs);
        cPlain.push_back(b.shown.cpuMs);
        qOurs.push_back(a.quiet.wallMs);
        qPlain.push_back(b.quiet.wallMs);
        qcOurs.push_back(a.quiet.cpuMs);
        qcPlain.push_back(b.quiet.cpuMs);
        mOurs.push_back(static_cast<double>(a.addedBytes));
        mPlain.push_back(static_cast<double>(b.addedBytes));
        state.SetIterationTime(a.shown.wallMs / 1000.0);
    }
    const double fileBytes = static_cast<double>(QFile(file).size());
    auto pair = [&](const char *name, const char *ratio, const std::vector<double> &o, const std::vector<double> &p) {
        state.counters[std::string("ours_") + name] = median(o);
        state.counters[std::string("plain_") + name] = median(p);
        state.counters[ratio] = median(o) / median(p);
    };
    pair("ms", "time_ratio", tOurs, tPlain);
    pair("cpu_ms", "cpu_time_ratio", cOurs, cPlain);
    pair("quiet_ms", "quiet_ratio", qOurs, qPlain);
    pair("quiet_cpu_ms", "quiet_cpu_ratio", qcOurs, qcPlain);
    state.counters["ours_added_per_file_byte"] = median(mOurs) / fileBytes;
    state.counters["plain_added_per_file_byte"] = median(mPlain) / fileBytes;
}
BENCHMARK(BM_OpenLargePageBesidePlainEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return vandrel::bench::runWindowBenchmarks(argc, argv);
}
