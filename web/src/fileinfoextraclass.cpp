/*
 * Fetches a web address into a temporary file and keeps what the server said about it: headers,
 * media type, charset and redirect target. Fetch sets up a client, a progress form and the file,
 * and the client then calls back into onHeader, onLocation, onCookie, writeReceived and finally
 * onDone. onDone judges the result, reports failures and either hands the record to
 * WebHost::finishOpenFromWeb or wakes a Fetch that is waiting. FetchAgain uses the waiting form to
 * reload a document. The first record created also installs the functions through which
 * fileinfoclass reaches these records.
 */
#include "web/fileinfoextraclass.h"
#include "web/WebHost.h"

#include "web/HttpSettings.h"
#include "web/TUpdateCheckForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "foundation/CodePageDetection.h"
#include "foundation/TextUnits.h"
#include "http/HeaderMask.h"
#include "http/HttpClient.h"
#include "http/ReceiveFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <unistd.h>

namespace {

constexpr char16_t kFailedCaption[] = u"Vandrel: Open From The Web Failed";
constexpr char16_t kNetworkHint[] = u"; You may want to check your network connection and proxy settings.";
constexpr char16_t k404Footer[] =
    u"Check the URL to make sure it is correct. An HTTP 404 response code means that the client (in this case "
    u"Vandrel) was able to make a request to the server but the server was not able to find what was requested "
    u"or was configured to not fulfill the request and could not reveal the reason why.";
constexpr uint32_t kStatusError = 0x2;
constexpr uint32_t kStatusSuccess = 0x4;

QString qs(const StrStoreW &text)
{
    return text.toQString();
}

StrStoreW u(const QString &text)
{
    return StrStoreW(text.toStdU16String().c_str());
}

bool startsNoCase(std::u16string_view text, std::u16string_view start)
{
    return text.size() >= start.size() && compareNoCaseN(text.data(), start.data(), start.size()) == 0;
}

void status(const std::u16string &text, int flags)
{
    if (WebHost::setStatus)
        WebHost::setStatus(text.c_str(), flags);
}

QWidget *mainWindow()
{
    return WebHost::mainWindow ? WebHost::mainWindow() : nullptr;
}

// The program's own temporary folder wins if it is set; otherwise the system's is used.
QString tempFolder()
{
    if (prgptr && prgptr->vol && prgptr->vol->tempFolder.length > 0)
        return prgptr->vol->tempFolder.toQString();
    return QDir::tempPath();
}

// Restores the cursor on every path out of Fetch.
class BusyCursor {
public:
    // Without a GUI application there is no cursor to change, and active_ stays false so that the
    // destructor does not undo an override made by someone else.
    BusyCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            active_ = true;
        }
    }
    ~BusyCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time, so copying is ruled out.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool active_ = false;
};

} // namespace

StringArrayStoreW &UserAgentPool()
{
    static StringArrayStoreW pool;
    return pool;
}

StringArrayStoreW &MediaTypePool()
{
    static StringArrayStoreW pool;
    return pool;
}

// Returns a shared text from the pool and adds it on first use, so two records with the same media
// type hold the same pointer. The records do not own these texts and must not delete them. Null
// counts as empty text.
const StrStoreW *poolText(StringArrayStoreW &pool, const char16_t *text)
{
    const char16_t *value = text ? text : u"";
    if (StringArrayStoreObject *item = pool.findItem(value))
        return &item->text;
    pool.addPointer(new StringArrayStoreObject(value));
    return &pool.at(pool.extent() - 1)->text;
}

// The text is static because callers receive a bare pointer into it.
const char16_t *otherEditionsFooter()
{
    static const std::u16string footer =
        u"Other editions of Vandrel open HTTPS addresses; see " + std::u16string(makerHomePage()) + u".";
    return footer.c_str();
}

// The deleter hook doubles as the mark that the functions are installed, so later records skip
// that part. Each new record starts with the program's default user agent.
fileinfoextraclass::fileinfoextraclass()
{
    // What documents need of a record they own.
    if (!PointerArrayDeleter<fileinfoextraclass>::hook) {
        PointerArrayDeleter<fileinfoextraclass>::hook = [](fileinfoextraclass *record) { delete record; };
        fileinfoclass::webAccess.url = [](const fileinfoextraclass *r) { return r->url; };
        // A location counts only if the last transfer was redirected; otherwise the caller gets an
        // empty text.
        fileinfoclass::webAccess.location = [](const fileinfoextraclass *r) {
            return (r->requestFlags & Redirected) ? r->location : StrStoreW();
        };
        fileinfoclass::webAccess.codePage = [](const fileinfoextraclass *r, int def) { return r->GetCodePage(def); };
        fileinfoclass::webAccess.engineOrigin = [](const fileinfoextraclass *r) {
            return static_cast<const EngineWebOrigin *>(r);
        };
        fileinfoclass::webAccess.refetch = [](fileinfoextraclass *r, std::u16string &received) {
            return r->FetchAgain(received);
        };
    }
    StrStoreW product;
    userAgentText(product, 1);
    agent = poolText(UserAgentPool(), product.text());
}

// The client goes first because its callbacks hold a bare pointer to this record and write to its
// file. The form may outlive the record, so its back pointer is cleared if it still points here.
// agent and mediaType belong to the pools and are left alone.
fileinfoextraclass::~fileinfoextraclass()
{
    client.reset();
    closeReceiveFile();
    if (progressForm && progressForm->record == this)
        progressForm->record = nullptr;
    delete auth;
    delete postData;
}

// Copies the request settings and the results but not a running transfer: client, open file and
// progress form of this record are dropped. auth, postData and receivedData are duplicated so each
// record can free its own. Both records then name the same received file.
fileinfoextraclass &fileinfoextraclass::Assign(const fileinfoextraclass &other)
{
    // Without this test, assigning a record to itself would delete postData and then copy from it.
    if (&other == this)
        return *this;
    url = other.url;
    acceptLanguage = other.acceptLanguage;
    agent = other.agent;
    receivePath = other.receivePath;
    currentUrl = other.currentUrl;
    location = other.location;
    charset = other.charset;
    flags = other.flags;
    result = other.result;
    mediaType = other.mediaType;
    contentType = other.contentType;
    headerLines = other.headerLines;
    requestFlags = other.requestFlags;
    connectTimeoutMs = other.connectTimeoutMs;
    stallTimeoutMs = other.stallTimeoutMs;
    delete postData;
    postData = other.postData ? new StrStoreW(*other.postData) : nullptr;
    if (other.auth) {
        if (!auth)
            auth = new QVAuthStore;
        *auth = *other.auth;
    } else {
        delete auth;
        auth = nullptr;
    }
    receivedData = other.receivedData ? std::make_unique<QByteArray>(*other.receivedData) : nullptr;
    client.reset();
    closeReceiveFile();
    progressForm = nullptr;
    return *this;
}

// The default stands in both when no charset was sent and when its name is unknown.
int fileinfoextraclass::GetCodePage(int def) const
{
    if (charset.length == 0)
        return def;
    const int cp = codePageFromCharset(charset.text());
    return cp >= 0 ? cp : def;
}

// The server's media type goes before the name, so an address ending in .php that was sent as
// text/html gives 1.
int fileinfoextraclass::GetFileType() const
{
    if (mediaType && startsNoCase(mediaType->view(), u"text/html"))
        return 1;
    return documents::getFileTypeFromName(url, nullptr, 0x2);
}

void fileinfoextraclass::logLine(const QString &line)
{
    if (progressForm)
        progressForm->addProgressLine(line);
}

// The engine's cookie object has to be given back, so its text is copied before the object is
// freed.
QString fileinfoextraclass::cookiesFor(const QString &address) const
{
    if (!pfnZNTGetCookies)
        return {};
    const std::u16string text = address.toStdU16String();
    ZNTCookieObject *object = pfnZNTGetCookies(text.c_str());
    if (!object)
        return {};
    const QString value = object->text ? QString::fromUtf16(object->text) : QString();
    if (pfnZNTFreeObject)
        pfnZNTFreeObject(object);
    return value;
}

// Descriptor 0 is valid, so -1 marks a closed file. Setting it here makes repeated calls harmless.
void fileinfoextraclass::closeReceiveFile()
{
    if (receiveFd_ >= 0)
        ::close(receiveFd_);
    receiveFd_ = -1;
}

// write may take less than it was given: if 5000 of 8192 bytes go out, the loop sends the other
// 3192. A call interrupted by a signal is repeated, while a result of 0 counts as failure so that
// the loop cannot spin. The answer goes back to the client as the result of onData.
bool fileinfoextraclass::writeReceived(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(receiveFd_, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= size_t(written);
    }
    return true;
}

// Returns -4 if a transfer is running, -3 for an HTTPS address and -1 if the transfer could not be
// started. Otherwise it returns 0 at once with the transfer still running, or in WaitMode the
// final result. The first two leave the results of an earlier fetch untouched.
int fileinfoextraclass::Fetch()
{
    if (client && client->busy())
        return -4;
    if (startsNoCase(url.view(), u"https")) {
        QVTDInfo info(mainWindow());
        info.setFooterInfo(otherEditionsFooter(), 0);
        vandrel::showTaskMessage(mainWindow(), u"Cannot open an HTTPS link in Vandrel Lite.", kFailedCaption,
                                 vandrel::taskbox::StyleError, u"Can't open HTTPS links.", &info);
        return -3;
    }
    BusyCursor busy;
    result = 0;
    // A record fetched before starts a new transfer.
    flags &= ~(Done | Aborted | BinaryRefused);
    // Leftovers of an earlier fetch are cleared, so a transfer that fails early does not show an
    // old charset, location or media type.
    requestFlags &= ~Redirected;
    location.clear();
    currentUrl.clear();
    contentType.clear();
    charset.clear();
    mediaType = nullptr;
    headerLines.clear();
    currentUrl = url;
    // The part after # has no meaning for the server. url keeps it; the request uses the shortened
    // copy.
    currentUrl.cutFragment();

    const std::u16string opening = u"Opening \"" + std::u16string(currentUrl.view()) + u"\"...";
    status(opening, kStatusSuccess);
    // A form from an earlier fetch is detached before a new one takes its place, so it no longer
    // refers to this record.
    if (progressForm && progressForm->record == this)
        progressForm->record = nullptr;
    progressForm = new TUpdateCheckForm(mainWindow());
    progressForm->record = this;
    progressForm->setLabelText(QString::fromStdU16String(opening));
    progressForm->setWindowTitle(QStringLiteral("Vandrel: Open Progress - ") + qs(currentUrl));
    progressForm->showForTransfer();

    client = std::make_unique<vandrel::http::HttpClient>();
    vandrel::http::HttpClient &c = *client;
    c.url = qs(currentUrl);
    applyProxySettings(c, engineConfigHandle());
    c.userAgent = QString::fromUtf16(agentText());
    c.acceptLanguage = qs(acceptLanguage);
    c.connectionClose = true;
    c.http10 = requestFlags & Http10;
    c.connectTimeoutMs = connectTimeoutMs;
    c.stallTimeoutMs = stallTimeoutMs;
    if (!(requestFlags & NoCookies))
        c.cookie = cookiesFor(c.url);
    // With SendCredentials but no auth, the client is still told to use credentials, with an empty
    // user and password.
    if (requestFlags & SendCredentials) {
        c.useCredentials = true;
        c.user = auth ? qs(auth->user) : QString();
        c.password = auth ? qs(auth->password) : QString();
    }
    logLine(QStringLiteral("Proxy> ") +
            (c.proxy.host.isEmpty() ? QStringLiteral("No proxy being used")
                                    : QStringLiteral("Using proxy '%1:%2'").arg(c.proxy.host).arg(c.proxy.port)));

    // These callbacks hold a bare pointer to this record, so the client must not outlive it.
    c.onHeader = [this](const QString &line) { onHeader(line); };
    c.onLocationChange = [this](const QString &target) { onLocation(target); };
    c.onCommand = [this](const QString &line) { onCommand(line); };
    c.onCookie = [this](const QString &cookie) { onCookie(cookie); };
    c.onData = [this](const char *data, size_t size) { return writeReceived(data, size); };
    c.onDone = [this] { onDone(); };

    closeReceiveFile();
    QString path, error;
    // Only the file name of receivePath is used, as a pattern; the folder comes from tempFolder.
    // That also allows a second fetch, when receivePath already holds the full path of the
    // previous file.
    const QString pattern = receivePath.length > 0 ? QFileInfo(qs(receivePath)).fileName()
                                                   : QStringLiteral("ZNTOpenFromWeb.txt");
    receiveFd_ = vandrel::http::createReceiveFile(tempFolder(), pattern, path, &error);
    bool started = false;
    if (receiveFd_ >= 0) {
        receivePath = u(path);
        setPostData(c, postData ? postData->text() : nullptr, 0);
        started = c.start();
        if (!started)
            error = c.error();
    }
    // Covers both a file that could not be created and a client that would not start. path is
    // filled in only once a file has been named, so an unused file is removed again and nothing
    // else is touched.
    if (!started) {
        closeReceiveFile();
        if (receivePath.length > 0 && receiveFd_ < 0 && !path.isEmpty())
            QFile::remove(path);
        progressForm->finishTransfer();
        const std::u16string text =
            u"Failed: " + (error.isEmpty() ? std::u16string(u"[no reason given]") : error.toStdU16String());
        vandrel::showTaskMessage(mainWindow(), text.c_str(), kFailedCaption, vandrel::taskbox::StyleError, u"Failed.",
                                 nullptr);
        result = -1;
        return -1;
    }

    // Waits in a local event loop, so the transfer and the progress form keep working while the
    // main window takes no input. The window may be destroyed during the loop, hence the guarded
    // pointer.
    if (flags & WaitMode) {
        QPointer<QWidget> owner = mainWindow();
        if (owner)
            owner->setEnabled(false);
        if (progressForm)
            progressForm->setEnabled(true);
        QEventLoop loop;
        waitLoop_ = &loop;
        // If onDone has already run, nobody would end the loop any more, so it must not be
        // entered.
        if (!(flags & Done))
            loop.exec();
        waitLoop_ = nullptr;
        if (owner)
            owner->setEnabled(true);
        return result;
    }
    return 0;
}

// Reloads into a new temporary file and returns 0 only if the whole document arrived. receivedFile
// can be filled in even when the result is -1, for instance after a 404 whose error page was
// saved, so the caller has to look at the result first.
int fileinfoextraclass::FetchAgain(std::u16string &receivedFile)
{
    receivedFile.clear();
    receivePath = StrStoreW(u"ZNTReloadFromWeb.txt");
    // The transfer ends here: nothing is opened when it is done.
    const int kept = flags & (OpenWhenDone | DeferredTab);
    // The two opening flags are set aside for the transfer and put back afterwards, while WaitMode
    // makes Fetch return only at the end.
    flags = (flags & ~(OpenWhenDone | DeferredTab)) | WaitMode;
    const int fetched = Fetch();
    flags = (flags & ~WaitMode) | kept;
    // Fetch puts the name of the file it made in place of the pattern.
    const QFileInfo made(qs(receivePath));
    // A Fetch that gave up early leaves the bare pattern in receivePath. It is not an absolute
    // path, so it is not mistaken for a received file.
    if (made.isAbsolute() && made.exists())
        receivedFile = made.filePath().toStdU16String();
    const int status = client ? client->status() : 0;
    // Stricter than onDone, which accepts statuses up to 399 except 301: a 304 passes there but
    // does not count as a reloaded document here.
    const bool whole = fetched == 0 && result >= 0 && !(flags & (Aborted | BinaryRefused)) && status >= 200 &&
                       status <= 299;
    return whole && !receivedFile.empty() ? 0 : -1;
}

// The flag is set first, so that an onDone reached through the client's abort already sees it.
void fileinfoextraclass::Abort()
{
    flags |= Aborted;
    if (client)
        client->abort();
}

// The log shows the masked line, but headerLines keeps the full one, from which onDone reads the
// content type.
void fileinfoextraclass::onHeader(const QString &line)
{
    logLine(QStringLiteral("Header> ") + vandrel::http::maskHeaderLine(line));
    headerLines.push_back(u(line));
}

// Starts the record afresh for the new address. What the redirecting answer sent is discarded, and
// the cookies are looked up again, since those of the old address need not apply to the new one.
void fileinfoextraclass::onLocation(const QString &target)
{
    requestFlags |= Redirected;
    location = u(target);
    // Both steps are needed: after 300 bytes of a redirect page, truncating alone would leave the
    // write position at 300 and the document would begin with 300 zero bytes.
    if (receiveFd_ >= 0) {
        (void)::ftruncate(receiveFd_, 0);
        ::lseek(receiveFd_, 0, SEEK_SET);
    }
    // Otherwise the headers of the redirecting answer would be searched for a content type
    // together with those of the final one.
    headerLines.clear();
    logLine(QStringLiteral("Location> Changing to: ") + target);
    // With cookies off no Cookie header follows the redirect either.
    if (client)
        client->cookie = (requestFlags & NoCookies) ? QString() : cookiesFor(target);
}

void fileinfoextraclass::onCommand(const QString &line)
{
    logLine(QStringLiteral("Command> ") + vandrel::http::maskHeaderLine(line));
}

void fileinfoextraclass::onCookie(const QString &cookie)
{
    logLine(QStringLiteral("Cookie> ") + vandrel::http::maskCookieValue(cookie, true));
    if (requestFlags & NoCookies) {
        logLine(QStringLiteral("Note> Cookie not stored because cookies are not enabled."));
        return;
    }
    // The cookie is stored for the address the client is at now, which after a redirect is not the
    // one first asked for.
    if (pfnZNTSetCookie && client) {
        const std::u16string value = cookie.toStdU16String();
        const std::u16string address = client->currentUrl().toStdU16String();
        pfnZNTSetCookie(value.c_str(), address.c_str());
    }
}

// footerKind 1 adds the note on other editions, 2 the explanation of a 404, and other values add
// no footer. The message goes in as the instruction, with the body text left empty.
void fileinfoextraclass::failureBox(const std::u16string &instruction, int footerKind)
{
    QWidget *owner = progressForm ? static_cast<QWidget *>(progressForm) : mainWindow();
    QVTDInfo info(owner);
    if (footerKind == 1)
        info.setFooterInfo(otherEditionsFooter(), 0);
    else if (footerKind == 2)
        info.setFooterInfo(k404Footer, 0);
    vandrel::showTaskMessage(owner, u"", kFailedCaption, vandrel::taskbox::StyleError, instruction.c_str(), &info);
}

// Ends the transfer: closes the file, judges the answer, reports problems, stores media type and
// charset, then passes control on. The file is closed first, so whoever takes over does not find
// it still open here.
void fileinfoextraclass::onDone()
{
    vandrel::http::HttpClient &c = *client;
    closeReceiveFile();
    logLine(QString());
    logLine(QStringLiteral("-- Request Done --"));
    // An abort by the user replaces whatever status the server had sent, so the code below treats
    // it as a failure without a reason.
    const int statusCode = (flags & Aborted) ? -1 : c.status();
    const QString reason = (flags & Aborted) ? QString() : c.reason();
    if (statusCode >= 0)
        logLine(QStringLiteral("StatusCode   = %1").arg(statusCode));
    logLine(QStringLiteral("ReasonPhrase = ") + reason);
    if (!c.error().isEmpty() && !(flags & Aborted))
        logLine(QStringLiteral("Error> ") + c.error());
    flags &= ~BinaryRefused;

    // If the header occurs more than once, the last one wins. The 13 characters cut off are
    // "content-type:".
    for (const StrStoreW &line : headerLines) {
        const QString text = qs(line);
        if (text.startsWith(QLatin1String("content-type:"), Qt::CaseInsensitive))
            contentType = u(text.mid(13).trimmed());
    }
    // Redirect statuses count as success apart from 301, so a 302 or 304 that ends the transfer is
    // accepted, while 404 and transfer errors are not.
    const bool success = c.error().isEmpty() && !(flags & Aborted) && statusCode >= 0 && statusCode <= 399 &&
                         statusCode != 301;
    QString media = qs(contentType);
    // Drops parameters: "text/html; charset=utf-8" becomes "text/html". The charset is taken later
    // from contentType, which stays complete.
    if (media.indexOf(u';') >= 0)
        media = media.left(media.indexOf(u';'));
    media = media.trimmed();
    if (success) {
        const std::u16string type = media.toStdU16String();
        if (pfnZNTGetInteger5EZW && !type.empty() && pfnZNTGetInteger5EZW(ENGINE_TEST_BINARY_MEDIA_TYPE, type.c_str()) > 0) {
            // result stays 0 for a refused binary type, so the flag is what tells later code, such
            // as FetchAgain, not to use the file.
            flags |= BinaryRefused;
            QWidget *owner = progressForm ? static_cast<QWidget *>(progressForm) : mainWindow();
            QVTDInfo info(owner);
            info.setFooterInfo(u"This appears to be a media type that contains binary content. Such media types "
                               u"should not be edited or viewed in a text editor.",
                               0);
            const std::u16string instruction = u"Sorry, can't open \"" + type + u"\" documents in the editor.";
            vandrel::showTaskMessage(owner, u"", u"Vandrel: Open From The Web", vandrel::taskbox::StyleError,
                                     instruction.c_str(), &info);
        }
    } else {
        result = -1;
        if (progressForm)
            progressForm->markDone();
        std::u16string text;
        if (statusCode == -1)
            text = reason.isEmpty() ? u"[no reason given]" : reason.toStdU16String();
        else
            text = u"Failed: " + QString::number(statusCode).toStdU16String() + u" " + reason.toStdU16String();
        if (!c.error().isEmpty() && !(flags & Aborted))
            text += u" (" + c.error().toStdU16String() + u")";
        // With 401, 403 and 404 the server has clearly answered, so advice about the network would
        // mislead.
        if (statusCode != 401 && statusCode != 403 && statusCode != 404)
            text += kNetworkHint;
        int footer = 0;
        // A redirect to HTTPS replaces the text built so far, because it is the real cause
        // whatever the status was.
        if (startsNoCase(c.location().toStdU16String(), u"https")) {
            text = u"The URL was redirected to an HTTPS URL but HTTPS is not supported in Vandrel Lite.";
            requestFlags |= RedirectedToHttps;
            footer = 1;
        } else if (statusCode == 404) {
            footer = 2;
        }
        // A transfer that broke off leaves no half-received file behind.
        if ((!c.error().isEmpty() || (flags & Aborted)) && receivePath.length > 0)
            QFile::remove(qs(receivePath));
        failureBox(text, footer);
    }

    if (progressForm)
        progressForm->markDone();
    // Null means that no media type was sent, and GetFileType then goes by the name in the
    // address.
    mediaType = media.isEmpty() ? nullptr : poolText(MediaTypePool(), media.toStdU16String().c_str());
    StrStoreW extracted;
    if (contentType.length > 0)
        extracted.extractCharset(contentType.text());
    charset = extracted;
    // Builds a line such as "Status: 200, Reason: OK, Charset: utf-8", leaving out the parts that
    // are empty.
    std::u16string line = u"Status: " + QString::number(statusCode).toStdU16String();
    if (!reason.isEmpty())
        line += u", Reason: " + reason.toStdU16String();
    if (charset.length > 0)
        line += u", Charset: " + std::u16string(charset.view());
    status(line, statusCode >= 400 && statusCode <= 599 ? kStatusError : kStatusSuccess);
    TUpdateCheckForm *form = progressForm;
    // An ordinary fetch hands the finished record over here. A waiting one skips this, as the
    // caller of Fetch goes on with the result itself.
    if (!(flags & WaitMode) && WebHost::finishOpenFromWeb) {
        flags |= Done;
        if (form)
            form->finishTransfer();
        // The finish may take this record over or delete it.
        WebHost::finishOpenFromWeb(this);
        return;
    }
    // Done is set before the loop is told to quit. If this runs before Fetch has entered its loop,
    // waitLoop_ is not set yet and the flag alone keeps Fetch from waiting.
    flags |= Done;
    if (form)
        form->finishTransfer();
    if (waitLoop_)
        waitLoop_->quit();
}
