#include "instance/InstanceServer.h"

#include "instance/HandOverFrame.h"
#include "LocalAddress.h"
#include "SystemError.h"
#include "PeerUser.h"

#include <QFile>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::instance {

namespace {

constexpr std::size_t kMaxWaitingTexts = 64;
constexpr int kListenBacklog = 50;

// One accepted connection: its bytes go through a frame reader, each frame
// to the server. Dropped at the end of its stream, on a bad frame, or when
// the server closes.
class Connection final : public QObject {
public:
    // Gets each whole frame, or Oversize; false drops the connection.
    using FrameHandler = std::function<bool(FrameReader::Result, HandOverFrame &)>;

    Connection(int fd, QObject *hub, FrameHandler handler)
        : QObject(hub), fd_(fd), notifier_(fd, QSocketNotifier::Read, this), handler_(std::move(handler))
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
    }
    ~Connection() override { closeDescriptor(); }

    // Stops reading at once and goes when the event loop next runs: the
    // server may close while one of its connections is delivering a frame.
    void drop()
    {
        closeDescriptor();
        deleteLater();
    }

private:
    void closeDescriptor()
    {
        notifier_.setEnabled(false);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    // One read each time the socket has bytes (it tells again while more
    // wait), its frames taken before the next: a peer that keeps writing
    // cannot hold the thread, and nothing is read after the read that
    // brought a refused frame's header.
    void readAvailable()
    {
        char chunk[kFrameHeaderBytes + 2 * kMaxFrameUnits];
        ssize_t n;
        do
            n = ::read(fd_, chunk, sizeof chunk);
        while (n < 0 && errno == EINTR);
        if (n < 0 && errno == EAGAIN)
            return;
        const bool ended = n <= 0;
        if (n > 0)
            reader_.append(QByteArray(chunk, n));
        HandOverFrame frame;
        while (fd_ >= 0) {
            const FrameReader::Result result = reader_.next(&frame);
            if (result == FrameReader::Result::NeedMore)
                break;
            if (!handler_(result, frame)) {
                drop();
                return;
            }
        }
        if (ended && fd_ >= 0)
            drop();
    }

    int fd_;
    QSocketNotifier notifier_;
    FrameHandler handler_;
    FrameReader reader_;
};

} // namespace

struct InstanceServer::Impl {
    // Parent of the listening notifier and of every connection; none while
    // not listening.
    std::unique_ptr<QObject> hub;
    int listenFd = -1;
    QString path;
    Receiver receiver;
    RefusalObserver refusalObserver;
    std::deque<std::u16string> waiting;

    void refuse(const QString &reason)
    {
        if (refusalObserver)
            refusalObserver(reason);
    }

    void deliver(std::u16string text)
    {
        if (receiver) {
            receiver(text);
        } else if (waiting.size() < kMaxWaitingTexts) {
            waiting.push_back(std::move(text));
        }
    }

    // False when the connection must be dropped.
    bool handle(FrameReader::Result result, HandOverFrame &frame)
    {
        if (result == FrameReader::Result::Oversize) {
            refuse(QStringLiteral("oversize frame refused"));
            return false;
        }
        if (frame.message != kHandOverMessage || frame.wParam != 0) {
            refuse(QStringLiteral("frame of message %1 ignored").arg(frame.message));
            return true;
        }
        if (frame.text.size() > static_cast<std::size_t>(kMaxKeptUnits))
            frame.text.resize(kMaxKeptUnits);
        deliver(std::move(frame.text));
        return true;
    }

    void accept()
    {
        for (;;) {
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            // Only a process of the same user may hand anything over.
            const std::optional<uid_t> uid = peerUser(fd);
            if (!uid || *uid != geteuid()) {
                ::close(fd);
                refuse(uid ? QStringLiteral("peer of user id %1 refused").arg(*uid)
                           : QStringLiteral("peer credentials unavailable"));
                continue;
            }
            new Connection(fd, hub.get(), [this](FrameReader::Result result, HandOverFrame &frame) {
                return handle(result, frame);
            });
        }
    }

    // Ends listening and every connection and removes the socket file. The
    // objects go later unless now, as this may run inside one of them.
    void stop(bool now)
    {
        if (!hub)
            return;
        QFile::remove(path);
        path.clear();
        for (QObject *child : hub->children()) {
            if (auto *connection = dynamic_cast<Connection *>(child))
                connection->drop();
        }
        for (QSocketNotifier *notifier : hub->findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly))
            notifier->setEnabled(false);
        ::close(listenFd);
        listenFd = -1;
        if (now)
            hub.reset();
        else
            hub.release()->deleteLater();
    }
};

InstanceServer::InstanceServer() : d(std::make_unique<Impl>()) {}

InstanceServer::~InstanceServer()
{
    d->stop(true);
}

bool InstanceServer::listen(const QString &socketPath, QString *error)
{
    close();
    auto failed = [&](int code) {
        if (error)
            *error = QStringLiteral("Cannot listen on \"%1\": %2").arg(socketPath, systemError(code));
        return false;
    };
    sockaddr_un address{};
    if (!localAddress(socketPath, address))
        return failed(ENAMETOOLONG);
    QFile::remove(socketPath);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(errno);
    // The socket is the user's alone (the folder it lies in is too).
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        chmod(address.sun_path, S_IRWXU) != 0 || ::listen(fd, kListenBacklog) != 0) {
        const int code = errno;
        ::close(fd);
        return failed(code);
    }
    d->hub = std::make_unique<QObject>();
    d->listenFd = fd;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, d->hub.get());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { d->accept(); });
    d->path = socketPath;
    return true;
}

bool InstanceServer::isListening() const
{
    return d->listenFd >= 0;
}

QString InstanceServer::socketPath() const
{
    return d->path;
}

void InstanceServer::close()
{
    d->stop(false);
}

void InstanceServer::setReceiver(Receiver receiver)
{
    d->receiver = std::move(receiver);
    while (d->receiver && !d->waiting.empty()) {
        std::u16string text = std::move(d->waiting.front());
        d->waiting.pop_front();
        d->receiver(text);
    }
}

void InstanceServer::setRefusalObserver(RefusalObserver observer)
{
    d->refusalObserver = std::move(observer);
}

} // namespace vandrel::instance
