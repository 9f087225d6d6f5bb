// The program as real processes: start-up with the engine missing, the
// command-line operation, the engine's options window, the hand-over to a
// running instance (file names of every kind arriving whole) and two starts
// at the same moment.
#include "test_env.h"

#include "core/FileAssociations.h"

#include "instance/RuntimeFolder.h"
#include "startup/StartupChecks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <memory>

namespace {

QString program()
{
    return QString::fromStdString((vandrel::test::programDir() / "vandrel").string());
}

// HOME is read afresh at each call, so the result follows the environment in force: with
// HOME=/tmp/t/home it is /tmp/t. The logs and the tests' working folders lie there, beside the
// home and not in it.
QString root()
{
    return QString::fromStdString(std::filesystem::path(qgetenv("HOME").toStdString()).parent_path().string());
}

QString boxLog()
{
    return QDir(root()).filePath(QStringLiteral("boxes.log"));
}

// The tests compare this log and the box log as a whole or expect them empty, so lines left in
// root() by an earlier run would break them.
QString eventLog()
{
    return QDir(root()).filePath(QStringLiteral("events.log"));
}

// A file that can't be opened reads as empty text. A log that was not written yet therefore looks
// like an empty one, which the polling loops and the isEmpty() checks rely on.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The program copied alone into a folder of its own: no engine library
// beside it.
QString programWithoutEngine()
{
    const QString folder = QDir(root()).filePath(QStringLiteral("no-engine"));
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("vandrel"));
    // QFile::copy doesn't overwrite, so a copy that is already there is used again. A new copy
    // takes over the permissions and stays executable.
    if (!QFile::exists(copy))
        QFile::copy(program(), copy);
    return copy;
}

std::unique_ptr<QProcess> start(const QStringList &arguments, bool engine, const QString &folder = {},
                                const QString &programPath = program())
{
    auto process = std::make_unique<QProcess>();
    // The child gets the test's environment as it is now, HOME included, so root() and the program
    // work from the same home.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANDREL_MESSAGE_BOX_LOG"), boxLog());
    environment.insert(QStringLiteral("VANDREL_EVENT_LOG"), eventLog());
    if (engine)
        environment.insert(QStringLiteral("VANDREL_TEST_ENGINE"), QStringLiteral("stand-in"));
    process->setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    // The program's error output appears among the test's own, where it helps to explain a
    // failure.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(programPath, arguments);
    return process;
}

// Gives the exit code, -1 if the process had to be killed after the timeout, or -2 if it crashed;
// neither can be mistaken for a code expected here. The state is looked at first because
// waitForFinished() also returns false for a process that has already ended.
int finish(QProcess &process, int timeoutMs = 60000)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

int run(const QStringList &arguments, bool engine = false, const QString &folder = {},
        const QString &programPath = program())
{
    auto process = start(arguments, engine, folder, programPath);
    return finish(*process);
}

// Waits (without a fixed sleep) until the condition holds or a minute passed.
template <typename Condition>
bool eventually(Condition condition)
{
    QDeadlineTimer deadline(60000);
    // The condition is tried before the deadline is looked at, so one that already holds costs no
    // sleep.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QStringList sockets()
{
    QString error;
    const QString folder = vandrel::instance::runtimeFolder(&error);
    // Unix sockets are no regular files: QDir lists them only with the System filter. The tests
    // take one entry as one instance that can be reached, and none as a finished run.
    return QDir(folder).entryList({QStringLiteral("msgwin-*.sock")}, QDir::System | QDir::Files);
}

class ProgramProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they must outlive
        // SetUpTestSuite(); hence the statics.
        static int argc = 1;
        static char name[] = "program_process_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app_ = new QCoreApplication(argc, argv);
    }
    static inline QCoreApplication *app_ = nullptr;
};

TEST_F(ProgramProcessTest, WithTheEngineMissingTheUserIsToldAndTheProgramEnds)
{
    EXPECT_EQ(run({}, false, {}, programWithoutEngine()), 0);
    const QString boxes = readText(boxLog());
    EXPECT_TRUE(boxes.contains(QStringLiteral("Vandrel: Can't Load Required Library\nCan't load a required library.\n"
                                              "Is \"zntvalidatorliteV150.so\" or \"zntvalidator.so\" on your "
                                              "system?\n\nReinstalling this software may correct the problem.\n")))
        << boxes.toStdString();
    EXPECT_TRUE(sockets().isEmpty());
}

TEST_F(ProgramProcessTest, TheEngineBesideTheProgramLoadsAndAQuitEndsTheRun)
{
    EXPECT_EQ(run({QStringLiteral("-Quit")}), 0);
    EXPECT_TRUE(readText(boxLog()).isEmpty()) << readText(boxLog()).toStdString();
    EXPECT_TRUE(sockets().isEmpty());
}

TEST_F(ProgramProcessTest, MinusXRemovesTheAssociationsAndEndsTheStart)
{
    // A start whose command line begins with "-x" (any case, also as the
    // start of a longer word) removes the associations and ends at once: no
    // window, no instance, nothing opened.
    using namespace vandrel::associations;
    const Places places = Places::fromEnvironment();
    // Reports success for each tool without running it, so the setup calls no desktop tools.
    const ToolRunner quiet = [](const QString &, const QStringList &) { return true; };
    for (const QString &word : {QStringLiteral("-x"), QStringLiteral("-Xmas.html")}) {
        SCOPED_TRACE(word.toStdString());
        // Added again for each word, since the pass before removed them. Without files in place
        // first, their absence after the run would prove nothing.
        ASSERT_FALSE(addAssociations(places, program(), quiet).nothingAdded());
        ASSERT_TRUE(QFileInfo::exists(places.desktopFile()));
        EXPECT_EQ(run({word}, true), vandrel::startup::ExitCommandLineOperation);
        EXPECT_FALSE(QFileInfo::exists(places.desktopFile()));
        EXPECT_FALSE(QFileInfo::exists(places.mimePackage()));
        // Had -Xmas.html been taken for a file name, an "open" line would stand here.
        EXPECT_TRUE(readText(eventLog()).isEmpty()) << readText(eventLog()).toStdString();
        EXPECT_TRUE(readText(boxLog()).isEmpty()) << readText(boxLog()).toStdString();
        EXPECT_TRUE(sockets().isEmpty());
    }
}

TEST_F(ProgramProcessTest, FileNamesWithQuotesBlanksAndOtherLettersArriveWhole)
{
    const QStringList names = {QStringLiteral("a b.html"), QStringLiteral("quo\"te.html"), QStringLiteral("x.html"),
                               QStringLiteral("\u00e9t\u00e9 \u65e5\u672c.html"), QStringLiteral("tab\there.html"),
                               QStringLiteral("\"both\" 100% ends.html")};
    // One line per name, in order and with the full path: "a b.html" in /tmp/t/work gives "open
    // /tmp/t/work/a b.html".
    const auto expected = [](const QString &folder, const QStringList &list) {
        QString text;
        for (const QString &name : list)
            text += QStringLiteral("open ") + QDir(folder).filePath(name) + u'\n';
        return text;
    };
    // The first start's own command line.
    const QString folder = QDir(root()).filePath(QStringLiteral("work"));
    QDir().mkpath(folder);
    auto first = start(names, true, folder);
    ASSERT_TRUE(first->waitForStarted());
    // Waits for the length, not for equal text, so that a garbled name ends the wait and the
    // comparison below shows the difference.
    ASSERT_TRUE(eventually([&] { return readText(eventLog()).size() >= expected(folder, names).size(); }))
        << readText(eventLog()).toStdString() << readText(boxLog()).toStdString();
    EXPECT_EQ(readText(eventLog()).toStdString(), expected(folder, names).toStdString());
    // The next start can hand over only once the first one's socket exists.
    ASSERT_TRUE(eventually([] { return sockets().size() == 1; }));

    // Such names handed over by a second start in another folder (fewer:
    // a hand-over carries at most 255 characters).
    const QStringList handed = {QStringLiteral("a b.html"), QStringLiteral("quo\"te.html"),
                                QStringLiteral("\u00e9t\u00e9.html"), QStringLiteral("t\tb.html")};
    const QString other = QDir(root()).filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    EXPECT_EQ(run(handed, true, other), 7);
    // The log grows across both starts. The handed names must resolve against the second start's
    // folder, not the first's.
    const QString both = expected(folder, names) + expected(other, handed);
    EXPECT_TRUE(eventually([&] { return readText(eventLog()).size() >= both.size(); }))
        << readText(boxLog()).toStdString();
    EXPECT_EQ(readText(eventLog()).toStdString(), both.toStdString());

    EXPECT_EQ(run({QStringLiteral("-Quit")}, true), 7);
    EXPECT_EQ(finish(*first), 0);
}

TEST_F(ProgramProcessTest, AStartWhileTheEngineOptionsWindowIsOpenEndsWithTen)
{
    QString error;
    const QString folder = vandrel::instance::runtimeFolder(&error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    // The test holds the lock itself, in place of an open options window, until the started
    // program has ended.
    QLockFile lock(vandrel::startup::engineWindowLockPath(folder));
    ASSERT_TRUE(lock.tryLock(0));
    EXPECT_EQ(run({}), 10);
    EXPECT_TRUE(readText(boxLog()).contains(QStringLiteral(
        "Vandrel: Close Window First\nPlease close window.\nBefore running Vandrel Lite, both the options dialog "
        "box and Configuration Editor must be closed.\n")));
    lock.unlock();
}

TEST_F(ProgramProcessTest, ASecondStartHandsItsCommandLineToTheFirstAndEndsWithSeven)
{
    auto first = start({}, true);
    ASSERT_TRUE(first->waitForStarted());
    ASSERT_TRUE(eventually([] { return sockets().size() == 1; }));

    const QString folder = QDir(root()).filePath(QStringLiteral("work"));
    QDir().mkpath(folder);
    EXPECT_EQ(run({QStringLiteral("page.html"), QStringLiteral("my page.html")}, true, folder), 7);
    const QString page = QDir(folder).filePath(QStringLiteral("page.html"));
    const QString spaced = QDir(folder).filePath(QStringLiteral("my page.html"));
    // The spaced name was given last, so once it is in the log the other line should be there too.
    EXPECT_TRUE(eventually([&] { return readText(eventLog()).contains(spaced); }));
    EXPECT_EQ(readText(eventLog()), QStringLiteral("open ") + page + QStringLiteral("\nopen ") + spaced +
                                        QStringLiteral("\n"));

    EXPECT_EQ(run({QStringLiteral("-Quit")}, true), 7);
    EXPECT_EQ(finish(*first), 0);
    EXPECT_TRUE(sockets().isEmpty());
}

TEST_F(ProgramProcessTest, TwoStartsAtTheSameMomentEndWithExactlyOneRunning)
{
    auto a = start({QStringLiteral("a.html")}, true);
    auto b = start({QStringLiteral("b.html")}, true);
    ASSERT_TRUE(a->waitForStarted());
    ASSERT_TRUE(b->waitForStarted());
    // One of them hands over and ends with 7; the other keeps running.
    QProcess *ended = nullptr;
    // Either start may win, so both are polled in turn, 10 ms each, until one has ended.
    ASSERT_TRUE(eventually([&] {
        if (a->waitForFinished(10))
            ended = a.get();
        else if (b->waitForFinished(10))
            ended = b.get();
        return ended != nullptr;
    }));
    EXPECT_EQ(finish(*ended), 7);
    QProcess *running = ended == a.get() ? b.get() : a.get();
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_EQ(sockets().size(), 1);
    // Which name is logged first depends on the winner, so only the presence of both is checked.
    EXPECT_TRUE(eventually([] {
        const QString log = readText(eventLog());
        return log.contains(QStringLiteral("a.html")) && log.contains(QStringLiteral("b.html"));
    }));
    EXPECT_EQ(run({QStringLiteral("-Quit")}, true), 7);
    EXPECT_EQ(finish(*running), 0);
}

} // namespace
