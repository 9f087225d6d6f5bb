// What the benchmarks that watch the running program from outside share: a
// private X server (Xvfb) for the whole run, and a fresh private profile
// (home, configuration, data, runtime folder, registry) for a program
// started on it.
#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

namespace vandrel::bench {

inline QString programPath()
{
    return QStringLiteral(VANDREL_PROGRAM_DIR "/vandrel");
}

// A private X server for the whole run.
class XServer {
public:
    explicit XServer(const QString &screen = QStringLiteral("1280x800x24"))
    {
        for (int n = 71; n < 200 && display_.isEmpty(); ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            server_.start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                                   QStringLiteral("0"), screen, QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp")});
            if (!server_.waitForStarted(5000))
                return;
            QDeadlineTimer deadline(10000);
            while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !deadline.hasExpired() &&
                   server_.state() == QProcess::Running)
                QThread::msleep(20);
            if (server_.state() == QProcess::Running && !deadline.hasExpired())
                display_ = QStringLiteral(":%1").arg(n);
            else
                server_.kill(), server_.waitForFinished();
        }
    }
    ~XServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill(), server_.waitForFinished();
        }
    }
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    const QString &display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// A private profile: every folder the program writes to lies in one
// temporary folder, so that each start finds only what the benchmark put
// there. The environment starts programs on `display`.
class PrivateProfile {
public:
    explicit PrivateProfile(const QString &display)
    {
        for (const char *sub : {"home/.config", "home/.local/share", "home/.cache", "home/.local/state", "run", "tmp",
                                "registry"})
            QDir().mkpath(path(sub));
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display);
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env_.insert(QStringLiteral("HOME"), path("home"));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), path("home/.config"));
        env_.insert(QStringLiteral("XDG_DATA_HOME"), path("home/.local/share"));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), path("home/.cache"));
        env_.insert(QStringLiteral("XDG_STATE_HOME"), path("home/.local/state"));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env_.insert(QStringLiteral("TMPDIR"), path("tmp"));
        env_.insert(QStringLiteral("VANDREL_REGISTRY_DIR"), path("registry"));
        // the message boxes of a first start are written down, not shown
        env_.insert(QStringLiteral("VANDREL_MESSAGE_BOX_LOG"), path("boxes.log"));
        env_.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }
    QString path(const char *sub) const { return dir_.path() + QLatin1Char('/') + QLatin1String(sub); }
    const QProcessEnvironment &environment() const { return env_; }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
};

// The main of a benchmark program that watches the program from outside.
inline int runOutsideBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vandrel::bench
