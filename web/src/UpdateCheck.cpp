/*
 * Runs a full and a quick update check against the configured server and acts on the replies. The
 * full check goes from StartUpdateCheck through prepareUpdateCheck and sendUpdateCheck; the
 * client's callbacks fill a buffer and end in UpdateCheckRequestDone, which has the reply read
 * line by line as commands for message boxes. A single-shot timer runs beside it and reports
 * silence as well as replies with a status outside 200 to 299. The quick check works in the
 * background with its own client and buffer, and its short reply sets flags and the status text.
 * Both use the UpdateCheckState held by prgptr; without one, neither sends anything.
 */
#include "web/UpdateCheck.h"

#include "web/HttpSettings.h"
#include "web/WebHost.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "http/HttpClient.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {

constexpr char16_t kAgent[] = u"Vandrel Update Check";
constexpr char16_t kFailedCaption[] = u"Vandrel: Update Check Failed";
constexpr char16_t kFailedInstruction[] = u"A problem occurred performing the update check.";
// Bit in interfaceclass::Flags4 that must be set before StartQuickUpdateCheck sends a request.
constexpr uint32_t kQuickCheckFlag4 = 0x80000;
// Bit in interfaceclass::Flags5 that follows the latest well-formed quick reply, which either sets
// or clears it.
constexpr uint32_t kFreeUpdateFlag5 = 0x2;
// The display flags a reply may set: the ones the message box knows.
constexpr char16_t kNoServerText[] =
    u"This copy of Vandrel Lite was built without an update server, so it cannot ask for news of a newer version. "
    u"Your system's package manager, or whoever built this copy, tells you about updates.";
constexpr char16_t kNoServerFooter[] =
    u"The update server is chosen when the program is built (the setting VANDREL_UPDATE_SERVER).";
// The mask comes to 0x1FFD: the bits from 0x1 to 0x1000 without 0x2. A reply asking for 3
// therefore gets 1.
constexpr uint32_t kKnownDisplayFlags = 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;

void status(const std::u16string &text, int flags)
{
    if (WebHost::setStatus)
        WebHost::setStatus(text.c_str(), flags);
}

QWidget *mainWindow()
{
    return WebHost::mainWindow ? WebHost::mainWindow() : nullptr;
}

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

QString encoded(const QString &text)
{
    StrStoreW out;
    out.urlEncode(text.toStdU16String().c_str(), 0);
    return out.toQString();
}

// The due test and the stored date of the last quick check both take the day from here, so a
// replaced clock affects them alike.
QDate todayDate()
{
    return UpdateCheckState::today ? UpdateCheckState::today() : QDate::currentDate();
}

// The reply is split at real line feeds, so a value cannot contain one. It carries a backslash
// followed by the letter n instead, which becomes a line break here.
std::u16string lineBreaks(const QString &text)
{
    QString value = text;
    value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return u16(value);
}

// Common to the full and the quick check. Callers add their own callbacks afterwards, and must do
// so before start.
void setUpClient(vandrel::http::HttpClient &client, const QString &url)
{
    client.url = url;
    client.schemes = {QStringLiteral("http"), QStringLiteral("https")};
    client.userAgent = QString::fromUtf16(kAgent);
    client.extraCaFile = UpdateCheckState::extraCaFile;
    applyProxySettings(client, engineConfigHandle());
}

void failedBox(QWidget *owner, const QString &detail)
{
    const std::u16string text =
        u"Failed: " + u16(detail) + u"\n\nplease try again later and/or check your network connection and proxy settings.";
    vandrel::showTaskMessage(owner, text.c_str(), kFailedCaption, vandrel::taskbox::StyleError, kFailedInstruction,
                             nullptr);
}

} // namespace

// Gives an approximate running day count for measuring intervals, not an exact calendar. 31
// January 2024 gives 739307 and 1 February 739308, but 29 February gives 739336 and 1 March
// 739338, so a difference can be a day or so off. Stored dates rely on this formula; changing it
// would shift their distance from today.
int updateDayNumber(const QDate &date)
{
    return int(std::trunc(date.year() * 365.24 + date.month() * 30.44 + date.day() + 0.5));
}

QString UpdateCheckState::server()
{
    QString base = (serverOverride ? *serverOverride : QStringLiteral(VANDREL_UPDATE_SERVER)).trimmed();
    if (base.isEmpty())
        return {};
    if (!base.contains(QStringLiteral("://")))
        base = QStringLiteral("http://") + base;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

UpdateCheckState::UpdateCheckState() = default;

UpdateCheckState::~UpdateCheckState()
{
    close();
}

// Once closed is set, StartUpdateCheck and StartQuickUpdateCheck refuse to send, so no new client
// appears after the old ones are dropped. The destructor calls this too, and a second call does
// nothing.
void UpdateCheckState::close()
{
    if (closed)
        return;
    closed = true;
    freeUpdateCheckClient();
    quickClient.reset();
}

// Leaves the timer and the checking mark alone; callers that end a check have to reset those
// themselves.
void UpdateCheckState::freeUpdateCheckClient()
{
    client.reset();
    received.clear();
}

UpdateCheckState *updateCheckState()
{
    return prgptr ? prgptr->updateCheck : nullptr;
}

// Registers how a state is deleted and created, then fills in the state for a prgptr that already
// exists. A state already present is kept, so calling this again does not replace it.
void installUpdateCheckState()
{
    PointerArrayDeleter<UpdateCheckState>::hook = [](UpdateCheckState *state) { delete state; };
    prgclass::createUpdateCheckState = [] { return new UpdateCheckState; };
    if (prgptr && !prgptr->updateCheck)
        prgptr->updateCheck = new UpdateCheckState;
}

// Expects requestFlags and configurationVersion to be filled in already, as both go into the
// address. Any earlier client and its received bytes are dropped first.
void UpdateCheckState::prepareUpdateCheck()
{
    freeUpdateCheckClient();
    // The address carries the flags in decimal: a check started from HelpCheckVersion with flags 0
    // sends 0x4 | 0xA80 = 0xA84, written as 2692.
    requestFlags |= 0x80 | 0x200 | 0x800;
    const QString url = server() + QStringLiteral("/php/updatechecklite.php3?version=") + encoded(QStringLiteral("15.0600")) +
                        QStringLiteral("&configversion=") + encoded(configurationVersion.toQString()) +
                        QStringLiteral("&flags=") + QString::number(requestFlags);
    client = std::make_unique<vandrel::http::HttpClient>();
    setUpClient(*client, url);
    // The size is tested before the block is added, so received never grows beyond 1 MiB; a block
    // that would pass the limit is refused with false.
    client->onData = [this](const char *data, size_t size) {
        if (received.size() + qsizetype(size) > 1024 * 1024)
            return false;
        received.append(data, qsizetype(size));
        return true;
    };
    // Looks the state up again through prgptr when the request ends, instead of holding on to a
    // pointer.
    client->onDone = [] { UpdateCheckRequestDone(); };
}

// On false the user has already been told why, so the caller only has to undo its preparations.
bool UpdateCheckState::sendUpdateCheck(QWidget *owner)
{
    if (!client) {
        failedBox(owner, QStringLiteral("Error 2009022600"));
        return false;
    }
    received.clear();
    if (client->start())
        return true;
    failedBox(owner, QString::number(client->status()) + u' ' +
                         (client->reason().isEmpty() ? client->error() : client->reason()));
    return false;
}

// Bit 0x8000 in flags silences the status line texts; message boxes still appear. The checking
// mark allows one full check at a time and is cleared on an answer, a time-out or a failed send.
void StartUpdateCheck(QObject *sender, int flags)
{
    UpdateCheckState *state = updateCheckState();
    if (!state || state->closed)
        return;
    if (state->checking) {
        if (!(flags & 0x8000))
            status(u"Already checking for updates.",
                   WebHost::StatusInformation | WebHost::StatusBeep | WebHost::StatusRemoveTags);
        return;
    }
    if (UpdateCheckState::server().isEmpty()) {
        // Nothing is asked of anyone: this build names no update server.
        QVTDInfo info(mainWindow());
        info.setFooterInfo(kNoServerFooter, 0);
        vandrel::showTaskMessage(mainWindow(), kNoServerText, u"Vandrel: Update Check",
                                 vandrel::taskbox::StyleInformation, u"No update server is configured.", &info);
        return;
    }
    if (!(flags & 0x8000))
        status(u"Checking for updates...", WebHost::StatusInformation | WebHost::StatusRemoveTags);
    const int handle = engineConfigHandle();
    // If the engine cannot be asked, configurationVersion keeps the value it had before.
    if (handle >= 0 && pfnZNTGetStringW) {
        const char16_t *version = pfnZNTGetStringW(handle, 7001);
        state->configurationVersion = StrStoreW(version ? version : u"");
    }
    state->requestFlags = flags;
    // The name of the triggering object tells the server where the check was asked for; without a
    // sender neither bit is added.
    const QString name = sender ? sender->objectName() : QString();
    if (name == QLatin1String("HelpCheckVersion"))
        state->requestFlags |= 0x4;
    else if (name == QLatin1String("HelpAboutZNT"))
        state->requestFlags |= 0x8;
    state->checking = true;
    state->prepareUpdateCheck();
    // Replaces a timer still running from an earlier check that was answered with a bad status, so
    // that check no longer reports a time-out.
    state->timer = std::make_unique<QTimer>();
    state->timer->setSingleShot(true);
    QObject::connect(state->timer.get(), &QTimer::timeout, [] { UpdateCheckTimedOut(); });
    state->timer->start(UpdateCheckState::timeoutMs);
    if (!state->sendUpdateCheck(mainWindow())) {
        // The send failure has been shown by now. A timer left running would add a second box for
        // the same failure.
        state->timer.reset();
        state->freeUpdateCheckClient();
        state->checking = false;
    }
}

// Called from the client's own onDone, so the client is not freed here; the next
// prepareUpdateCheck, the time-out or close does that. A missing client means the check has
// already been given up.
void UpdateCheckRequestDone()
{
    UpdateCheckState *state = updateCheckState();
    if (!state || !state->client)
        return;
    const int code = state->client->status();
    const QString error = state->client->error();
    state->checking = false;
    if (!error.isEmpty() && code == 0) {
        // Nothing came back (refused connection, bad certificate): say so
        // now rather than blame the network after the time-out.
        state->timer.reset();
        failedBox(mainWindow(), error);
        return;
    }
    if (code < 200 || code > 299)
        return; // the timer reports it
    // The message boxes and the refresh below can move the focus or destroy the widget that had
    // it, hence the guarded pointer.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Stopped before the reply is read, since its boxes may stay open longer than the time-out.
    state->timer.reset();
    status(u"Update check complete.", WebHost::StatusInformation);
    state->readUpdateCheckReply(mainWindow());
    if (WebHost::refreshCaptionAndView)
        WebHost::refreshCaptionAndView();
    if (focused)
        focused->setFocus();
}

// Reached when no answer came in time and when the answer had a status such as 404, as
// UpdateCheckRequestDone leaves the timer running for those.
void UpdateCheckTimedOut()
{
    if (WebHost::shuttingDown && WebHost::shuttingDown())
        return;
    UpdateCheckState *state = updateCheckState();
    if (!state)
        return;
    // Stopped rather than deleted, because this function runs from that timer's own signal.
    if (state->timer)
        state->timer->stop();
    // The client goes before the box opens, so a late reply cannot be handled while the box is
    // waiting.
    state->freeUpdateCheckClient();
    state->checking = false;
    vandrel::showTaskMessage(mainWindow(),
                             u"Make sure Vandrel has Internet access (check your firewall).\n\nIt is also possible "
                             u"that the update check server may be down.",
                             kFailedCaption, vandrel::taskbox::StyleError, kFailedInstruction, nullptr);
}

void UpdateCheckState::readUpdateCheckReply(QWidget *owner)
{
    const QString reply = QString::fromUtf8(received);
    if (reply.isEmpty())
        return;
    if (pfnZNTGetInteger3 && pfnZNTSetInteger3)
        pfnZNTSetInteger3(16017, 16);
    processUpdateCheckReply(reply, owner);
}

// Carries out the reply from top to bottom. QVTDINFO lines collect settings in info, and a box
// line shows a box with what has been collected so far, so settings must come before the box they
// belong to. Lines with an unknown key are ignored.
void UpdateCheckState::processUpdateCheckReply(const QString &reply, QWidget *owner)
{
    auto info = std::make_unique<QVTDInfo>(owner);
    QString text = reply;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    // The keys include the equals sign, so QVTDINFOSETFOOTERINFO= does not match a line that
    // starts with QVTDINFOSETFOOTERINFOONCE=.
    auto has = [](const QString &line, const char *key) {
        return line.startsWith(QLatin1String(key), Qt::CaseInsensitive);
    };
    auto rest = [](const QString &line, const char *key) { return line.mid(qsizetype(qstrlen(key))); };
    // One reply shows one box at most: later box lines are dropped (an
    // unasked question counts as No). A page opens only after a Yes: to the
    // question just before it, or else to a question naming the page.
    bool boxShown = false;
    // Holds a Yes until a GOTOURL line uses it or another box line replaces it; QVTDINFO lines in
    // between leave it alone.
    bool agreed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (has(line, "DISPLAYINFOMESSAGE=")) {
            agreed = false;
            if (!boxShown)
                vandrel::showTaskMessage(owner, u16(rest(line, "DISPLAYINFOMESSAGE=")).c_str(),
                                         u"Vandrel: Update Check Information Message",
                                         vandrel::taskbox::StyleInformation, u"Information...", info.get());
            boxShown = true;
        } else if (has(line, "DISPLAYERRORMESSAGE=")) {
            agreed = false;
            if (!boxShown)
                vandrel::showTaskMessage(owner, u16(rest(line, "DISPLAYERRORMESSAGE=")).c_str(),
                                         u"Vandrel: Update Check Error Message", vandrel::taskbox::StyleError,
                                         u"Error!", info.get());
            boxShown = true;
        } else if (has(line, "DISPLAYQUESTIONMESSAGE=")) {
            // The test of boxShown comes first, so a question after an earlier box is not asked
            // and agreed becomes false.
            agreed = !boxShown && vandrel::showTaskMessage(owner, u16(rest(line, "DISPLAYQUESTIONMESSAGE=")).c_str(),
                                                           u"Vandrel: Update Check Question",
                                                           vandrel::taskbox::StyleYesNoQuestion, u"Question...",
                                                           info.get()) == vandrel::taskbox::Yes;
            boxShown = true;
            // After a No the following line is skipped whatever it is. With a question followed by
            // GOTOURL, the page is neither opened nor offered again.
            if (!agreed)
                ++i;
        } else if (has(line, "GOTOURL=")) {
            // Only web pages: never a local file or another kind of address.
            const QString target = rest(line, "GOTOURL=").trimmed();
            const QUrl url(target, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            // Without the engine function no page can be opened, so it is part of the test and no
            // pointless question is asked.
            const bool webPage = pfnZNTDisplayHelpW && url.isValid() && !url.host().isEmpty() &&
                                 (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
            if (webPage && !agreed && !boxShown) {
                const std::u16string question = u"The update server suggests this web page:\n\n" + u16(target) +
                                                u"\n\nDo you want to open it in your web browser?";
                // A fresh object keeps footers and other settings sent by the server out of this
                // question.
                QVTDInfo plain(owner);
                agreed = vandrel::showTaskMessage(owner, question.c_str(), u"Vandrel: Update Check Question",
                                                  vandrel::taskbox::StyleYesNoQuestion, u"Open web page?",
                                                  &plain) == vandrel::taskbox::Yes;
                boxShown = true;
            }
            if (webPage && agreed)
                pfnZNTDisplayHelpW(owner, 35001, u16(target).c_str(), 0);
            // A Yes is used up by one page: of two GOTOURL lines after a single question, the
            // second opens nothing.
            agreed = false;
        } else if (has(line, "QVTDINFORESET=TRUE")) {
            info = std::make_unique<QVTDInfo>(nullptr);
        } else if (has(line, "QVTDINFOSETDISPFLAGS=")) {
            bool ok = false;
            // Read as decimal, so "0x10" fails and leaves the flags as they were. A valid number
            // replaces them all, including an InstructionOnce bit set by an earlier line.
            const uint value = rest(line, "QVTDINFOSETDISPFLAGS=").trimmed().toUInt(&ok);
            if (ok)
                info->displayFlags = value & kKnownDisplayFlags;
        } else if (has(line, "QVTDINFOSETFOOTERINFOONCE=")) {
            std::u16string value = lineBreaks(rest(line, "QVTDINFOSETFOOTERINFOONCE="));
            // Addresses are turned into links only if the text names the maker's home page and has
            // no link markup of its own, which would otherwise be marked up twice.
            const bool links = value.find(makerHomePage()) != std::u16string::npos &&
                               QString::fromStdU16String(value).indexOf(QLatin1String("<a href="), 0,
                                                                         Qt::CaseInsensitive) < 0;
            if (links) {
                StrStoreW linked(value.c_str());
                linked.linkifyUrls(true);
                value = std::u16string(linked.view());
            }
            info->setFooterInfo(value.c_str(), links ? 0x3 : 0x1);
        } else if (has(line, "QVTDINFOSETFOOTERINFO=")) {
            info->setFooterInfo(lineBreaks(rest(line, "QVTDINFOSETFOOTERINFO=")).c_str(), 0);
        } else if (has(line, "QVTDINFOSETFOOTERWARNINGONCE=")) {
            info->setFooterWarning(lineBreaks(rest(line, "QVTDINFOSETFOOTERWARNINGONCE=")).c_str(), 0x1);
        } else if (has(line, "QVTDINFOSETFOOTERWARNING=")) {
            info->setFooterWarning(lineBreaks(rest(line, "QVTDINFOSETFOOTERWARNING=")).c_str(), 0);
        } else if (has(line, "QVTDINFOSETINSTRUCTIONONCE=")) {
            info->instruction = StrStoreW(lineBreaks(rest(line, "QVTDINFOSETINSTRUCTIONONCE=")).c_str());
            info->displayFlags |= vandrel::taskbox::InstructionOnce;
        } else if (has(line, "QVTDINFOSETINSTRUCTION=")) {
            info->instruction = StrStoreW(lineBreaks(rest(line, "QVTDINFOSETINSTRUCTION=")).c_str());
            // Clears the mark of an earlier QVTDINFOSETINSTRUCTIONONCE= line, so that this
            // instruction is not treated as a one-time text.
            info->displayFlags &= ~uint32_t(vandrel::taskbox::InstructionOnce);
        } else if (has(line, "QVTDINFOSETEXPANDEDTEXTONCE=")) {
            info->setExpandedText(lineBreaks(rest(line, "QVTDINFOSETEXPANDEDTEXTONCE=")).c_str(), 0x1);
        }
    }
}

// Does two separate things: sends the quick check if it is due, then decides whether the full
// check should be marked as due for this run.
void StartQuickUpdateCheck()
{
    if (!prgptr || !prgptr->iface || !prgptr->vol)
        return;
    UpdateCheckState *state = updateCheckState();
    interfaceclass &iface = *prgptr->iface;
    const int today = updateDayNumber(todayDate());
    const bool noServer = UpdateCheckState::server().isEmpty();
    // With an interval of 7 days and a last date of 739307, the check is due from day 739314. The
    // absolute difference also makes it due when the stored date lies that far in the future, as
    // after a clock was set back. A true result implies a state, so the code below uses the
    // pointer untested.
    const bool due = state && !state->closed && (iface.Flags4 & kQuickCheckFlag4) &&
                     std::abs(today - iface.QuickUpdateCheckLastDate) >= iface.QuickUpdateCheckDays &&
                     !(prgptr->vol->flags & RunFlag::QuietStart);
    if (due && noServer)
        status(u"No update server is configured, so no update check was made.", WebHost::StatusInformation);
    if (due && !noServer) {
        state->quickClient = std::make_unique<vandrel::http::HttpClient>();
        vandrel::http::HttpClient &client = *state->quickClient;
        setUpClient(client, UpdateCheckState::server() +
                                QStringLiteral("/php/quickupdatecheck.php?majorv=V150&minorv=150600&e=lite&r=0&f=0"));
        client.connectionClose = true;
        state->quickReceived.clear();
        // Excess data is dropped but the transfer goes on to its end, so its status can still be
        // judged. The limit is tested before adding, so the buffer may reach 4095 + 4096 = 8191
        // bytes.
        client.onData = [state](const char *data, size_t size) {
            if (state->quickReceived.size() < 4096)
                state->quickReceived.append(data, qsizetype(std::min<size_t>(size, 4096)));
            return true;
        };
        client.onDone = [] { QuickUpdateCheckDone(); };
        client.start(); // failures stay silent
    }
    if (pfnZNTSetInteger3)
        pfnZNTSetInteger3(16026, 1);
    // If the engine function is missing, -1 lies far more than 14 days from today and the full
    // check is marked as due. A date later than today counts as due as well.
    const int last = pfnZNTGetInteger3EZ ? pfnZNTGetInteger3EZ(16027) : -1;
    // Without a server a due check would only ask, then say there is none.
    if (!noServer && (last > today || std::abs(last - today) >= 14))
        prgptr->vol->flags |= RunFlag::UpdateCheckDue;
}

// A failed or incomplete reply is dropped silently. The last check date then stays as it was, so
// the quick check remains due.
void QuickUpdateCheckDone()
{
    UpdateCheckState *state = updateCheckState();
    if (!state || !state->quickClient)
        return;
    const int code = state->quickClient->status();
    const bool complete = state->quickClient->error().isEmpty();
    if (complete && code >= 200 && code <= 299)
        ProcessQuickUpdateReply(QString::fromUtf8(state->quickReceived).left(512));
}

// Expects flag words between colons, then a double colon, then the message. A text without the
// double colon changes nothing, not even the last check date.
void ProcessQuickUpdateReply(const QString &text)
{
    const qsizetype at = text.indexOf(QStringLiteral("::"));
    if (text.isEmpty() || at < 0 || !prgptr || !prgptr->iface)
        return;
    // Keeps the first of the two colons, because each flag word is looked for with a colon on both
    // sides. ":BEEP:MSGBOX::Hello" splits at 12 into ":BEEP:MSGBOX:" and "Hello", so both words
    // are found.
    const QString flagPart = text.left(at + 1);
    const QString message = text.mid(at + 2);
    int flags = 0x68;
    if (flagPart.contains(QStringLiteral(":B")) && flagPart.contains(QStringLiteral(":BEEP:")))
        flags |= WebHost::StatusBeep;
    if (flagPart.contains(QStringLiteral(":MSGBOX:")))
        flags |= 0x80;
    interfaceclass &iface = *prgptr->iface;
    if (flagPart.contains(QStringLiteral(":FREEUPDATEAVAIL:")))
        iface.Flags5 |= kFreeUpdateFlag5;
    else
        iface.Flags5 &= ~kFreeUpdateFlag5;
    // This restarts the interval that StartQuickUpdateCheck measures.
    iface.QuickUpdateCheckLastDate = updateDayNumber(todayDate());
    status(u16(message), flags);
}
