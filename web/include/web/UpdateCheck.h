// The update check. The manual check (Help > Check for Updates, the About
// box, queued commands) asks the update server about this version and runs
// the reply's lines: message boxes, a web page to open, box extras. The
// quick check runs at start-up at most every few days and puts the server's
// one-line notice on the status line. The update server is a build setting;
// without one neither check makes a request, and both say so. Replies are
// untrusted: a reply shows at most one box, opens only http and https pages
// and only once the user agreed, keeps only known display flags, and its
// texts are shown as text.
#pragma once

#include "foundation/StrStoreW.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>

class QObject;
class QTimer;
class QWidget;
class QVTDInfo;

namespace vandrel::http {
class HttpClient;
}

class UpdateCheckState {
public:
    StrStoreW configurationVersion{u"NA"};
    int requestFlags = 0;
    bool closed = false;

    // The running checks (main-window state in spirit; kept here).
    std::unique_ptr<vandrel::http::HttpClient> client;
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<vandrel::http::HttpClient> quickClient;
    bool checking = false;
    QByteArray received;
    QByteArray quickReceived;

    UpdateCheckState();
    ~UpdateCheckState();
    UpdateCheckState(const UpdateCheckState &) = delete;
    UpdateCheckState &operator=(const UpdateCheckState &) = delete;

    void prepareUpdateCheck();
    bool sendUpdateCheck(QWidget *owner);
    void readUpdateCheckReply(QWidget *owner);
    void processUpdateCheckReply(const QString &reply, QWidget *owner);
    void freeUpdateCheckClient();
    void close();

    // Time allowed for the manual check's reply.
    static inline int timeoutMs = 20000;
    // Scheme and host of the update server: the build setting, unless a test
    // points it elsewhere (an empty override: no server).
    static inline std::optional<QString> serverOverride;
    // Empty when no update server is configured.
    static QString server();
    // A certificate trusted for an https update server (tests only).
    static inline QString extraCaFile;
    // Today's date (tests set their own).
    static inline QDate (*today)() = nullptr;
};

// The program's update-check state (made with the program object).
UpdateCheckState *updateCheckState();
// Installs the maker of the state in the program object.
void installUpdateCheckState();

// sender: the Help menu's item ("HelpCheckVersion") adds 0x4, the About
// item ("HelpAboutZNT") 0x8; flag 0x8000 keeps the status line quiet.
void StartUpdateCheck(QObject *sender, int flags);
void UpdateCheckRequestDone();
void UpdateCheckTimedOut();

void StartQuickUpdateCheck();
void QuickUpdateCheckDone();
void ProcessQuickUpdateReply(const QString &text);

// year x 365.24 + month x 30.44 + day + 0.5, truncated.
int updateDayNumber(const QDate &date);
