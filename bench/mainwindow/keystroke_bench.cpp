// A key typed in the main window, as the user types it: the key goes in
// through the window (shortcuts first, then the editor view that has the
// focus), the event loop handles what the key set going (the document's
// queued notices, the program's handlers), and the view is painted again.
// Each key is timed from the moment it is sent until the event loop is
// about to wait again after the paint that shows it. Beside it, the same key
// in a plain QsciScintilla with QsciLexerHTML showing the same file, with
// the same font, size, margins and word wrap, in a window of its own: turn
// about in one loop (each side first in every other round).
//
// The program runs here as it runs for the user (off screen): its main
// window with the program's default settings (word wrap on), its idle
// passes and timers, the page opened through File Open's own path (see
// window_sides.h).
//
// On each of the three pages of bench_pages.h (the argument), keys at the
// top (line 10), the middle (line 50,000) and the end (10 lines before it):
// "x" typed, then taken back with Backspace. Two cases:
//   BM_KeyWhilePageWraps  the keys half a second after both sides opened
//     the page, while both editors still wrap it in the background (about
//     ten seconds for 100,000 lines): a key waits for a background pass
//     under way when it comes, and the plain editor runs its passes between
//     the key and the paint (ours hold them until the key is shown); with
//     the first keys after opening.
//   BM_KeyOnQuietPage  the keys on the page once it is wrapped and coloured
//     whole on both sides and the program has been idle for a second (see
//     untilPageQuiet), and before every key the page quiet again for 0.3 s
//     (no background pass of either editor, the main thread idle).
// Counters (milliseconds, medians of the rounds):
//   ours_top_ms, plain_top_ms, top_ratio (and _middle_, _end_): wall time of
//     a key, ours, the plain editor's, ours over theirs
//   ours_top_cpu_ms ... top_cpu_ratio: processor time of the main thread
//     for the same keys (the machine is shared: the ratio to trust when it
//     is busy)
//   BM_KeyWhilePageWraps only:
//   ours_first_ms, plain_first_ms, first_ratio (and the _cpu_ ones): the
//     first key after the page was opened, typed as soon as the page is on
//     the screen (each round opens the page afresh on each side)
//   ours_first_max_ms, plain_first_max_ms: the slowest of the first keys
//   BM_KeyOnQuietPage only:
//   quiet_after_s: from opening the page on both sides until it was quiet
//     (both sides wrap in the one event loop, so it is the two together)
#include "bench_pages.h"
#include "window_sides.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

using namespace vandrel::bench;

QString pageFileOf(Page page)
{
    static QTemporaryDir dir;
    return pageFile(page, dir.path());
}

void putCaret(QsciScintilla *view, int line)
{
    view->setCursorPosition(line, 2);
    view->ensureLineVisible(line);
}

struct Samples {
    std::vector<double> wall, cpu;
    void add(const Span &t)
    {
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
};

// The first key after opening: the loop run until the view has painted the
// page, then "x" at once (and Backspace, untimed, so that the document can
// be closed unchanged).
Span firstKey(QsciScintilla *view)
{
    PaintWatch watch(view->viewport());
    untilPainted(watch, Clock::now(), threadCpuMs());
    const Span t = typeKey(view, Qt::Key_X);
    typeKey(view, Qt::Key_Backspace);
    return t;
}

const std::pair<const char *, int> kPlaces[] = {{"top", 10}, {"middle", kPageLines / 2}, {"end", kPageLines - 10}};

// Each round: at each place, the caret put there on both sides and the
// loop run (afterMove), then "x" and Backspace typed on each side, the sides
// turn about, the loop run after every key (afterKey).
template <typename AfterMove, typename AfterKey>
void keysAtPlaces(benchmark::State &state, QsciScintilla *oursView, QsciScintilla *plainView,
                  std::map<std::string, Samples> &tOurs, std::map<std::string, Samples> &tPlain, AfterMove afterMove,
                  AfterKey afterKey)
{
    bool oursFirstKey = true;
    for (auto _ : state) {
        double roundMs = 0;
        for (const auto &[name, line] : kPlaces) {
            putCaret(oursView, line);
            putCaret(plainView, line);
            afterMove();
            for (Qt::Key key : {Qt::Key_X, Qt::Key_Backspace}) {
                Span a, b;
                if (oursFirstKey) {
                    a = typeKey(oursView, key);
                    afterKey();
                    b = typeKey(plainView, key);
                } else {
                    b = typeKey(plainView, key);
                    afterKey();
                    a = typeKey(oursView, key);
                }
                afterKey();
                oursFirstKey = !oursFirstKey;
                tOurs[name].add(a);
                tPlain[name].add(b);
                roundMs += a.wallMs;
            }
        }
        state.SetIterationTime(roundMs / 1000.0);
    }
}

void report(benchmark::State &state, const std::string &name, const Samples &o, const Samples &p)
{
    state.counters["ours_" + name + "_ms"] = median(o.wall);
    state.counters["plain_" + name + "_ms"] = median(p.wall);
    state.counters[name + "_ratio"] = median(o.wall) / median(p.wall);
    state.counters["ours_" + name + "_cpu_ms"] = median(o.cpu);
    state.counters["plain_" + name + "_cpu_ms"] = median(p.cpu);
    state.counters[name + "_cpu_ratio"] = median(o.cpu) / median(p.cpu);
}

// The page of the benchmark's argument in a file; empty, and the benchmark
// skipped, when the page's source is missing.
QString benchmarkPage(benchmark::State &state)
{
    const QString file = pageFileOf(static_cast<Page>(state.range(0)));
    if (file.isEmpty())
        state.SkipWithError("the page's source is missing (packages git-doc and libjs-jquery)");
    return file;
}

// The counters of the three places, and the page's name.
void reportPlaces(benchmark::State &state, std::map<std::string, Samples> &tOurs,
                  std::map<std::string, Samples> &tPlain)
{
    for (const auto &[name, line] : kPlaces)
        report(state, name, tOurs[name], tPlain[name]);
    state.SetLabel(pageName(static_cast<Page>(state.range(0))));
}

void BM_KeyWhilePageWraps(benchmark::State &state)
{
    const QString file = benchmarkPage(state);
    if (file.isEmpty())
        return;
    OurSide &ours = OurSide::instance();
    PlainSide plain(ours.view());

    // First keys: each round opens the page afresh on both sides.
    Samples oursFirst, plainFirst;
    for (int round = 0; round < 5; ++round) {
        auto runOurs = [&] {
            if (!ours.open(file))
                std::abort();
            oursFirst.add(firstKey(ours.view()));
            ours.close();
        };
        auto runPlain = [&] {
            plain.open(file);
            plainFirst.add(firstKey(plain.view()));
            plain.close();
        };
        if (round % 2 == 0) {
            runOurs();
            runPlain();
        } else {
            runPlain();
            runOurs();
        }
    }

    // Keys on an open page, at the top, the middle and the end.
    if (!ours.open(file))
        std::abort();
    plain.open(file);
    settle(500);
    std::map<std::string, Samples> tOurs, tPlain;
    keysAtPlaces(
        state, ours.view(), plain.view(), tOurs, tPlain, [] { settle(100); }, [] { settle(30); });
    ours.close();
    plain.close();

    reportPlaces(state, tOurs, tPlain);
    report(state, "first", oursFirst, plainFirst);
    state.counters["ours_first_max_ms"] = *std::max_element(oursFirst.wall.begin(), oursFirst.wall.end());
    state.counters["plain_first_max_ms"] = *std::max_element(plainFirst.wall.begin(), plainFirst.wall.end());
}

void BM_KeyOnQuietPage(benchmark::State &state)
{
    const QString file = benchmarkPage(state);
    if (file.isEmpty())
        return;
    OurSide &ours = OurSide::instance();
    PlainSide plain(ours.view());
    if (!ours.open(file))
        std::abort();
    plain.open(file);
    const std::vector<QsciScintilla *> views{ours.view(), plain.view()};
    const double quietAfter = untilPageQuiet(views, 1000, true);
    if (quietAfter >= 60000) {
        state.SkipWithError("the page was not quiet within a minute");
        ours.close();
        plain.close();
        return;
    }
    std::map<std::string, Samples> tOurs, tPlain;
    const auto quiet = [&] { untilPageQuiet(views, 300, false, 30000); };
    keysAtPlaces(
        state, ours.view(), plain.view(), tOurs, tPlain,
        [&] {
            settle(100);
            quiet();
        },
        quiet);
    ours.close();
    plain.close();

    reportPlaces(state, tOurs, tPlain);
    state.counters["quiet_after_s"] = quietAfter / 1000;
}

BENCHMARK(BM_KeyWhilePageWraps)
    ->Arg(static_cast<int>(Page::Mixed))
    ->Arg(static_cast<int>(Page::RealRepeated))
    ->Arg(static_cast<int>(Page::Scripts))
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_KeyOnQuietPage)
    ->Arg(static_cast<int>(Page::Mixed))
    ->Arg(static_cast<int>(Page::RealRepeated))
    ->Arg(static_cast<int>(Page::Scripts))
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return vandrel::bench::runWindowBenchmarks(argc, argv);
}
