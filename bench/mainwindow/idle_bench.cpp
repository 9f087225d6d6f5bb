// What a running window costs while nothing happens: the program is started
// on a private X server (Xvfb) with a page open, left to settle, and then
// watched for ten seconds. The counters give the processor time it used and
// how often its threads woke up in that time, for a small page, a 50 MB one
// and 5 MB on one line.
//
// Wake-ups are voluntary context switches: each is one sleep of a thread that
// something then ended (a timer, an X event, a posted event). The main
// thread's figure is the one that counts; the rest are Qt's and the system
// libraries' own threads.
#include "x_session.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kWatchMs = 10000;

struct Usage {
    double cpuMs = 0;        // all threads
    double mainCpuMs = 0;    // the main thread
    long wakeups = 0;        // all threads
    long mainWakeups = 0;    // the main thread
};

struct ThreadSample {
    double cpuMs = 0;
    long wakeups = 0;
};

using Sample = std::map<long, ThreadSample>; // by thread id

long fieldAfter(const QByteArray &text, const char *name)
{
    const int at = text.indexOf(name);
    if (at < 0)
        return 0;
    int i = at + static_cast<int>(qstrlen(name));
    while (i < text.size() && (text[i] == ':' || text[i] == ' ' || text[i] == '\t'))
        ++i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = value * 10 + (text[i++] - '0');
    return value;
}

QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// utime + stime of one thread, in milliseconds.
double threadCpuMs(const QString &task)
{
    const QByteArray stat = readProc(task + QStringLiteral("/stat"));
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3); utime and stime are fields 14 and 15
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Sample sampleOf(qint64 pid)
{
    Sample sample;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = base + QLatin1Char('/') + tid;
        ThreadSample &t = sample[tid.toLong()];
        t.cpuMs = threadCpuMs(task);
        t.wakeups = fieldAfter(readProc(task + QStringLiteral("/status")), "\nvoluntary_ctxt_switches");
    }
    return sample;
}

double totalCpuMs(const Sample &sample)
{
    double total = 0;
    for (const auto &entry : sample)
        total += entry.second.cpuMs;
    return total;
}

// What the threads used between two samples; a thread that ended in between
// counts with nothing, one that started counts whole.
Usage usageBetween(const Sample &before, const Sample &after, qint64 pid)
{
    Usage u;
    for (const auto &[tid, now] : after) {
        const auto was = before.find(tid);
        const double cpu = now.cpuMs - (was == before.end() ? 0 : was->second.cpuMs);
        const long woke = now.wakeups - (was == before.end() ? 0 : was->second.wakeups);
        u.cpuMs += cpu;
        u.wakeups += woke;
        if (tid == pid) {
            u.mainCpuMs = cpu;
            u.mainWakeups = woke;
        }
    }
    return u;
}

vandrel::bench::XServer &xServer()
{
    static vandrel::bench::XServer server;
    return server;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString smallPage()
{
    const QString name = workDir().path() + QStringLiteral("/small.html");
    if (!QFile::exists(name)) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write("<!DOCTYPE html>\n<html>\n<head><title>Small</title>\n<style>p { color: #333; }</style>\n"
                "<script>function go() { return 1; }</script>\n</head>\n<body>\n"
                "<h1>A small page</h1>\n<p class=\"row\">Caf\xc3\xa9 <b>bold</b> &amp; <a href=\"x.html\">link</a></p>\n"
                "</body>\n</html>\n");
    }
    return name;
}

// A page written once per run: its head, then `piece` over and over until
// `size` bytes, then its tail.
QString writtenPage(const QString &fileName, const QByteArray &head, const QByteArray &piece, qint64 size,
                    const QByteArray &tail)
{
    const QString name = workDir().path() + QLatin1Char('/') + fileName;
    if (!QFile::exists(name)) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(head);
        QByteArray block;
        while (block.size() < (1 << 20))
            block += piece;
        for (qint64 written = 0; written < size;)
            written += f.write(block);
        f.write(tail);
    }
    return name;
}

const QByteArray kRow = "<p class=\"row\">Caf\xc3\xa9 <b>bold</b> &amp; <a href=\"x.html\">link</a> text</p>";

QString bigPage()
{
    return writtenPage(QStringLiteral("big.html"),
                       "<!DOCTYPE html>\n<html>\n<head><title>Big</title>\n<style>p { color: #333; }</style>\n</head>\n"
                       "<body>\n",
                       kRow + '\n', 50LL * 1024 * 1024, "</body>\n</html>\n");
}

// 5 MB of markup on one line: the caret sits on it once the page is open.
QString longLinePage()
{
    return writtenPage(QStringLiteral("line.html"),
                       "<!DOCTYPE html><html><head><title>One line</title></head><body>", kRow, 5LL * 1024 * 1024,
                       "</body></html>");
}

struct Run {
    Usage watched;
    double settleSeconds = 0;
    bool ok = false;
};

// Starts the program on the page, waits until it has opened it and gone
// quiet (at most 60 s), then watches it for kWatchMs.
Run watchIdle(const QString &page)
{
    Run run;
    const QString display = xServer().display();
    if (display.isEmpty() || page.isEmpty())
        return run;
    vandrel::bench::PrivateProfile profile(display);
    QProcess process;
    process.setProcessEnvironment(profile.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(vandrel::bench::programPath(), {page});
    if (!process.waitForStarted(10000))
        return run;
    const qint64 pid = process.processId();

    // Quiet: under 20 ms of processor time in the last second, after the
    // window had time to appear.
    QElapsedTimer clock;
    clock.start();
    double lastCpu = totalCpuMs(sampleOf(pid));
    qint64 quietSince = -1;
    while (clock.elapsed() < 60000 && process.state() == QProcess::Running) {
        QThread::msleep(1000);
        const double cpu = totalCpuMs(sampleOf(pid));
        const bool quiet = cpu - lastCpu < 20.0;
        lastCpu = cpu;
        if (!quiet) {
            quietSince = -1;
            continue;
        }
        if (quietSince < 0)
            quietSince = clock.elapsed();
        if (clock.elapsed() >= 3000 && clock.elapsed() - quietSince >= 1000)
            break;
    }
    run.settleSeconds = static_cast<double>(clock.elapsed()) / 1000.0;

    const Sample before = sampleOf(pid);
    QThread::msleep(kWatchMs);
    const Sample after = sampleOf(pid);
    run.ok = process.state() == QProcess::Running;
    run.watched = usageBetween(before, after, pid);

    process.kill();
    process.waitForFinished(10000);
    return run;
}

void report(benchmark::State &state, const QString &page)
{
    Run run;
    for (auto _ : state) {
        run = watchIdle(page);
        if (!run.ok) {
            state.SkipWithError("the program or the X server did not run");
            return;
        }
        state.SetIterationTime(kWatchMs / 1000.0);
    }
    state.counters["cpu_ms"] = run.watched.cpuMs;
    state.counters["main_cpu_ms"] = run.watched.mainCpuMs;
    state.counters["wakeups"] = static_cast<double>(run.watched.wakeups);
    state.counters["main_wakeups"] = static_cast<double>(run.watched.mainWakeups);
    state.counters["settle_s"] = run.settleSeconds;
}

void BM_IdleSmallPage(benchmark::State &state)
{
    report(state, smallPage());
}

void BM_IdleBigPage(benchmark::State &state)
{
    report(state, bigPage());
}

void BM_IdleLongLinePage(benchmark::State &state)
{
    report(state, longLinePage());
}

BENCHMARK(BM_IdleSmallPage)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleBigPage)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleLongLinePage)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return vandrel::bench::runOutsideBenchmarks(argc, argv);
}
