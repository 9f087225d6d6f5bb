// Start-up as the user sees it, under a private X server (Xvfb): from the
// moment the process is started until its main window is on the screen
// (mapped) and takes a key, for the program beside the least a window with
// an editor takes (minimal_window: a Qt main window holding one
// QsciScintilla, at the same place and size), turn about in one loop (each
// side first in every other round). Medians of the rounds:
//   ours_ms, minimal_ms        process start until the window has taken a key
//                              (time_ratio: ours over minimal)
//   ours_map_ms, minimal_map_ms  process start until the main window is mapped
//   ours_cpu_ms, minimal_cpu_ms  processor time the process used until it took
//                              the key, all threads (cpu_ratio)
//
// "Takes a key": a key ("x") is sent to the window as soon as it is mapped,
// and again every 5 ms, until the window's title shows that its text changed
// ("**", as the program's caption shows a changed document). A key that
// arrives before the editor is ready is lost and the next one counts: the
// time is when the first key the window took has shown.
//
// The program starts as a returning user starts it: with an empty command
// line, in a profile where it has run once before (its first start writes
// the settings; it is not counted), with the start-up tips turned off (a
// window over the editor that takes the keys). Everything else is as the
// program's defaults have it, the splash and the five-minute, welcome and
// update timers included.
#include "x_session.h"

#include "platform/RegistryStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

vandrel::bench::XServer &xServer()
{
    static vandrel::bench::XServer server(QStringLiteral("1600x1000x24"));
    return server;
}

// Processor time of every thread of a process so far, from the scheduler's
// own account (nanoseconds, not clock ticks).
double processCpuMs(qint64 pid)
{
    double total = 0;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(base + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return total;
}

// A client of the X server that watches windows being mapped and their
// titles, and sends keys.
class Watcher {
public:
    explicit Watcher(const QString &display)
    {
        connection_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        netWmName_ = atom("_NET_WM_NAME");
        netWmPid_ = atom("_NET_WM_PID");
        windowType_ = atom("_NET_WM_WINDOW_TYPE");
        normalType_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        keycodeX_ = keycodeOf(0x78); // "x"
        xcb_flush(connection_);
        ok_ = keycodeX_ != 0;
    }
    ~Watcher() { xcb_disconnect(connection_); }
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    bool ok() const { return ok_; }

    // The next event, or null after timeoutMs.
    xcb_generic_event_t *next(int timeoutMs)
    {
        if (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
            return event;
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0)
            return nullptr;
        return xcb_poll_for_event(connection_);
    }

    // The process that made the window, as it says (0 when it does not).
    qint64 pidOf(xcb_window_t window)
    {
        const QByteArray value = property(window, netWmPid_, XCB_ATOM_CARDINAL);
        uint32_t pid = 0;
        if (value.size() >= 4)
            std::memcpy(&pid, value.constData(), 4);
        return pid;
    }

    // An ordinary window (not a splash, a dialog or a tool window): its
    // first type, the one it prefers, is the normal type (Qt names the
    // normal type after a splash's or a dialog's as a fallback).
    bool isNormal(xcb_window_t window)
    {
        const QByteArray value = property(window, windowType_, XCB_ATOM_ATOM);
        uint32_t type = 0;
        if (value.size() >= 4)
            std::memcpy(&type, value.constData(), 4);
        return type == normalType_;
    }

    QString title(xcb_window_t window)
    {
        return QString::fromUtf8(property(window, netWmName_, XCB_GET_PROPERTY_TYPE_ANY));
    }
    // Wakes the watcher when a property of the window changes.
    void watchProperties(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }

    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        QRect rect;
        if (reply)
            rect = QRect(reply->x, reply->y, reply->width, reply->height);
        free(reply);
        return rect;
    }

    // "x" pressed and released in the window.
    void sendKey(xcb_window_t window)
    {
        for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = keycodeX_;
            event.time = XCB_CURRENT_TIME;
            event.root = root_;
            event.event = window;
            event.child = XCB_NONE;
            event.event_x = event.root_x = 200;
            event.event_y = event.root_y = 300;
            event.same_screen = 1;
            xcb_send_event(connection_, 0, window,
                           type == XCB_KEY_PRESS ? uint32_t(XCB_EVENT_MASK_KEY_PRESS) : uint32_t(XCB_EVENT_MASK_KEY_RELEASE),
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }

    uint8_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        const uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<uint8_t>(count)), nullptr);
        uint8_t found = 0;
        if (reply) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int k = 0; k < count && !found; ++k)
                if (syms[k * reply->keysyms_per_keycode] == keysym)
                    found = static_cast<uint8_t>(first + k);
        }
        free(reply);
        return found;
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t netWmName_ = 0, netWmPid_ = 0, windowType_ = 0, normalType_ = 0;
    uint8_t keycodeX_ = 0;
    bool ok_ = false;
};

struct Start {
    bool ok = false;
    double mapMs = 0;   // until the main window was mapped
    double readyMs = 0; // until it had taken a key
    double cpuMs = 0;   // processor time until then
    QRect geometry;     // of the main window
};

// Starts a program and watches it until its main window has taken a key (at
// most 60 s), then ends it.
Start startAndType(Watcher &x, const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    Start start;
    while (xcb_generic_event_t *stale = x.next(0)) // of an earlier start
        free(stale);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const Clock::time_point t0 = Clock::now();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return start;
    const qint64 pid = process.processId();
    xcb_window_t window = XCB_NONE;
    Clock::time_point lastKey;
    while (msSince(t0) < 60000 && process.state() == QProcess::Running) {
        xcb_generic_event_t *event = x.next(window ? 1 : 20);
        if (event) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !window) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect && x.pidOf(map->window) == pid && x.isNormal(map->window)) {
                    window = map->window;
                    start.mapMs = msSince(t0);
                    x.watchProperties(window);
                    start.geometry = x.geometry(window);
                    x.sendKey(window);
                    lastKey = Clock::now();
                }
            }
            free(event);
        }
        // Not every change of the title comes as an event: it is read
        // after each event and each millisecond.
        if (window && x.title(window).contains(QStringLiteral("**"))) {
            start.readyMs = msSince(t0);
            start.cpuMs = processCpuMs(pid);
            start.ok = true;
            break;
        }
        if (window && msSince(lastKey) >= 5) {
            x.sendKey(window);
            lastKey = Clock::now();
        }
    }
    process.kill();
    process.waitForFinished(10000);
    return start;
}

// A profile in which the program has run once, with the start-up tips and
// the welcome box off.
bool prepareReturningUser(const vandrel::bench::PrivateProfile &profile)
{
    QProcess first;
    first.setProcessEnvironment(profile.environment());
    first.setStandardOutputFile(QProcess::nullDevice());
    first.setStandardErrorFile(QProcess::nullDevice());
    first.start(vandrel::bench::programPath(), {QStringLiteral("-Quit")});
    if (!first.waitForFinished(60000))
        first.kill(), first.waitForFinished();
    auto store = vandrel::RegistryStore::openDatabase(profile.path("registry") + QStringLiteral("/registry.sqlite"));
    const QString key = QStringLiteral("Software\\Orvane\\Vandrel Lite v6\\Editor\\Interface");
    auto clearBits = [&](const char *name, uint32_t bits) {
        vandrel::RegistryValue value;
        if (store->readValue(key, QString::fromLatin1(name), value) != vandrel::RegistryStore::Result::Ok)
            return false;
        const uint32_t flags = value.toNumber32().value_or(0);
        return store->writeValue(key, QString::fromLatin1(name), vandrel::RegistryValue::fromNumber32(flags & ~bits)) ==
               vandrel::RegistryStore::Result::Ok;
    };
    // the start-up tips and the welcome box, which a first start leaves on
    return clearBits("TipFlags", 0x2) && clearBits("Flags5", 0x40000);
}

void BM_StartUntilReadyForAKey(benchmark::State &state)
{
    const QString display = xServer().display();
    if (display.isEmpty()) {
        state.SkipWithError("no X server");
        return;
    }
    Watcher x(display);
    vandrel::bench::PrivateProfile profile(display);
    if (!prepareReturningUser(profile)) {
        state.SkipWithError("the program's first start wrote no settings");
        return;
    }
    if (!x.ok()) {
        state.SkipWithError("no connection to the X server");
        return;
    }
    const QString minimal = QStringLiteral(VANDREL_BENCH_DIR "/minimal_window");
    // One start of each, not counted: the files they read come into the
    // cache, and the minimal window learns the program's place and size.
    const Start first = startAndType(x, vandrel::bench::programPath(), {}, profile.environment());
    if (!first.ok) {
        state.SkipWithError("the program did not take a key");
        return;
    }
    const QRect g = first.geometry;
    const QStringList place = {QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y())};
    startAndType(x, minimal, place, profile.environment());

    std::vector<double> ours, theirs, oursMap, theirsMap, oursCpu, theirsCpu;
    bool oursFirst = true;
    for (auto _ : state) {
        Start a, b;
        if (oursFirst) {
            a = startAndType(x, vandrel::bench::programPath(), {}, profile.environment());
            b = startAndType(x, minimal, place, profile.environment());
        } else {
            b = startAndType(x, minimal, place, profile.environment());
            a = startAndType(x, vandrel::bench::programPath(), {}, profile.environment());
        }
        oursFirst = !oursFirst;
        if (!a.ok || !b.ok) {
            state.SkipWithError("a window did not take a key");
            return;
        }
        ours.push_back(a.readyMs);
        theirs.push_back(b.readyMs);
        oursMap.push_back(a.mapMs);
        theirsMap.push_back(b.mapMs);
        oursCpu.push_back(a.cpuMs);
        theirsCpu.push_back(b.cpuMs);
        state.SetIterationTime(a.readyMs / 1000.0);
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["minimal_ms"] = median(theirs);
    state.counters["time_ratio"] = median(ours) / median(theirs);
    state.counters["ours_map_ms"] = median(oursMap);
    state.counters["minimal_map_ms"] = median(theirsMap);
    state.counters["ours_cpu_ms"] = median(oursCpu);
    state.counters["minimal_cpu_ms"] = median(theirsCpu);
    state.counters["cpu_ratio"] = median(oursCpu) / median(theirsCpu);
}

BENCHMARK(BM_StartUntilReadyForAKey)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return vandrel::bench::runOutsideBenchmarks(argc, argv);
}
