/*
 * Runs HTTP requests on the Qt event loop through libcurl's multi-socket interface. start() resets
 * the state of a run and startRequest() builds a Transfer, whose notifiers and timer drive act().
 * When libcurl reports the end, act() queues transferEnded(), which starts a new Transfer for a
 * redirect or calls finish(), and that calls onDone. Meanwhile the libcurl callbacks write status
 * and reason into the client and pass header lines, cookies and body bytes to its handlers. Queued
 * calls hold a weak pointer to alive_ and test it first, because the client may be gone when they
 * run.
 */
#include "http/HttpClient.h"

#include "CurlApi.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <map>

namespace vandrel::http {

namespace {

// Codes such as 300 and 304 are left out, so a response with one of them ends the run as an
// ordinary answer.
bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

QString trimmedLine(const char *data, size_t size)
{
    QString line = QString::fromLatin1(data, qsizetype(size));
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

} // namespace

// One easy handle inside its own multi handle, with the notifiers and the
// timer that libcurl asks for.
class HttpClient::Transfer {
public:
    Transfer(HttpClient &client, const CurlApi &curl) : client_(client), curl_(curl)
    {
        multi_ = curl_.multi_init();
        easy_ = curl_.easy_init();
        timer_.setSingleShot(true);
        // CURL_SOCKET_TIMEOUT tells libcurl that its timer ran out, not that a socket is ready.
        QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        curl_.multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Transfer::socketCallback);
        curl_.multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_.multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Transfer::timerCallback);
        curl_.multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        errorBuffer_[0] = 0;
    }

    ~Transfer()
    {
        timer_.stop();
        // The easy handle must leave the multi handle before it is cleaned up, and the header list
        // is freed only afterwards, because libcurl keeps a pointer to the list and does not copy
        // it.
        if (easy_) {
            if (added_)
                curl_.multi_remove_handle(multi_, easy_);
            curl_.easy_cleanup(easy_);
        }
        if (headers_)
            curl_.slist_free_all(headers_);
        for (auto &entry : notifiers_) {
            delete entry.second.read;
            delete entry.second.write;
        }
        curl_.multi_cleanup(multi_);
    }

    bool begin(const QString &requestUrl, QString &error)
    {
        if (!multi_ || !easy_) {
            error = QStringLiteral("The HTTP library could not be set up.");
            return false;
        }
        HttpClient &c = client_;
        url_ = requestUrl.toUtf8();
        curl_.easy_setopt(easy_, CURLOPT_URL, url_.constData());
        // libcurl writes into this buffer for as long as the easy handle lives, so the buffer has
        // to be a member.
        curl_.easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
        curl_.easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        // Redirects come back to transferEnded(), which counts them, reports them and starts a new
        // request, so that begin() decides about credentials again for each hop.
        curl_.easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
        protocols_ = c.schemes.join(u',').toLatin1();
        curl_.easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, protocols_.constData());
        curl_.easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, protocols_.constData());
        curl_.easy_setopt(easy_, CURLOPT_HTTP_VERSION,
                         c.http10 ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
        curl_.easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(c.connectTimeoutMs));
        // libcurl takes whole seconds, so the time is rounded up: 1500 ms gives 2499 / 1000 = 2 s.
        // The minimum of 1 matters because 0 would switch the stall check off. With the limit of 1
        // byte per second, a transfer that delivers nothing for that long fails.
        const long stallSeconds = std::max(1L, long((c.stallTimeoutMs + 999) / 1000));
        curl_.easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_.easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, stallSeconds);
        curl_.easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_.easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!c.extraCaFile.isEmpty()) {
            caFile_ = c.extraCaFile.toLocal8Bit();
            curl_.easy_setopt(easy_, CURLOPT_CAINFO, caFile_.constData());
        }
        if (!c.userAgent.isEmpty()) {
            agent_ = c.userAgent.toUtf8();
            curl_.easy_setopt(easy_, CURLOPT_USERAGENT, agent_.constData());
        }

        // Only the proxy asked for: the environment's variables never apply.
        if (c.proxy.host.isEmpty() || c.proxy.port < 0) {
            curl_.easy_setopt(easy_, CURLOPT_PROXY, "");
        } else {
            proxyUrl_ = (QStringLiteral("http://") + c.proxy.host + u':' + QString::number(c.proxy.port)).toUtf8();
            curl_.easy_setopt(easy_, CURLOPT_PROXY, proxyUrl_.constData());
            curl_.easy_setopt(easy_, CURLOPT_NOPROXY, "");
            if (!c.proxy.user.isEmpty()) {
                proxyUser_ = c.proxy.user.toUtf8();
                proxyPassword_ = c.proxy.password.toUtf8();
                curl_.easy_setopt(easy_, CURLOPT_PROXYUSERNAME, proxyUser_.constData());
                curl_.easy_setopt(easy_, CURLOPT_PROXYPASSWORD, proxyPassword_.constData());
            }
        }

        // Credentials never leave the origin of the first URL.
        if (c.useCredentials && originOf(requestUrl) == c.firstOrigin_ && !c.firstOrigin_.isEmpty()) {
            // The origin includes scheme and port, so a redirect from http to https on the same
            // host already counts as foreign and gets no credentials.
            user_ = c.user.toUtf8();
            password_ = c.password.toUtf8();
            curl_.easy_setopt(easy_, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_.easy_setopt(easy_, CURLOPT_USERNAME, user_.constData());
            curl_.easy_setopt(easy_, CURLOPT_PASSWORD, password_.constData());
        }

        // A header name with nothing after the colon makes libcurl leave out the header it would
        // add itself. Without the Expect line, a larger post could first wait for a 100 response.
        headers_ = curl_.slist_append(headers_, "Accept:");
        headers_ = curl_.slist_append(headers_, "Expect:");
        if (!c.proxy.host.isEmpty())
            headers_ = curl_.slist_append(headers_, "Proxy-Connection:");
        if (c.connectionClose)
            headers_ = curl_.slist_append(headers_, "Connection: close");
        if (!c.acceptLanguage.isEmpty())
            headers_ = curl_.slist_append(headers_, ("Accept-Language: " + c.acceptLanguage.toUtf8()).constData());
        if (!c.cookie.isEmpty())
            headers_ = curl_.slist_append(headers_, ("Cookie: " + c.cookie.toUtf8()).constData());
        // libcurl would otherwise label a post as application/x-www-form-urlencoded.
        if (c.post_ && !c.postContentType_)
            headers_ = curl_.slist_append(headers_, "Content-Type:");
        curl_.easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);

        if (c.post_) {
            // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once.
            // Without it libcurl would measure the body as a C string and stop at the first zero
            // byte.
            curl_.easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(c.postBody_.size()));
            curl_.easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, c.postBody_.constData());
        } else {
            curl_.easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        }

        curl_.easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::headerCallback);
        curl_.easy_setopt(easy_, CURLOPT_HEADERDATA, this);
        curl_.easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::writeCallback);
        curl_.easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        curl_.easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &Transfer::debugCallback);
        curl_.easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
        // libcurl calls the debug function only in verbose mode, and onCommand depends on it.
        curl_.easy_setopt(easy_, CURLOPT_VERBOSE, 1L);

        if (curl_.multi_add_handle(multi_, easy_) != CURLM_OK) {
            error = QStringLiteral("The request could not be started.");
            return false;
        }
        added_ = true;
        return true;
    }

    // Prefers the detailed text libcurl left in the buffer, and falls back to the general text for
    // the code when the buffer is empty.
    QString errorText(int code) const
    {
        if (errorBuffer_[0])
            return QString::fromUtf8(errorBuffer_);
        return QString::fromUtf8(curl_.easy_strerror(CURLcode(code)));
    }

    // Where the response points, without user name and password: libcurl
    // puts the request's credentials into a target on the same host.
    QString redirectUrl() const
    {
        // The string belongs to the easy handle, so it is copied before the transfer goes away.
        // libcurl has already made a relative target absolute. A null pointer means there is no
        // target, and transferEnded() then treats the response as final.
        char *target = nullptr;
        curl_.easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &target);
        if (!target)
            return {};
        QUrl url(QString::fromUtf8(target));
        url.setUserInfo(QString());
        return url.toString(QUrl::FullyEncoded);
    }

    bool writeFailed = false;

private:
    // The notifiers for one socket, made when first needed and then only switched on and off until
    // the transfer is destroyed.
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *)
    {
        static_cast<Transfer *>(self)->watch(socket, what);
        return 0;
    }

    static int timerCallback(CURLM *, long timeoutMs, void *self)
    {
        // A negative time asks for the timer to be stopped. A time of 0 still goes through the
        // event loop, which is needed because libcurl must not be re-entered from its own
        // callback. The cap of one day, 86400000 ms, keeps the value within an int.
        auto *t = static_cast<Transfer *>(self);
        if (timeoutMs < 0)
            t->timer_.stop();
        else
            t->timer_.start(int(std::min(timeoutMs, 24L * 3600 * 1000)));
        return 0;
    }

    static size_t headerCallback(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const size_t bytes = size * count;
        // Returning a count other than the bytes received makes libcurl end the transfer with an
        // error, which is how an abort takes hold here and in writeCallback().
        if (t->client_.aborted_)
            return 0;
        const QString line = trimmedLine(data, bytes);
        if (line.isEmpty())
            return bytes;
        HttpClient &c = t->client_;
        // "HTTP/1.1 404 Not Found" gives status 404 and reason "Not Found". A later status line
        // replaces an earlier one, so the final response wins over an interim 100.
        if (line.startsWith(QLatin1String("HTTP/"))) {
            const QStringList parts = line.split(u' ');
            c.status_ = parts.size() > 1 ? parts[1].toInt() : 0;
            c.reason_ = parts.size() > 2 ? parts.mid(2).join(u' ') : QString();
        }
        if (c.onHeader)
            c.onHeader(line);
        if (line.startsWith(QLatin1String("set-cookie:"), Qt::CaseInsensitive) && c.onCookie)
            c.onCookie(line.mid(11).trimmed());
        return bytes;
    }

    static size_t writeCallback(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const size_t bytes = size * count;
        if (t->client_.aborted_)
            return 0;
        // Without a handler the body is accepted and dropped. The flag lets transferEnded() tell a
        // refusal by the handler from a network error, since libcurl reports only a failed write.
        if (t->client_.onData && !t->client_.onData(data, bytes)) {
            t->writeFailed = true;
            return 0;
        }
        return bytes;
    }

    static int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        if (type != CURLINFO_HEADER_OUT || !t->client_.onCommand || t->client_.aborted_)
            return 0;
        // libcurl delivers the request headers as one block. It is split so that onCommand gets
        // one line at a time, without the blank line that ends the block.
        const QStringList lines = QString::fromLatin1(data, qsizetype(size)).split(QStringLiteral("\r\n"));
        for (const QString &line : lines)
            if (!line.isEmpty())
                t->client_.onCommand(line);
        return 0;
    }

    void watch(curl_socket_t socket, int what)
    {
        Watch &w = notifiers_[socket];
        auto set = [&](QSocketNotifier *&notifier, QSocketNotifier::Type type, bool on, int select) {
            if (on && !notifier) {
                notifier = new QSocketNotifier(socket, type);
                QObject::connect(notifier, &QSocketNotifier::activated, &context_,
                                 [this, socket, select] { act(socket, select); });
            }
            if (notifier)
                notifier->setEnabled(on);
        };
        // The notifiers are disabled, not deleted: this can run inside act(), called from the
        // activated signal of the very notifier concerned.
        if (what == CURL_POLL_REMOVE) {
            set(w.read, QSocketNotifier::Read, false, 0);
            set(w.write, QSocketNotifier::Write, false, 0);
            return;
        }
        set(w.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
        set(w.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
    }

    void act(curl_socket_t socket, int select)
    {
        // Once the result has been seen, a late notifier or timer event must not drive the handle
        // again.
        if (done_)
            return;
        int running = 0;
        // socketCallback() and timerCallback(), as well as the header and data callbacks, can run
        // inside this call.
        curl_.multi_socket_action(multi_, socket, select, &running);
        int left = 0;
        while (CURLMsg *message = curl_.multi_info_read(multi_, &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy_)
                continue;
            done_ = true;
            timer_.stop();
            for (auto &entry : notifiers_) {
                if (entry.second.read)
                    entry.second.read->setEnabled(false);
                if (entry.second.write)
                    entry.second.write->setEnabled(false);
            }
            // The message belongs to libcurl and does not outlive the transfer, so only the code
            // goes into the queued call.
            const int code = message->data.result;
            // The client may replace or delete this transfer: not from inside
            // one of its own notifiers.
            HttpClient *client = &client_;
            std::weak_ptr<bool> alive = client_.alive_;
            // The receiver is the client's context, not the transfer's, so the call still arrives
            // if this transfer is destroyed first.
            QTimer::singleShot(0, client_.context_.get(), [client, alive, code] {
                if (alive.lock())
                    client->transferEnded(code);
            });
            break;
        }
    }

    HttpClient &client_;
    const CurlApi &curl_;
    CURLM *multi_ = nullptr;
    CURL *easy_ = nullptr;
    curl_slist *headers_ = nullptr;
    // Set once the multi handle has accepted the easy handle; the destructor removes it only then.
    bool added_ = false;
    bool done_ = false;
    QObject context_;
    QTimer timer_;
    std::map<curl_socket_t, Watch> notifiers_;
    char errorBuffer_[CURL_ERROR_SIZE + 1];
    QByteArray url_, protocols_, caFile_, agent_, proxyUrl_, proxyUser_, proxyPassword_, user_, password_;
};

// The value behind alive_ is never read. Only its ownership counts: once the client lets go, the
// weak pointers in queued calls come up empty.
HttpClient::HttpClient() : context_(std::make_unique<QObject>()), alive_(std::make_shared<bool>(true)) {}

HttpClient::~HttpClient()
{
    alive_.reset();
    // The transfer refers back to this client, so it goes while the other members still exist.
    transfer_.reset();
}

// Takes effect when the next request is set up. The body is kept, so a 307 or 308 redirect can
// send it again.
void HttpClient::setPost(const QByteArray &body, bool postContentType)
{
    post_ = true;
    postBody_ = body;
    postContentType_ = postContentType;
}

void HttpClient::setGet()
{
    post_ = false;
    postBody_.clear();
}

// Returns false while a run is active, and also when the request cannot be set up. In the second
// case error_ holds the reason and onDone is not called.
bool HttpClient::start()
{
    if (busy_)
        return false;
    aborted_ = false;
    status_ = 0;
    reason_.clear();
    error_.clear();
    location_.clear();
    redirects_ = 0;
    // Has to be known before startRequest(), because begin() compares each request's origin with
    // it.
    firstOrigin_ = originOf(url);
    if (!startRequest(url))
        return false;
    busy_ = true;
    return true;
}

// Serves the first request and each redirect. The previous transfer is dropped first, which is
// possible because transferEnded() arrives from the event loop and not from inside libcurl.
bool HttpClient::startRequest(const QString &requestUrl)
{
    transfer_.reset();
    currentUrl_ = requestUrl;
    const QString scheme = QUrl(requestUrl).scheme().toLower();
    if (!schemes.contains(scheme)) {
        error_ = scheme == QLatin1String("https")
                     ? QStringLiteral("HTTPS addresses are not fetched here.")
                     : QStringLiteral("The address is not an HTTP address: ") + requestUrl;
        return false;
    }
    const CurlApi *curl = curlApi(&error_);
    if (!curl)
        return false;
    transfer_ = std::make_unique<Transfer>(*this, *curl);
    if (!transfer_->begin(requestUrl, error_)) {
        transfer_.reset();
        return false;
    }
    // libcurl starts on its first timer call, which arrives from the loop.
    return true;
}

void HttpClient::abort()
{
    if (!busy_ || aborted_)
        return;
    // The flag silences the callbacks at once, while finish() waits for the event loop. abort()
    // can therefore be called from a data or header handler, where the transfer must not be
    // destroyed.
    aborted_ = true;
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, context_.get(), [this, alive] {
        if (alive.lock())
            finish();
    });
}

void HttpClient::transferEnded(int curlCode)
{
    // After an abort, finish() is already queued and will end the run.
    if (!busy_ || aborted_ || !transfer_)
        return;
    if (curlCode != CURLE_OK) {
        error_ = transfer_->writeFailed ? QStringLiteral("The received data could not be written.")
                                        : transfer_->errorText(curlCode);
        finish();
        return;
    }
    const QString target = isRedirectStatus(status_) ? transfer_->redirectUrl() : QString();
    if (target.isEmpty()) {
        finish();
        return;
    }
    // With a limit of 5, five redirects are followed and the sixth ends the run with an error.
    if (++redirects_ > maxRedirects) {
        error_ = QStringLiteral("The server redirected more than %1 times.").arg(maxRedirects);
        finish();
        return;
    }
    location_ = target;
    // Taken before the handler runs, because the handler may delete this client. Afterwards the
    // pointer is tested before aborted_, which is a member.
    std::weak_ptr<bool> alive = alive_;
    if (onLocationChange)
        onLocationChange(target);
    if (!alive.lock() || aborted_)
        return;
    // As browsers do, a post goes on as a get after these codes, while 307 and 308 repeat the
    // method and body. The switch outlasts this run: a later start() also sends a get unless
    // setPost() is called again.
    if (post_ && (status_ == 301 || status_ == 302 || status_ == 303))
        setGet();
    // If the next request cannot be started, the run ends with the status of the redirect that led
    // to it.
    const int redirectStatus = status_;
    const QString redirectReason = reason_;
    if (!startRequest(target)) {
        status_ = redirectStatus;
        reason_ = redirectReason;
        finish();
        return;
    }
    // Cleared so that a failed connection to the new address does not show the redirect's status
    // as its own.
    status_ = 0;
    reason_.clear();
}

void HttpClient::finish()
{
    if (!busy_)
        return;
    // Cleared before onDone so that the handler can call start() again, and so that a second
    // finish() does nothing.
    busy_ = false;
    transfer_.reset();
    // The owner may delete this client from its handler.
    const std::function<void()> done = onDone;
    if (done)
        done();
}

// Lowers scheme and host and writes out the default port, so an http address without a port equals
// the same one with port 80. Other schemes give an empty result, which begin() does not accept as
// a match.
QString HttpClient::originOf(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + parsed.host().toLower() + u':' + QString::number(port);
}

} // namespace vandrel::http
