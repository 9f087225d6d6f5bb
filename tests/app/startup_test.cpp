// The command line's switches and the command queue with its processor,
// each as a table of cases against a fresh program object.
#include "startup/CommandLine.h"
#include "startup/CommandProcessor.h"
#include "startup/StartupChecks.h"

#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <future>
#include <mutex>
#include <thread>

using namespace vandrel::startup;

namespace {

// Drives the start of the program from the command line to the commands it runs, each case on a
// fresh program object behind the global prgptr. Lines go into that object's queue through
// queue(), ProcessQueuedCommands takes them out, and a Recorder, registered as the table of
// actions, notes what they would have done; this function shows what is still waiting, front
// first. The Recorder has to exist before the lines are queued, as some words act at that moment.
// The last tests leave the queue aside and check the lock that marks an open engine window.
std::vector<std::string> queueTexts()
{
    std::vector<std::string> out;
    const auto &queue = prgptr->vol->commandQueue;
    for (uint32_t i = 0; i < queue.count; ++i)
        out.push_back(queue.at(i)->text.toQString().toStdString());
    return out;
}

// Mode 0 adds at the back and 1 at the front. Mode 2 adds at the back as well but leaves only one
// of several equal lines, upper and lower case counting as equal.
void queue(const char *line, int mode)
{
    prgptr->vol->queueCommand(StrStoreW(QString::fromUtf8(line)), mode);
}

// Records what the commands did.
struct Recorder {
    // In the order in which the actions were called, which the tests compare too.
    std::vector<std::string> calls;
    CommandActions actions;
    // The actions hold this object's address and the processor is given a pointer to the table, so
    // a Recorder must stay where it was made. Because of that pointer, a test may still clear
    // single actions afterwards and the processor will see them missing.
    Recorder()
    {
        // Makes an action that adds one fixed text to the calls; the text is copied into it, as
        // the parameter is gone by the time the action runs.
        auto note = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
        actions.bringToFront = note("front");
        actions.rememberForeground = note("remember");
        actions.restoreForeground = note("restore");
        actions.openValidatorOptions = [this](int page) { calls.push_back("validator " + std::to_string(page)); };
        actions.editorOptions = note("editor options");
        actions.addFileAssociations = note("add associations");
        actions.removeFileAssociations = note("remove associations");
        actions.restoreSourceViewer = note("restore source viewer");
        actions.showHint = [this](quint32 bit, const char16_t *) { calls.push_back("hint " + std::to_string(bit)); };
        actions.showStartupTips = note("tips");
        actions.startUpdateCheck = [this](int flags) { calls.push_back("update " + std::to_string(flags)); };
        actions.declineUpdateReminder = note("declined");
        actions.checkForFileTimeChange = note("file times");
        actions.showEditorOptionsFileTypes = note("file types page");
        actions.openDocument = [this](const StrStoreW &name) {
            calls.push_back("open " + name.toQString().toStdString());
        };
        actions.openWebDocument = [this](const StrStoreW &address) {
            calls.push_back("web " + address.toQString().toStdString());
        };
        actions.quitNotice = note("quit notice");
        // Always the lowest number, so that nothing in a run depends on chance.
        actions.randomBelow = [](quint32) { return 0u; };
        setCommandActions(&actions);
    }
    // Takes the table away before its memory goes, since the processor holds only a pointer to it.
    ~Recorder() { setCommandActions(nullptr); }
    // Leaves out the notes of the foreground window being remembered, which the expected lists do
    // not spell out. Its being restored stays in, as part of what a command does.
    std::vector<std::string> withoutForeground() const
    {
        std::vector<std::string> out;
        for (const auto &c : calls)
            if (c != "remember")
                out.push_back(c);
        return out;
    }
};

class StartupTest : public ::testing::Test {
protected:
    // The constructor stores the new object in prgptr itself, which is why the result of new is
    // not kept.
    void SetUp() override { new prgclass(prgptr); }
    void TearDown() override
    {
        // Tests that replace the object for each case delete the one before, so there is one left
        // to delete here. Clearing the pointer keeps it from dangling until the next SetUp.
        delete prgptr;
        prgptr = nullptr;
    }
};

TEST_F(StartupTest, SwitchesAreTakenOutOfTheCommandLine)
{
    struct Case {
        const char *line;
        const char *left;
        uint32_t flags; // quiet 0x40, minimised 0x200
        const char *title;
    };
    // "-msgwindow" and "-inifile" take the word after them off the line as well, while "-b2" sets
    // the quiet flag and stays for the later steps. A switch counts only as a word of its own, so
    // the one inside dir/-minimized.html is left alone.
    const Case cases[] = {
        {"-minimize page.html", "page.html", 0x200, nullptr},
        {"\"-quietstart\" page.html", "page.html", 0x40, nullptr},
        {"-msgwindow \"My Window\" -inifile settings.ini page.html", "page.html", 0, "My Window"},
        {"-b2 page.html", "-b2 page.html", 0x40, nullptr},
        {"-bx page.html", "-bx page.html", 0, nullptr},
        {"dir/-minimized.html", "dir/-minimized.html", 0, nullptr},
        {"  ", "", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Flags and window title live in the program object, so a new one keeps a case from
        // passing on what the case before it set.
        delete prgptr;
        new prgclass(prgptr);
        prgptr->vol->commandLine = StrStoreW(QString::fromUtf8(c.line));
        PreparseCommandLine();
        EXPECT_EQ(prgptr->vol->commandLine.toQString().toStdString(), c.left);
        // 0x240 is 0x200 and 0x40 together, the two flags the table speaks of; other bits are not
        // looked at.
        EXPECT_EQ(prgptr->vol->flags & 0x240u, c.flags);
        // Says whether anything is left after the switches are gone: a line of blanks gives 0.
        EXPECT_EQ(prgptr->vol->hasCommandLine, *c.left ? 1 : 0);
        if (c.title) {
            // Stops the test on a null title, which the next line would follow.
            ASSERT_NE(prgptr->vol->msgWindowTitle, nullptr);
            EXPECT_EQ(prgptr->vol->msgWindowTitle->toQString().toStdString(), c.title);
        } else {
            EXPECT_EQ(prgptr->vol->msgWindowTitle, nullptr);
        }
    }
}

TEST_F(StartupTest, ArgumentsWithBlanksAreQuotedWhenJoined)
{
    EXPECT_EQ(joinArguments({"-o", "my page.html", "b.css"}).toQString(), "-o \"my page.html\" b.css");
}

TEST_F(StartupTest, EveryFileNameOfTheArgumentsIsOpenedWhole)
{
    const QString here = QDir::currentPath();
    // Names that splitting or decoding could damage: quotes inside, double and leading blanks, a
    // tab, a line break, a no-break space. "100%25.html" has to arrive as it is and not as
    // "100%.html".
    const std::vector<QStringList> cases = {
        {"a b.html", "quo\"te.html", "x.html"},
        {"\"quoted\".html", "two  blanks.html", " lead.html"},
        {"tab\there.html", "line\nbreak.html", "nb\u00a0sp.html", "100%25.html", "50%\"off.html"},
        {"\u00e9t\u00e9 \u65e5\u672c.html", "caf\u00e9\".html", "/abs/dir/\"x\" y.html"},
        {"http://example.org/a b.html", "plus+sign.html"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char('|')).toStdString());
        delete prgptr;
        new prgclass(prgptr);
        Recorder recorder;
        // The same path as at a real start: the arguments are joined to one line, the switches
        // taken out, the rest queued and split again. A quote or blank lost at one of these steps
        // shows as a wrong name below.
        prgptr->vol->commandLine = joinArguments(arguments);
        PreparseCommandLine();
        queue(prgptr->vol->commandLine.toQString().toUtf8().constData(), 1);
        ::ProcessQueuedCommands();
        // The window comes to the front once for the whole line, however many names it holds. Web
        // addresses are expected as written, other names made absolute from the current folder.
        std::vector<std::string> expected = {"front"};
        for (const QString &name : arguments)
            expected.push_back(name.startsWith(QLatin1String("http:"))
                                   ? "web " + name.toStdString()
                                   : "open " + QDir(here).absoluteFilePath(name).toStdString());
        EXPECT_EQ(recorder.withoutForeground(), expected);
    }
}

TEST_F(StartupTest, QueueInsertsAtFrontOrBackAndRemovesEqualEntries)
{
    Recorder recorder;
    queue("second", 0);
    queue("first", 1);
    queue("third", 0);
    queue("", 0); // never stored
    queue("-CheckForFileTimeChange", 2);
    queue("-checkforfiletimechange", 2);
    queue("-CheckForFileTimeChange", 2);
    EXPECT_EQ(queueTexts(),
              (std::vector<std::string>{"first", "second", "third", "-CheckForFileTimeChange"}));
    // Queuing these lines has run nothing; they wait for ProcessQueuedCommands.
    EXPECT_TRUE(recorder.calls.empty());

    // "-quit" is the exception: its notice is given while it is being queued, with no run needed.
    // "-QuitNow" gives none, so the whole word has to match.
    queue("-quit", 0);
    queue("-QuitNow", 0);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"quit notice"}));
}

TEST_F(StartupTest, EveryCommandWordRunsItsCommand)
{
    struct Case {
        const char *line;
        std::vector<std::string> calls;
        uint32_t flagsSet;
    };
    // "-veofile" takes the rest of its line with it, so the two names after it are not opened.
    // "-Quit" and "-QUITTING" set the same flags, but only the first gives the notice.
    const Case cases[] = {
        {"-LinkCheckMessage", {}, 0},
        {"-1", {"front", "validator 1", "restore"}, 0},
        {"-2", {"front", "restore"}, 0},
        {"-3", {}, 0},
        {"-4", {"front", "editor options", "restore"}, 0},
        {"-6", {"add associations"}, 0},
        {"-bringtofront", {"front"}, 0},
        {"-x", {"remove associations", "restore source viewer"}, 0},
        {"-IFACETIPFLAGFULLSCREEN", {"hint 32"}, 0},
        {"-IFACETIPFLAGINTEGRATEDBROWSER", {"hint 64"}, 0},
        {"-IFACETIPFLAGPHPSYNTAXCHECK", {"hint 16384"}, 0},
        {"-ShowStartupTips", {"tips"}, 0},
        {"-CheckForUpdates", {"update 96"}, 0},
        {"-CheckForUpdates2", {"update 64"}, 0},
        {"-CheckForUpdates3", {"update 67"}, 0},
        {"-CheckForFileTimeChange", {"file times"}, 0},
        {"-EditorOptionsOpenFileTypesPage", {"file types page"}, 0},
        {"-MaximizeWebBrowserPanelSPX", {}, 0},
        {"-veofile name.html more.html", {}, 0x40},
        {"-Quit", {"quit notice"}, 0x48},
        {"-QUITTING", {}, 0x48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        delete prgptr;
        new prgclass(prgptr);
        Recorder recorder;
        const uint32_t before = prgptr->vol->flags;
        queue(c.line, 0);
        ::ProcessQueuedCommands();
        EXPECT_EQ(recorder.withoutForeground(), c.calls);
        // Only bits that were clear before and are set now are compared; 0x2 is masked out, so a
        // run may set it without failing a case.
        EXPECT_EQ(prgptr->vol->flags & ~before & ~0x2u, c.flagsSet);
        EXPECT_EQ(prgptr->vol->commandQueue.count, 0u);
    }
}

TEST_F(StartupTest, CommandsWhosePartsAreNotThereAreAbsentFromTheTable)
{
    // The window without the hints, the tips, the update check, the check of
    // files changed on disk, the options dialog and the associations.
    struct Case {
        const char *line;
        std::vector<std::string> calls;
    };
    const QString here = QDir::currentPath();
    // What the Recorder notes for a relative name: "-x" becomes "open", a blank and the current
    // folder followed by "/-x".
    const auto open = [&here](const char *name) { return "open " + (here + "/" + name).toStdString(); };
    const Case cases[] = {
        // alone, as the window queues its own requests: dropped
        {"-ShowStartupTips", {}},
        {"-IFACETIPFLAGFULLSCREEN", {}},
        {"-IFACETIPFLAGPHPSYNTAXCHECK  ", {}},
        {"-CheckForUpdates", {}},
        {"-CheckForUpdates3", {}},
        {"-CheckForFileTimeChange", {}},
        {"-EditorOptionsOpenFileTypesPage", {}},
        {"-4", {}},
        {"-6", {}},
        {"-x", {}},
        // with more on the line: documents, as any word the table lacks
        {"-x page.html", {"front", open("-x"), open("page.html")}},
        {"-CheckForUpdates \"my page.html\"", {"front", open("-CheckForUpdates"), open("my page.html")}},
        // what the window has still runs
        {"-BringToFront", {"front"}},
        {"-1", {"front", "validator 1", "restore"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        delete prgptr;
        new prgclass(prgptr);
        Recorder recorder;
        // These eight actions share one type and can be cleared in a loop; the two below take
        // parameters and need lines of their own. An empty action is how the processor learns that
        // the window lacks that part.
        for (auto *action : {&recorder.actions.showStartupTips, &recorder.actions.checkForFileTimeChange,
                             &recorder.actions.removeFileAssociations, &recorder.actions.restoreSourceViewer,
                             &recorder.actions.editorOptions, &recorder.actions.addFileAssociations,
                             &recorder.actions.showEditorOptionsFileTypes, &recorder.actions.declineUpdateReminder})
            *action = nullptr;
        recorder.actions.showHint = nullptr;
        recorder.actions.startUpdateCheck = nullptr;
        int boxes = 0;
        // The handler captures nothing, so it finds this case's count through a static pointer,
        // set anew for every case.
        static int *counter = nullptr;
        counter = &boxes;
        vandrel::setMessageBoxHandler(
            [](void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *) {
                ++*counter;
                return 7;
            });
        queue(c.line, 0);
        ::ProcessQueuedCommands();
        // Taken away before the count it writes to goes out of scope.
        vandrel::setMessageBoxHandler(nullptr);
        EXPECT_EQ(recorder.withoutForeground(), c.calls);
        EXPECT_EQ(boxes, 0); // no update question without the update check
        EXPECT_EQ(prgptr->vol->commandQueue.count, 0u);
    }
}

TEST_F(StartupTest, OtherLinesOpenDocumentsByFullPath)
{
    Recorder recorder;
    const QString here = QDir::currentPath();
    // One line with four documents gives one "front" and four openings in the order written. The
    // file address is turned into a plain path, the web address goes to its own action.
    queue("page.html \"my page.html\" http://example.org/a.html file:///tmp/b.html", 0);
    queue("-o x.html", 0);
    // Longer than the known word "-BringToFront", so it is no command but a file name.
    queue("-BringToFrontNow", 0);
    ::ProcessQueuedCommands();
    const std::vector<std::string> expected = {
        "front",
        "open " + (here + "/page.html").toStdString(),
        "open " + (here + "/my page.html").toStdString(),
        "web http://example.org/a.html",
        "open /tmp/b.html",
        "front",
        "open " + (here + "/-o").toStdString(),
        "open " + (here + "/x.html").toStdString(),
        "front",
        "open " + (here + "/-BringToFrontNow").toStdString(),
    };
    EXPECT_EQ(recorder.withoutForeground(), expected);
}

TEST_F(StartupTest, WebAddressesWithoutOpeningFromTheWebAreReportedInOneBox)
{
    struct Box {
        std::u16string title, instruction, content;
    };
    static std::vector<Box> boxes;
    // The list is static so that the handler can reach it without a capture, and would otherwise
    // keep the boxes of an earlier run when the test is repeated.
    boxes.clear();
    vandrel::setMessageBoxHandler([](void *, const char16_t *content, const char16_t *title, unsigned,
                                     const char16_t *instruction, QVTDInfo *) {
        boxes.push_back({title, instruction, content});
        return 1;
    });
    Recorder recorder;
    // Cleared after the table was registered, so the processor finds no way to open web addresses.
    recorder.actions.openWebDocument = nullptr;
    const QString here = QDir::currentPath();
    // The scheme is recognised in capitals too. The two addresses are held back for the box while
    // a.html and b.html around them still open.
    queue("a.html http://example.org/x.html \"HTTPS://example.org/my page.html\" b.html", 0);
    queue("http://example.org/alone.html", 0);
    ::ProcessQueuedCommands();
    vandrel::setMessageBoxHandler(nullptr);
    const std::vector<std::string> expected = {
        "front", "open " + (here + "/a.html").toStdString(), "open " + (here + "/b.html").toStdString(), "front"};
    EXPECT_EQ(recorder.withoutForeground(), expected);
    // One box for each queued line, not for each address: the first line's two addresses share a
    // box. The check also guards the indexing below.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, u"Vandrel: Can't Open From the Web");
    EXPECT_EQ(boxes[0].instruction, u"Web addresses can't be opened yet.");
    EXPECT_EQ(boxes[0].content, u"Opening documents from the web is not available in this version of Vandrel Lite, "
                                u"so these addresses were not opened:\n\nhttp://example.org/x.html\n"
                                u"HTTPS://example.org/my page.html");
    EXPECT_NE(boxes[1].content.find(u"\n\nhttp://example.org/alone.html"), std::u16string::npos);
}

TEST_F(StartupTest, PauseAndQuitStopTheRunAndLeaveTheRestQueued)
{
    Recorder recorder;
    // "-PAUSE" is itself taken from the queue and ends the run, so the page waits for the next
    // call, which opens it.
    queue("-PAUSE", 0);
    queue("page.html", 0);
    ::ProcessQueuedCommands();
    EXPECT_EQ(queueTexts(), std::vector<std::string>{"page.html"});
    EXPECT_TRUE(recorder.withoutForeground().empty());
    ::ProcessQueuedCommands();
    EXPECT_TRUE(queueTexts().empty());
    EXPECT_EQ(recorder.withoutForeground().size(), 2u); // front, open

    // "-Quit" also ends the run but sets the quit flag, and the line behind it stays queued.
    queue("-Quit", 0);
    queue("-BringToFront", 0);
    ::ProcessQueuedCommands();
    EXPECT_NE(prgptr->vol->flags & RunFlag::QuitRequested, 0u);
    EXPECT_EQ(queueTexts(), std::vector<std::string>{"-BringToFront"});
}

TEST_F(StartupTest, ARunIsSkippedWhileAnotherThreadHoldsTheLockButNotOnTheSameThread)
{
    Recorder recorder;
    queue("-BringToFront", 0);
    // The first promise tells that the other thread has the lock, the second tells it to let go.
    // Together they fix the order without any sleeping.
    std::promise<void> locked;
    std::promise<void> release;
    // The mutex is recursive and belongs to a thread, so only a different thread can make the lock
    // look taken to this one.
    std::thread holder([&, done = release.get_future()] {
        std::lock_guard<std::recursive_mutex> lock(*prgptr->commandLock);
        locked.set_value();
        done.wait();
    });
    locked.get_future().wait();
    ::ProcessQueuedCommands();
    // The run came back without waiting for the lock, and the line is still there for a later run.
    // Had it waited, the test would hang, since the lock is released only further down.
    EXPECT_EQ(queueTexts(), std::vector<std::string>{"-BringToFront"});
    EXPECT_TRUE(recorder.calls.empty());
    release.set_value();
    // A thread that is still joinable when its object is destroyed ends the whole program, so it
    // is joined before the nested run is tried.
    holder.join();
    {
        // A run nested in a command on this thread goes ahead.
        std::lock_guard<std::recursive_mutex> outer(*prgptr->commandLock);
        ::ProcessQueuedCommands();
    }
    EXPECT_EQ(recorder.withoutForeground(), std::vector<std::string>{"front"});
}

TEST_F(StartupTest, TheCommandLineOperationEndsTheStartOnlyForMinusX)
{
    static int removals = 0;
    removeFileAssociationsSilently = [] { ++removals; };
    // The result 0 ends the start. "-Xmas.html" is taken for the operation, so it is the beginning
    // of the line that counts, in either case, and nothing is queued.
    EXPECT_EQ(RunCommandLineOperation(nullptr, StrStoreW(u"-Xmas.html")), 0);
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(queueTexts().empty());
    // With 1 the start goes on and the line is left in the queue.
    EXPECT_EQ(RunCommandLineOperation(nullptr, StrStoreW(u"-b2 page.html")), 1);
    EXPECT_EQ(queueTexts(), std::vector<std::string>{"-b2 page.html"});
    // A program that cannot remove the associations has no such operation.
    removeFileAssociationsSilently = nullptr;
    EXPECT_EQ(RunCommandLineOperation(nullptr, StrStoreW(u"-x")), 1);
    // The later line stands first, so this function queues at the front.
    EXPECT_EQ(queueTexts(), (std::vector<std::string>{"-x", "-b2 page.html"}));
}

TEST_F(StartupTest, TheEngineWindowCountsAsOpenOnlyWhileALiveProcessHoldsItsLock)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // With no lock file in the folder, no window counts as open.
    EXPECT_FALSE(engineWindowOpen(folder.path()));
    QLockFile lock(engineWindowLockPath(folder.path()));
    // A wait of 0 makes tryLock answer at once.
    ASSERT_TRUE(lock.tryLock(0));
    // A lock held by this process blocks QLockFile in this process too.
    EXPECT_TRUE(engineWindowOpen(folder.path()));
    lock.unlock();
    EXPECT_FALSE(engineWindowOpen(folder.path()));
}

TEST_F(StartupTest, TheEngineWindowLockKeepsLaterStartsBackHoweverLongTheWindowIsOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        // The inner block sets the lifetime of the lock: its end stands for the window being
        // closed.
        EngineWindowLock lock(folder.path());
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(engineWindowOpen(folder.path()));
        // An hour later the window is still open.
        QFile file(engineWindowLockPath(folder.path()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // QLockFile by default takes a lock file for stale once it is older than 30 seconds.
        // Setting the time back by 3600 seconds shows that age alone does not free this one.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
        EXPECT_TRUE(engineWindowOpen(folder.path()));
        EXPECT_TRUE(lock.held());
    }
    // The destructor has let go of the lock, so the next start is not held back.
    EXPECT_FALSE(engineWindowOpen(folder.path()));
    // No usable folder: nothing is held and nothing is refused.
    EXPECT_FALSE(EngineWindowLock(QString()).held());
}

} // namespace
