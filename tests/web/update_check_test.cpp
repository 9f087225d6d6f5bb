// The update checks against the test server: each reply form gives its
// boxes, pages are opened only when they are web pages, failures and
// time-outs are reported, and the quick check runs once per its days.
#include "web_test_support.h"

#include "http_test_server.h"
#include "web/UpdateCheck.h"
#include "web/WebHost.h"
#include "http/HttpClient.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace vandrel::test;

namespace {

struct StatusLine {
    QString text;
    int flags = 0;
};
QList<StatusLine> statusLines;

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override
    {
        setUpWebWorld();
        installUpdateCheckState();
        statusLines.clear();
        WebHost::setStatus = [](const char16_t *text, int flags) {
            statusLines.append({QString::fromUtf16(text), flags});
        };
        UpdateCheckState::timeoutMs = 3000;
        UpdateCheckState::extraCaFile.clear();
        UpdateCheckState::today = [] { return QDate(2026, 3, 14); };
    }
    void TearDown() override
    {
        WebHost::setStatus = nullptr;
        UpdateCheckState::serverOverride.reset();
        UpdateCheckState::today = nullptr;
        tearDownWebWorld();
    }
    static bool checking() { return updateCheckState() && updateCheckState()->checking; }
};

TEST_F(UpdateCheck, EachReplyFormGivesItsBoxes)
{
    struct Case {
        const char *name;
        QByteArray body;
        int answer; // what question boxes answer
        QStringList boxes; // "caption|instruction|text" of each box
        QStringList opened;
        bool dayRecorded; // 16017 sent
    };
    const Case cases[] = {
        {"up to date", "DISPLAYINFOMESSAGE=You have the latest version.\r\n", 6,
         {"Vandrel: Update Check Information Message|Information...|You have the latest version."}, {}, true},
        {"an error, shown as text", "DISPLAYERRORMESSAGE=<b>Bad</b> & worse", 6,
         {"Vandrel: Update Check Error Message|Error!|<b>Bad</b> & worse"}, {}, true},
        // One reply, one box: what follows the first box is not shown.
        {"newer version, Yes",
         "QVTDINFOSETINSTRUCTIONONCE=Version 15.07 is out\nDISPLAYQUESTIONMESSAGE=Go to the download page?\n"
         "GOTOURL=http://downloads.invalid/lite\nDISPLAYINFOMESSAGE=Thanks",
         6, {"Vandrel: Update Check Question|Version 15.07 is out|Go to the download page?"},
         {"http://downloads.invalid/lite"}, true},
        {"newer version, No",
         "DISPLAYQUESTIONMESSAGE=Go?\nGOTOURL=http://downloads.invalid/lite\nDISPLAYERRORMESSAGE=<b>Bad</b> & worse", 7,
         {"Vandrel: Update Check Question|Question...|Go?"}, {}, true},
        {"boxes by the dozen",
         "DISPLAYINFOMESSAGE=One\nDISPLAYINFOMESSAGE=Two\nDISPLAYQUESTIONMESSAGE=Three?\nDISPLAYERRORMESSAGE=Four\n"
         "GOTOURL=https://after.invalid/",
         6, {"Vandrel: Update Check Information Message|Information...|One"}, {}, true},
        // A page alone is asked about, naming it; only web pages are opened.
        {"only web pages are opened, after a Yes",
         "GOTOURL=file:///etc/passwd\ngotourl=javascript:alert(1)\nGOTOURL=/home/user/x.desktop\nGOTOURL=https://ok.invalid/"
         "\nGOTOURL=ftp://files.invalid/\nGOTOURL=https://second.invalid/",
         6,
         {"Vandrel: Update Check Question|Open web page?|The update server suggests this web page:\n\n"
          "https://ok.invalid/\n\nDo you want to open it in your web browser?"},
         {"https://ok.invalid/"}, true},
        {"a page declined", "GOTOURL=https://ok.invalid/", 7,
         {"Vandrel: Update Check Question|Open web page?|The update server suggests this web page:\n\n"
          "https://ok.invalid/\n\nDo you want to open it in your web browser?"},
         {}, true},
        {"garbage", "\x01\x02 this is not a reply\nKEY=VALUE", 6, {}, {}, true},
        {"empty", "", 6, {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shownBoxes().clear();
        fakeEngine().openedUrls.clear();
        fakeEngine().setIntegers3.clear();
        boxAnswer = [&](const ShownBox &box) { return (box.style & 0xF) == 4 ? c.answer : 1; };
        HttpTestServer server;
        server.setHandler([&](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/plain", c.body); });
        UpdateCheckState::serverOverride = server.base();
        QObject item;
        item.setObjectName("HelpCheckVersion");
        StartUpdateCheck(&item, 0);
        EXPECT_TRUE(checking());
        ASSERT_TRUE(waitFor([] { return !checking(); }, 5000));
        QStringList boxes;
        for (const ShownBox &box : shownBoxes())
            boxes << box.caption + "|" + box.instruction + "|" + box.text;
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(fakeEngine().openedUrls, c.opened);
        EXPECT_EQ(fakeEngine().setIntegers3.contains({16017, 16}), c.dayRecorded);
        ASSERT_EQ(server.requests().size(), 1);
        const HttpTestRequest &request = server.requests()[0];
        EXPECT_EQ(request.target, "/php/updatechecklite.php3?version=15.0600&configversion=NA&flags=2692");
        EXPECT_EQ(request.header("User-Agent"), "Vandrel Update Check");
        EXPECT_EQ(statusLines.first().text, "Checking for updates...");
        EXPECT_EQ(statusLines.last().text, "Update check complete.");
        // No time-out box follows a reply.
        shownBoxes().clear();
        waitFor([] { return false; }, 200);
        EXPECT_TRUE(shownBoxes().isEmpty());
    }
}

TEST_F(UpdateCheck, BoxExtrasOfAReplyKeepOnlyWhatIsKnown)
{
    QByteArray body = "QVTDINFOSETDISPFLAGS=4294967295\nQVTDINFOSETFOOTERINFO=Line one\\nline two\n"
                      "DISPLAYINFOMESSAGE=First";
    HttpTestServer server;
    server.setHandler([&](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/plain", body); });
    UpdateCheckState::serverOverride = server.base();
    fakeEngine().configurationVersion = "HTML 5 & more";
    StartUpdateCheck(nullptr, 0x60);
    ASSERT_TRUE(waitFor([] { return !checking(); }, 5000));
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].displayFlags, 0x1FFDu);
    EXPECT_EQ(shownBoxes()[0].footer, "Line one\nline two");
    EXPECT_EQ(server.requests()[0].target,
              "/php/updatechecklite.php3?version=15.0600&configversion=HTML+5+%26+more&flags=2784");
    // A reset drops what was set before it.
    shownBoxes().clear();
    body = "QVTDINFOSETFOOTERINFO=Line one\nQVTDINFORESET=TRUE\nDISPLAYINFOMESSAGE=Second";
    StartUpdateCheck(nullptr, 0x60);
    ASSERT_TRUE(waitFor([] { return !checking(); }, 5000));
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].text, "Second");
    EXPECT_TRUE(shownBoxes()[0].footer.isEmpty());
}

TEST_F(UpdateCheck, FailuresAreReported)
{
    struct Case {
        const char *name;
        bool tls;
        bool stall;
        int status;
        QString instructionOrText; // what the one box says
    };
    const QString timeout = "Make sure Vandrel has Internet access (check your firewall).\n\nIt is also possible that "
                            "the update check server may be down.";
    const Case cases[] = {
        {"no reply within the time-out", false, true, 200, timeout},
        {"server error", false, false, 500, timeout},
        {"untrusted certificate", true, false, 200, "Failed: SSL certificate problem"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shownBoxes().clear();
        UpdateCheckState::timeoutMs = 600;
        HttpTestServer server(c.tls);
        ASSERT_TRUE(server.ok());
        server.setHandler([&](const HttpTestRequest &) {
            HttpTestReply reply = HttpTestReply::page(c.status, "Whatever", "text/plain", "DISPLAYINFOMESSAGE=x");
            reply.stall = c.stall;
            return reply;
        });
        UpdateCheckState::serverOverride = server.base();
        StartUpdateCheck(nullptr, 0);
        ASSERT_TRUE(waitFor([] { return !shownBoxes().isEmpty(); }, 5000));
        EXPECT_FALSE(checking());
        ASSERT_EQ(shownBoxes().size(), 1);
        EXPECT_EQ(shownBoxes()[0].caption, "Vandrel: Update Check Failed");
        EXPECT_EQ(shownBoxes()[0].instruction, "A problem occurred performing the update check.");
        EXPECT_TRUE(shownBoxes()[0].text.startsWith(c.instructionOrText)) << shownBoxes()[0].text.toStdString();
        waitFor([] { return false; }, 800);
        EXPECT_EQ(shownBoxes().size(), 1); // one box, not a second one from the timer
    }

    // Over TLS with its certificate trusted the check goes through.
    shownBoxes().clear();
    HttpTestServer secure(true);
    secure.setHandler([](const HttpTestRequest &) {
        return HttpTestReply::page(200, "OK", "text/plain", "DISPLAYINFOMESSAGE=Secure");
    });
    UpdateCheckState::serverOverride = secure.base();
    UpdateCheckState::extraCaFile = secure.certificateFile();
    StartUpdateCheck(nullptr, 0);
    ASSERT_TRUE(waitFor([] { return !checking(); }, 5000));
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].text, "Secure");
}

TEST_F(UpdateCheck, OneCheckAtATime)
{
    HttpTestServer server;
    server.setHandler([](const HttpTestRequest &) {
        HttpTestReply reply = HttpTestReply::page(200, "OK", "text/plain", "");
        reply.delayMs = 300;
        return reply;
    });
    UpdateCheckState::serverOverride = server.base();
    StartUpdateCheck(nullptr, 0);
    StartUpdateCheck(nullptr, 0);
    ASSERT_EQ(statusLines.size(), 2);
    EXPECT_EQ(statusLines[1].text, "Already checking for updates.");
    EXPECT_TRUE(statusLines[1].flags & WebHost::StatusBeep);
    // A quiet start says nothing.
    StartUpdateCheck(nullptr, 0x8000);
    EXPECT_EQ(statusLines.size(), 2);
    ASSERT_TRUE(waitFor([] { return !checking(); }, 5000));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(UpdateCheck, TheQuickCheckRunsOncePerItsDays)
{
    const int today = updateDayNumber(QDate(2026, 3, 14));
    EXPECT_EQ(today, int(2026 * 365.24 + 3 * 30.44 + 14 + 0.5));
    struct Case {
        const char *name;
        int lastDaysAgo;
        QByteArray reply;
        bool requested;
        QString status; // empty: none
        int statusFlags;
        bool freeUpdate;
        int lastDateAfter; // days ago
    };
    const Case cases[] = {
        {"six days ago", 6, ":B::x", false, "", 0, false, 6},
        {"seven days ago, news", 7, ":BEEP:MSGBOX::News", true, "News", 0x68 | 0x10 | 0x80, false, 0},
        {"free update", 30, ":FREEUPDATEAVAIL::An update is free", true, "An update is free", 0x68, true, 0},
        {"beep alone is not enough", 30, ":B::Hello", true, "Hello", 0x68, false, 0},
        {"no double colon", 30, "nothing here", true, "", 0, false, 30},
        {"empty", 30, "", true, "", 0, false, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        statusLines.clear();
        interfaceclass &iface = *prgptr->iface;
        iface.QuickUpdateCheckDays = 7;
        iface.QuickUpdateCheckLastDate = today - c.lastDaysAgo;
        iface.Flags5 |= 0x2;
        HttpTestServer server;
        server.setHandler([&](const HttpTestRequest &) { return HttpTestReply::page(200, "OK", "text/plain", c.reply); });
        UpdateCheckState::serverOverride = server.base();
        StartQuickUpdateCheck();
        waitFor([&] { return !server.requests().isEmpty() && !(updateCheckState()->quickClient &&
                                                                updateCheckState()->quickClient->busy()); },
                c.requested ? 5000 : 300);
        waitFor([] { return false; }, 50);
        EXPECT_EQ(server.requests().size(), c.requested ? 1 : 0);
        if (c.requested) {
            EXPECT_EQ(server.requests()[0].target, "/php/quickupdatecheck.php?majorv=V150&minorv=150600&e=lite&r=0&f=0");
            EXPECT_EQ(server.requests()[0].header("Connection"), "close");
            EXPECT_EQ(server.requests()[0].header("User-Agent"), "Vandrel Update Check");
        }
        if (c.status.isEmpty()) {
            EXPECT_TRUE(statusLines.isEmpty());
        } else {
            ASSERT_EQ(statusLines.size(), 1);
            EXPECT_EQ(statusLines[0].text, c.status);
            EXPECT_EQ(statusLines[0].flags, c.statusFlags);
            EXPECT_EQ(bool(iface.Flags5 & 0x2), c.freeUpdate);
        }
        EXPECT_EQ(iface.QuickUpdateCheckLastDate, today - c.lastDateAfter);
    }
}

// A build without an update server asks nothing of anyone: the manual check
// says so in a box, the quick check on the status line, and no update
// becomes due.
TEST_F(UpdateCheck, WithoutAServerNoRequestIsMade)
{
    UpdateCheckState::serverOverride = QString();
    StartUpdateCheck(nullptr, 0);
    EXPECT_FALSE(checking());
    EXPECT_FALSE(updateCheckState()->client);
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes()[0].caption, "Vandrel: Update Check");
    EXPECT_EQ(shownBoxes()[0].instruction, "No update server is configured.");
    EXPECT_TRUE(shownBoxes()[0].text.contains("built without an update server"));
    EXPECT_TRUE(statusLines.isEmpty());

    const int today = updateDayNumber(QDate(2026, 3, 14));
    prgptr->iface->QuickUpdateCheckDays = 7;
    prgptr->iface->QuickUpdateCheckLastDate = today - 30;
    prgptr->iface->Flags4 |= 0x80000u;
    prgptr->vol->flags &= ~RunFlag::UpdateCheckDue;
    fakeEngine().updateDay = -1;
    StartQuickUpdateCheck();
    EXPECT_FALSE(updateCheckState()->quickClient);
    ASSERT_EQ(statusLines.size(), 1);
    EXPECT_EQ(statusLines[0].text, "No update server is configured, so no update check was made.");
    EXPECT_FALSE(prgptr->vol->flags & RunFlag::UpdateCheckDue);
    EXPECT_EQ(shownBoxes().size(), 1);
}

TEST_F(UpdateCheck, AnOldManualCheckMakesTheUpdateDue)
{
    struct Case {
        int lastDay; // -1: the engine knows none
        bool due;
    };
    const int today = updateDayNumber(QDate(2026, 3, 14));
    const Case cases[] = {{-1, true}, {today - 13, false}, {today - 14, true}, {today + 1, true}, {today, false}};
    prgptr->iface->Flags4 &= ~0x80000u; // no quick request
    UpdateCheckState::serverOverride = QStringLiteral("http://127.0.0.1:9");
    for (const Case &c : cases) {
        prgptr->vol->flags &= ~RunFlag::UpdateCheckDue;
        fakeEngine().updateDay = c.lastDay;
        fakeEngine().setIntegers3.clear();
        StartQuickUpdateCheck();
        EXPECT_EQ(bool(prgptr->vol->flags & RunFlag::UpdateCheckDue), c.due) << c.lastDay;
        EXPECT_TRUE(fakeEngine().setIntegers3.contains({16026, 1}));
    }
}

} // namespace
