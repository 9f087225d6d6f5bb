// One HTTP transfer at a time over libcurl's multi interface, run on the Qt
// event loop of the calling thread (socket notifiers and a timer): start()
// returns at once and the events arrive from the loop.
//
// The client sends only the headers it is given (Host, and the User-Agent,
// Accept-Language, Connection, Cookie and credentials that are set); libcurl's
// own Accept, Expect and Proxy-Connection headers are removed. It follows
// redirects itself so that the owner sees each new location first: POST turns
// into GET after 301, 302 and 303, and credentials go only to the origin
// (scheme, host and port) of the first URL. Certificates of https servers are
// checked against the system's store.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace vandrel::http {

struct ProxySettings {
    QString host; // empty: no proxy (the environment's proxy variables never apply)
    int port = -1;
    QString user;
    QString password;
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // ---- the request (set before start) ----
    QString url;
    QString userAgent;        // empty: no User-Agent header
    QString acceptLanguage;   // empty: no Accept-Language header
    QString cookie;           // the Cookie header's value; empty: none
    bool http10 = false;      // HTTP/1.0 request line, else HTTP/1.1
    bool connectionClose = false;
    QString user;             // Basic credentials; sent only when useCredentials
    QString password;
    bool useCredentials = false;
    ProxySettings proxy;
    // Schemes that may be requested and followed ("http", "https").
    QStringList schemes{QStringLiteral("http")};
    int maxRedirects = 10;
    int connectTimeoutMs = 30000;
    // A transfer that receives nothing for this long ends with a time-out.
    int stallTimeoutMs = 60000;
    // A certificate file that is trusted besides the system's store (tests).
    QString extraCaFile;

    // POST with this body; postContentType false leaves out the
    // "application/x-www-form-urlencoded" content type.
    void setPost(const QByteArray &body, bool postContentType = true);
    void setGet();
    bool isPost() const { return post_; }

    // ---- events ----
    // Each received header line without its line end, status line first.
    std::function<void(const QString &line)> onHeader;
    // A Set-Cookie header's value.
    std::function<void(const QString &value)> onCookie;
    // Each line of a request's header as sent.
    std::function<void(const QString &line)> onCommand;
    // The server redirects: called before the new request is made, so the
    // owner may change the cookie and empty its receiver.
    std::function<void(const QString &location)> onLocationChange;
    // Received body bytes; returning false ends the transfer with an error.
    std::function<bool(const char *data, size_t size)> onData;
    // The transfer ended (also after abort). The client may be deleted here.
    std::function<void()> onDone;

    // Starts the transfer: false (with error()) when it could not start.
    bool start();
    // Ends a running transfer; onDone follows from the event loop with
    // aborted() set.
    void abort();
    bool busy() const { return busy_; }

    // ---- the outcome ----
    int status() const { return status_; }     // the last response's status, 0 for none
    QString reason() const { return reason_; } // its reason phrase
    // Empty after a complete transfer; otherwise what went wrong.
    QString error() const { return error_; }
    bool aborted() const { return aborted_; }
    // The URL of the last request made, and the last Location received.
    QString currentUrl() const { return currentUrl_; }
    QString location() const { return location_; }
    int redirects() const { return redirects_; }

    // The origin of a URL: "scheme://host:port" in lower case (the default
    // port filled in); empty for a URL that is not http or https.
    static QString originOf(const QString &url);

private:
    class Transfer;
    friend class Transfer;
    bool startRequest(const QString &requestUrl);
    void transferEnded(int curlCode);
    void finish();

    std::unique_ptr<QObject> context_; // queued calls of this client
    std::unique_ptr<Transfer> transfer_;
    QByteArray postBody_;
    bool post_ = false;
    bool postContentType_ = true;
    bool busy_ = false;
    bool aborted_ = false;
    int status_ = 0;
    QString reason_;
    QString error_;
    QString currentUrl_;
    QString location_;
    QString firstOrigin_;
    int redirects_ = 0;
    std::shared_ptr<bool> alive_;
};

} // namespace vandrel::http
