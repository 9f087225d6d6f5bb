/*
 * Finds a running instance through its socket file and hands it one command line.
 * findRunningInstance goes through the folder's socket files in name order, connects to each
 * candidate with connectTo and returns the first connection whose peer runs as the same user,
 * removing files left by ended processes on the way. sendCommandLine then writes the line as a
 * single frame and closes the connection, so a connection carries at most one line. The sockets
 * are non-blocking, and a deadline limits the waiting in both steps.
 */
#include "instance/InstanceClient.h"

#include "instance/HandOverFrame.h"
#include "instance/RuntimeFolder.h"
#include "LocalAddress.h"
#include "SystemError.h"
#include "PeerUser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::instance {

namespace {

// lstat looks at the name itself, so a symbolic link is refused even when it points to a socket of
// this user.
bool isOwnSocketFile(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_uid == geteuid();
}

// Signal 0 delivers nothing and only tests the pid. Only ESRCH counts as gone: EPERM means that
// the process exists but belongs to someone else.
bool processIsGone(qint64 pid)
{
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// A connected socket to path, or -1 with *error set to the errno of the
// failure. A server whose queue is full is waited for until the deadline.
int connectTo(const QString &path, int timeoutMs, int *error)
{
    sockaddr_un address{};
    if (!localAddress(path, address)) {
        *error = ENAMETOOLONG;
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    // The deadline is checked only after a failed attempt, so even a timeout of 0 makes one try.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        const int failure = errno;
        if (failure == EINTR)
            continue;
        // A local socket answers at once, or says that its queue is full.
        if (failure != EAGAIN || deadline.hasExpired()) {
            close(fd);
            *error = failure == EAGAIN ? ETIMEDOUT : failure;
            return -1;
        }
        // Two milliseconds between attempts keep the wait for a full queue from spinning.
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

// Resetting the descriptor to -1 makes a second call harmless; otherwise it could close an
// unrelated file that had been given the same number.
void InstanceConnection::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::unique_ptr<InstanceConnection> findRunningInstance(const QString &folder,
                                                        const std::optional<QString> &caption,
                                                        int connectTimeoutMs)
{
    // Without a caption the hash is not compared, and an instance of any caption will do.
    const QString wantedHash = caption ? captionHash(*caption) : QString();
    const qint64 ownPid = getpid();
    // QDir lists sockets as system entries, so QDir::System is needed for them to appear at all.
    QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const auto parsed = parseSocketFileName(name);
        if (!parsed || parsed->pid == ownPid || (caption && parsed->hash != wantedHash))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (!isOwnSocketFile(path))
            continue;
        int error = 0;
        auto connection = std::make_unique<InstanceConnection>(connectTo(path, connectTimeoutMs, &error));
        if (connection->isConnected()) {
            if (const auto uid = peerUser(connection->descriptor()); uid && *uid == geteuid())
                return connection;
            continue;
        }
        // Refused: nobody listens there. The file goes only when the process
        // named in it is gone, so a starting instance keeps its name.
        if (error == ECONNREFUSED && processIsGone(parsed->pid))
            QFile::remove(path);
    }
    return nullptr;
}

HandOverResult sendCommandLine(InstanceConnection &connection, std::u16string_view line, int timeoutMs)
{
    static constexpr std::u16string_view kBringToFront = u"-BringToFront";
    const std::u16string_view text = line.empty() ? kBringToFront : line;
    HandOverResult result;
    // Checked before anything is written, so an overlong line never reaches the peer in part; this
    // return also leaves the connection open.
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
    auto fail = [&](int code) {
        result.error = QStringLiteral("The command line could not be handed over to the running "
                                      "instance of Vandrel Lite: %1")
                           .arg(systemError(code));
        connection.close();
        return result;
    };
    if (!connection.isConnected())
        return fail(ENOTCONN);
    const QByteArray frame = encodeFrame(kHandOverMessage, 0, text);
    // One deadline covers the whole frame, however many partial sends it takes.
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = send(connection.descriptor(), frame.constData() + sent,
                               static_cast<size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means that the socket's buffer is full; the code then falls through to poll until
        // there is room for the rest.
        if (n < 0 && errno != EAGAIN)
            return fail(errno);
        pollfd ready{connection.descriptor(), POLLOUT, 0};
        const int waited = poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
        if (waited == 0 || deadline.hasExpired())
            return fail(ETIMEDOUT);
        if (waited < 0 && errno != EINTR)
            return fail(errno);
    }
    // Sent means that the system took every byte of the frame, not that the other instance has
    // already read it.
    connection.close();
    result.status = HandOverStatus::Sent;
    return result;
}

} // namespace vandrel::instance
