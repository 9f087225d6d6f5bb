/*
 * Runs a D-Bus session bus of its own in a temporary folder, optionally with a keyring daemon as
 * its secrets service. The constructor writes the service files and bus config, starts the daemon
 * and takes the bus address from its output; the destructor stops it. The first step that fails
 * sets error_ and ends the setup, leaving address_ empty, so callers have to look at the error
 * before connecting.
 */
#include "private_bus.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

// True only if the whole text was accepted. The file is closed on return, before a daemon reads
// it.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

PrivateBus::PrivateBus(bool withKeyring)
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString root = dir_.path();
    for (const char *sub : {"socket", "services", "data", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The XDG rules ask for a runtime folder that only its owner can enter.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (withKeyring) {
        if (keyring.isEmpty()) {
            error_ = QStringLiteral("gnome-keyring-daemon is not installed");
            return;
        }
        // The bus starts the daemon through a small script that feeds it the
        // keyring password on standard input: the login keyring is created and
        // unlocked (an empty password would leave it locked).
        const QString script = root + QStringLiteral("/start-keyring.sh");
        // printf adds no newline that could become part of the password, and exec turns the shell
        // into the daemon, so no extra process stays in between.
        const QByteArray scriptText = "#!/bin/sh\nprintf 'vandrel-test' | exec '" + keyring.toUtf8() +
                                      "' --foreground --unlock --components=secrets\n";
        // The bus runs the script when a client first asks for this name, so the script must be
        // executable.
        const QByteArray service =
            "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=" + script.toUtf8() + "\n";
        if (!writeText(script, scriptText) ||
            !QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
            !writeText(root + QStringLiteral("/services/org.freedesktop.secrets.service"), service)) {
            error_ = QStringLiteral("cannot write the service files");
            return;
        }
    }
    // With unix:dir the bus picks the socket name itself, so the address is known only once it is
    // printed.
    const QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
        (root + QStringLiteral("/socket")).toUtf8() + "</listen>\n  <servicedir>" +
        (root + QStringLiteral("/services")).toUtf8() +
        "</servicedir>\n"
        "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    const QString configPath = root + QStringLiteral("/bus.conf");
    if (!writeText(configPath, config)) {
        error_ = QStringLiteral("cannot write the bus config");
        return;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    // Processes started by this bus must not find the user's real session bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    bus_.setProcessEnvironment(env);
    bus_.setProcessChannelMode(QProcess::SeparateChannels);
    bus_.setStandardErrorFile(QProcess::nullDevice());
    // --nofork keeps the daemon our direct child, so the destructor can stop it.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    if (!bus_.waitForStarted(10000)) {
        error_ = QStringLiteral("dbus-daemon did not start");
        return;
    }
    QByteArray line;
    // The address may arrive in pieces. The loop ends at the newline, or when nothing comes for
    // ten seconds or the daemon exits.
    while (!line.contains('\n') && bus_.waitForReadyRead(10000))
        line += bus_.readAllStandardOutput();
    address_ = QString::fromUtf8(line).trimmed();
    if (address_.isEmpty())
        error_ = QStringLiteral("dbus-daemon printed no address");
}

PrivateBus::~PrivateBus()
{
    // A polite request first, then a kill after five seconds.
    if (bus_.state() != QProcess::NotRunning) {
        bus_.terminate();
        if (!bus_.waitForFinished(5000)) {
            bus_.kill();
            bus_.waitForFinished(5000);
        }
    }
}
