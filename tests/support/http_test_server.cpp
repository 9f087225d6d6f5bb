/*
 * Runs a small HTTP or HTTPS server on a free local port and answers the first complete request of
 * each connection with a reply from the handler, or a 404 page without one. New sockets go through
 * accept, readFrom gathers their bytes until parseRequest finds a whole request, and answer writes
 * the reply and closes, cuts off or stalls the connection. The bytes gathered per socket live in
 * one static table shared by all servers in the process, so each server must take its own sockets
 * out. It all runs on signals, so an event loop has to be running.
 */
#include "http_test_server.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vandrel::test {

namespace {

// What has arrived on a connection so far.
struct Pending {
    QByteArray data;
    // Set once a request has been taken; later bytes are still read and kept but never parsed.
    bool answered = false;
};

QHash<QTcpSocket *, Pending> &pendingOf()
{
    static QHash<QTcpSocket *, Pending> pending;
    return pending;
}

// Parses a complete request from data; false while more must arrive.
bool parseRequest(const QByteArray &data, HttpTestRequest &request)
{
    // The body length comes from Content-Length alone. For "POST /a HTTP/1.1" with
    // "Content-Length: 3", the blank line is found at 35, so 35 + 4 + 3 = 42 bytes must be there
    // before the request counts as complete.
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.version = first.value(2);
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Needs the headers filled in above; a missing header reads as empty and converts to 0,
    // meaning no body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (data.size() < end + 4 + length)
        return false;
    request.body = data.mid(end + 4, length);
    request.raw = data.left(end + 4 + length);
    return true;
}

} // namespace

// The first match wins, and an absent header gives the same empty result as an empty one;
// hasHeader tells them apart.
QByteArray HttpTestRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

bool HttpTestRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

HttpTestReply HttpTestReply::page(int status, const QByteArray &reason, const QByteArray &contentType,
                                  const QByteArray &body, const QList<QByteArray> &extra)
{
    // The head ends without a line break, since answer adds the blank line; extra lines must come
    // without line ends too.
    HttpTestReply reply;
    reply.head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason;
    if (!contentType.isEmpty())
        reply.head += "\r\nContent-Type: " + contentType;
    reply.head += "\r\nContent-Length: " + QByteArray::number(body.size());
    for (const QByteArray &line : extra)
        reply.head += "\r\n" + line;
    reply.body = body;
    return reply;
}

HttpTestReply HttpTestReply::redirect(int status, const QByteArray &location, const QList<QByteArray> &extra)
{
    QList<QByteArray> lines = extra;
    lines.prepend("Location: " + location);
    return page(status, "Moved", "text/html", "<p>moved</p>", lines);
}

HttpTestServer::HttpTestServer(bool tls) : tls_(tls)
{
    if (tls) {
        certificateDir_ = std::make_unique<QTemporaryDir>();
        const QString dir = certificateDir_->path();
        QProcess openssl;
        // The key is written unencrypted, so it loads below without a passphrase, and the
        // certificate names the IP address that base() puts in its URLs, which a verifying client
        // compares.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"),
                       QStringLiteral("-out"), dir + QStringLiteral("/cert.pem"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // On failure the constructor returns before listening, and server_ gets no server, which
        // port() reports as 0.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        QFile certFile(dir + QStringLiteral("/cert.pem"));
        QFile keyFile(dir + QStringLiteral("/key.pem"));
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto *server = new QSslServer(this);
        server->setSslConfiguration(configuration);
        server_ = server;
    } else {
        server_ = new QTcpServer(this);
    }
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = server_->nextPendingConnection())
            accept(socket);
    });
    ok_ = server_->listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer()
{
    // Must run while the sockets still exist, because it asks each key for its parent. Entries
    // left behind would hold dangling pointers that the next server's destructor would follow.
    for (auto it = pendingOf().begin(); it != pendingOf().end();) {
        if (it.key()->parent() == this)
            it = pendingOf().erase(it);
        else
            ++it;
    }
}

quint16 HttpTestServer::port() const
{
    return server_ ? server_->serverPort() : 0;
}

QString HttpTestServer::base() const
{
    return (tls_ ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(port());
}

QString HttpTestServer::certificateFile() const
{
    return certificateDir_ ? certificateDir_->path() + QStringLiteral("/cert.pem") : QString();
}

void HttpTestServer::accept(QTcpSocket *socket)
{
    // Ownership moves from the listening server to this object; the destructor recognises its
    // sockets by this parent.
    socket->setParent(this);
    pendingOf().insert(socket, Pending{});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [socket] {
        pendingOf().remove(socket);
        socket->deleteLater();
    });
    // Bytes that arrived before readyRead was connected may raise no further signal, so they are
    // read now.
    if (socket->bytesAvailable() > 0)
        readFrom(socket);
}

void HttpTestServer::readFrom(QTcpSocket *socket)
{
    auto it = pendingOf().find(socket);
    if (it == pendingOf().end())
        return;
    it->data += socket->readAll();
    if (it->answered)
        return;
    HttpTestRequest request;
    if (!parseRequest(it->data, request))
        return;
    // Marked before answering, because writing can re-enter readFrom, and an abort removes the
    // table entry, after which the iterator must not be used.
    it->answered = true;
    requests_.append(request);
    answer(socket, request);
}

void HttpTestServer::answer(QTcpSocket *socket, const HttpTestRequest &request)
{
    HttpTestReply reply = handler_ ? handler_(request) : HttpTestReply::page(404, "Not Found", "text/plain", "none");
    if (reply.stall)
        return;
    // Holds its own copy of the reply, as a delayed send runs after this function has returned.
    auto send = [socket, reply] {
        socket->write(reply.head + "\r\n\r\n");
        // With closeAfter 5 and a 20-byte body from page(), the head promises 20 bytes and 5
        // follow. abort() drops unsent data, hence the flush and wait before it.
        if (reply.closeAfter >= 0) {
            socket->write(reply.body.left(reply.closeAfter));
            socket->flush();
            socket->waitForBytesWritten(1000);
            socket->abort();
            return;
        }
        socket->write(reply.body);
        socket->disconnectFromHost();
    };
    // The socket is the timer's context, so nothing is sent if it is destroyed during the delay.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

} // namespace vandrel::test
