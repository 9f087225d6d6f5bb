#include "instance/InstanceClient.h"

#include "instance/HandOverFrame.h"
#include "instance/RuntimeFolder.h"
#include "PeerUser.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::instance {

namespace {

bool isOwnSocketFile(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == geteuid();
}

bool processIsGone(qint64 pid)
{
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

std::unique_ptr<QLocalSocket> findRunningInstance(const QString &folder,
                                                  const std::optional<QString> &caption,
                                                  int connectTimeoutMs)
{
    const QString wantedHash = caption ? captionHash(*caption) : QString();
    const qint64 ownPid = getpid();
    QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const auto parsed = parseSocketFileName(name);
        if (!parsed || parsed->pid == ownPid || (caption && parsed->hash != wantedHash))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (!isOwnSocketFile(path))
            continue;
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path);
        if (socket->waitForConnected(connectTimeoutMs)) {
            if (const auto uid = peerUser(*socket); uid && *uid == geteuid())
                return socket;
            socket->abort();
            continue;
        }
        // Refused: nobody listens there. The file goes only when the process
        // named in it is gone, so a starting instance keeps its name.
        if (socket->error() == QLocalSocket::ConnectionRefusedError && processIsGone(parsed->pid))
            QFile::remove(path);
    }
    return nullptr;
}

HandOverResult sendCommandLine(QLocalSocket &socket, std::u16string_view line, int timeoutMs)
{
    static constexpr std::u16string_view kBringToFront = u"-BringToFront";
    const std::u16string_view text = line.empty() ? kBringToFront : line;
    HandOverResult result;
    if (static_cast<qsizetype>(text.size()) > kMaxSentUnits) {
        result.status = HandOverStatus::TooLong;
        result.error = QStringLiteral(
                           "The command line (%1 characters) is too long to be handed over to the "
                           "running instance of Vandrel Lite, which accepts at most %2 characters. "
                           "Nothing was opened; please open fewer files at a time.")
                           .arg(text.size())
                           .arg(kMaxSentUnits);
        return result;
    }
    const QByteArray frame = encodeFrame(kHandOverMessage, 0, text);
    if (socket.write(frame) != frame.size()) {
        result.error = QStringLiteral("The command line could not be handed over to the running "
                                      "instance of Vandrel Lite: %1")
                           .arg(socket.errorString());
        return result;
    }
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs)) {
            result.error = QStringLiteral("The command line could not be handed over to the "
                                          "running instance of Vandrel Lite: %1")
                               .arg(socket.errorString());
            socket.abort();
            return result;
        }
    }
    socket.disconnectFromServer();
    result.status = HandOverStatus::Sent;
    return result;
}

} // namespace vandrel::instance
