#include "instance/InstanceServer.h"

#include "instance/HandOverFrame.h"
#include "PeerUser.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <deque>
#include <memory>

namespace vandrel::instance {

namespace {
constexpr std::size_t kMaxWaitingTexts = 64;
} // namespace

struct InstanceServer::Impl {
    std::unique_ptr<QLocalServer> server;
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

    void accept()
    {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            // Only a process of the same user may hand anything over.
            const std::optional<uid_t> uid = peerUser(*socket);
            if (!uid || *uid != geteuid()) {
                socket->abort();
                socket->deleteLater();
                refuse(uid ? QStringLiteral("peer of user id %1 refused").arg(*uid)
                           : QStringLiteral("peer credentials unavailable"));
                continue;
            }
            auto reader = std::make_shared<FrameReader>();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader] {
                read(socket, reader);
            });
            if (socket->bytesAvailable() > 0)
                read(socket, reader);
        }
    }

    // The reader is held here as well as by the connection, and the server
    // is checked after each delivery: a receiver may close the server.
    void read(QLocalSocket *socket, std::shared_ptr<FrameReader> reader)
    {
        reader->append(socket->readAll());
        HandOverFrame frame;
        while (server) {
            switch (reader->next(&frame)) {
            case FrameReader::Result::NeedMore:
                return;
            case FrameReader::Result::Oversize:
                socket->abort();
                socket->deleteLater();
                refuse(QStringLiteral("oversize frame refused"));
                return;
            case FrameReader::Result::Frame:
                if (frame.message != kHandOverMessage || frame.wParam != 0) {
                    refuse(QStringLiteral("frame of message %1 ignored").arg(frame.message));
                    break;
                }
                if (frame.text.size() > static_cast<std::size_t>(kMaxKeptUnits))
                    frame.text.resize(kMaxKeptUnits);
                deliver(std::move(frame.text));
                break;
            }
        }
    }
};

InstanceServer::InstanceServer() : d(std::make_unique<Impl>()) {}

InstanceServer::~InstanceServer()
{
    if (d->server) {
        d->server->close();
        d->server->disconnect();
        for (QLocalSocket *socket : d->server->findChildren<QLocalSocket *>())
            socket->disconnect();
        d->server.reset();
    }
}

bool InstanceServer::listen(const QString &socketPath, QString *error)
{
    close();
    QLocalServer::removeServer(socketPath);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath)) {
        if (error)
            *error = QStringLiteral("Cannot listen on \"%1\": %2").arg(socketPath, server->errorString());
        return false;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] { d->accept(); });
    d->server = std::move(server);
    d->path = socketPath;
    return true;
}

bool InstanceServer::isListening() const
{
    return d->server && d->server->isListening();
}

QString InstanceServer::socketPath() const
{
    return d->path;
}

void InstanceServer::close()
{
    if (!d->server)
        return;
    // close() may be called from a receiver, inside a slot of one of the
    // connections: cut every link back to us at once, delete later.
    QLocalServer *server = d->server.release();
    server->close();
    server->disconnect();
    for (QLocalSocket *socket : server->findChildren<QLocalSocket *>()) {
        socket->disconnect();
        socket->abort();
    }
    server->deleteLater();
    d->path.clear();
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
