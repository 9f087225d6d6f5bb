// A small HTTP/1.1 server for tests, on 127.0.0.1 with a port of its own
// (plain, or TLS with a certificate made for the test). Each request is
// recorded with its raw bytes and answered by the handler the test gives:
// a page, a redirect, a stall, a connection closed mid-body, a wrong
// Content-Length, a large body. As a proxy it answers requests in absolute
// form like any other. It runs on the calling thread's event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace vandrel::test {

struct HttpTestRequest {
    QByteArray method;
    QByteArray target; // as on the request line ("/page" or "http://host/page")
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray raw; // everything received, head and body
    // The first header of that name (any case); null when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct HttpTestReply {
    QByteArray head; // status line and header lines, without the blank line
    QByteArray body;
    bool stall = false;      // never answer
    qsizetype closeAfter = -1; // send this many body bytes, then drop the connection
    int delayMs = 0;         // wait before answering

    // "HTTP/1.1 <status> <reason>" with Content-Type, Content-Length and the
    // extra lines ("Name: value" each).
    static HttpTestReply page(int status, const QByteArray &reason, const QByteArray &contentType,
                              const QByteArray &body, const QList<QByteArray> &extra = {});
    static HttpTestReply redirect(int status, const QByteArray &location, const QList<QByteArray> &extra = {});
};

class HttpTestServer : public QObject {
public:
    using Handler = std::function<HttpTestReply(const HttpTestRequest &)>;

    // tls: answer over TLS with a certificate for 127.0.0.1 made by openssl
    // for this server (certificateFile() names it).
    explicit HttpTestServer(bool tls = false);
    ~HttpTestServer() override;

    bool ok() const { return ok_; }
    quint16 port() const;
    // "http://127.0.0.1:<port>" (https for TLS).
    QString base() const;
    QString url(const QString &path) const { return base() + path; }
    QString certificateFile() const;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const QList<HttpTestRequest> &requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

private:
    void accept(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpTestRequest &request);

    bool ok_ = false;
    bool tls_ = false;
    QTcpServer *server_ = nullptr;
    std::unique_ptr<QTemporaryDir> certificateDir_;
    Handler handler_;
    QList<HttpTestRequest> requests_;
};

} // namespace vandrel::test
