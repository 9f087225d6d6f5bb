// The request record of a document opened from the web: what was asked for
// (URL, agent, language, POST body, credentials, options) and, once the
// transfer ended, what came back (Content-Type, charset, media type, header
// lines). Fetch runs one asynchronous GET or POST into a new private file
// with a progress window; when it ends the received file is opened as a
// document, or, in wait mode, Fetch returns to its caller.
#pragma once

#include "engine/EngineDocument.h"
#include "foundation/StrStoreW.h"
#include "foundation/StringArrayStoreW.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class QEventLoop;
class DocumentTabStrip;
class TUpdateCheckForm;
class QWidget;

namespace vandrel::http {
class HttpClient;
}

// User name and password of a request.
struct QVAuthStore {
    StrStoreW user;
    StrStoreW password;
};

// What the main window needs to open a fetched file later (a deferred open).
struct WebOpenParameters {
    DocumentTabStrip *strip = nullptr;
    StrStoreW name;
    int codePage = -1;
    uint32_t flags = 0;
};

// Program-wide lists that intern agent texts and media types.
StringArrayStoreW &UserAgentPool();
StringArrayStoreW &MediaTypePool();
// The pooled copy of a text (added when missing).
const StrStoreW *poolText(StringArrayStoreW &pool, const char16_t *text);

// The record's charset, Content-Type and header lines (EngineWebOrigin) go to
// validation jobs as they are.
class fileinfoextraclass : public EngineWebOrigin {
public:
    // flags
    static constexpr int OpenWhenDone = 0x1;
    static constexpr int DeferredTab = 0x2;
    static constexpr int WaitMode = 0x4;
    static constexpr int Done = 0x8;
    static constexpr int Aborted = 0x10;
    static constexpr int BinaryRefused = 0x20;
    // requestFlags
    static constexpr int SendCredentials = 0x1;
    static constexpr int Redirected = 0x2;
    static constexpr int Http10 = 0x4;
    static constexpr int NoCookies = 0x8;
    static constexpr int RedirectedToHttps = 0x10;

    StrStoreW url;
    StrStoreW acceptLanguage;
    QVAuthStore *auth = nullptr;
    // The file that receives the body: its name is the pattern of the new
    // private file that Fetch makes, which then stands here.
    StrStoreW receivePath;
    StrStoreW currentUrl;
    StrStoreW location;
    std::unique_ptr<QByteArray> receivedData;
    int flags = 0;
    int result = 0;
    std::unique_ptr<WebOpenParameters> tabParameters;
    const StrStoreW *agent = nullptr;
    const StrStoreW *mediaType = nullptr;
    StrStoreW *postData = nullptr;
    int requestFlags = 0;
    TUpdateCheckForm *progressForm = nullptr;
    std::unique_ptr<vandrel::http::HttpClient> client;
    // Time-outs of the client (tests shorten them).
    int connectTimeoutMs = 30000;
    int stallTimeoutMs = 60000;

    fileinfoextraclass();
    ~fileinfoextraclass();
    fileinfoextraclass(const fileinfoextraclass &) = delete;
    fileinfoextraclass &operator=(const fileinfoextraclass &) = delete;

    fileinfoextraclass &Assign(const fileinfoextraclass &other);
    // 0 started (in wait mode: the result), -1 not started, -3 an https URL,
    // -4 still busy, -5 no progress window.
    int Fetch();
    // Reload: fetches the URL again in wait mode into a new receive file
    // (its name in receivedFile) without opening a document when done. 0
    // when a reply of status 200 to 299 arrived whole and may be loaded;
    // -1 otherwise (the fetch has told the user why).
    int FetchAgain(std::u16string &receivedFile);
    void Abort();
    // The Windows code page of the charset, else def.
    int GetCodePage(int def) const;
    // 1 for a "text/html" media type, else the type of the URL's extension.
    int GetFileType() const;
    // The agent's text, empty when none.
    const char16_t *agentText() const { return agent ? agent->text() : u""; }

private:
    void logLine(const QString &line);
    void onHeader(const QString &line);
    void onLocation(const QString &newLocation);
    void onCommand(const QString &line);
    void onCookie(const QString &cookie);
    void onDone();
    bool writeReceived(const char *data, size_t size);
    void closeReceiveFile();
    QString cookiesFor(const QString &address) const;
    void failureBox(const std::u16string &instruction, int footerKind);

    int receiveFd_ = -1;
    QEventLoop *waitLoop_ = nullptr;
};

// The footer that points to the other editions (a build setting).
const char16_t *otherEditionsFooter();
