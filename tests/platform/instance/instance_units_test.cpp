// The parts of the instance layer that need no second process: frames,
// socket names, the runtime folder, the preparation of the handed-over line
// and the server's reading of one connection.
#include "instance/HandOverFrame.h"
#include "instance/HandOverLine.h"
#include "instance/InstanceClient.h"
#include "instance/InstanceServer.h"
#include "instance/RuntimeFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vandrel::instance;

namespace {

std::string utf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

mode_t modeOf(const fs::path &path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(HandOverFrame, RoundTripsInPiecesAndBackToBack)
{
    const std::u16string first = u"\"/home/u/a b.html\" \u00e9\u4e2d";
    const std::u16string second = u"-BringToFront";
    const QByteArray bytes = encodeFrame(kHandOverMessage, 0, first) + encodeFrame(0x8002, 5, second);
    ASSERT_EQ(bytes.size(), 2 * kFrameHeaderBytes + 2 * qsizetype(first.size() + second.size()));
    // Little-endian words: message 0x8001 first.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x80);

    FrameReader reader;
    HandOverFrame frame;
    std::vector<HandOverFrame> frames;
    // One byte at a time: a frame comes out only when whole.
    for (char byte : bytes) {
        reader.append(QByteArray(1, byte));
        while (reader.next(&frame) == FrameReader::Result::Frame)
            frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].message, kHandOverMessage);
    EXPECT_EQ(frames[0].wParam, 0u);
    EXPECT_EQ(utf8(frames[0].text), utf8(first));
    EXPECT_EQ(frames[1].message, 0x8002u);
    EXPECT_EQ(frames[1].wParam, 5u);
    EXPECT_EQ(utf8(frames[1].text), utf8(second));
}

TEST(HandOverFrame, RefusesAnOversizeFrameFromItsHeaderAlone)
{
    FrameReader reader;
    HandOverFrame frame;
    std::u16string atCap(kMaxFrameUnits, u'a');
    reader.append(encodeFrame(kHandOverMessage, 0, atCap));
    EXPECT_EQ(reader.next(&frame), FrameReader::Result::Frame);
    EXPECT_EQ(frame.text.size(), std::size_t(kMaxFrameUnits));

    QByteArray header = encodeFrame(kHandOverMessage, 0, u"").left(8);
    const quint32 units = kMaxFrameUnits + 1;
    for (int shift = 0; shift < 32; shift += 8)
        header.append(static_cast<char>((units >> shift) & 0xFF));
    reader.append(header);
    EXPECT_EQ(reader.next(&frame), FrameReader::Result::Oversize);
}

TEST(SocketNames, CarryTheHashOfTheCaptionNeverTheCaption)
{
    const QString caption = QStringLiteral("ZNT Editor Message Window");
    const QString hash = captionHash(caption);
    EXPECT_EQ(hash.size(), 16);
    EXPECT_NE(hash, captionHash(QStringLiteral("ZNT Editor Message Window ")));
    EXPECT_EQ(captionHash(QString::fromUtf16(kDefaultCaption)), hash);

    const QString name = socketFileName(caption, 4242);
    EXPECT_EQ(name, QStringLiteral("msgwin-") + hash + QStringLiteral("-4242.sock"));
    EXPECT_FALSE(socketFileName(QStringLiteral("../../etc/x y"), 1).contains(QLatin1Char('/')));

    const auto parsed = parseSocketFileName(name);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->hash, hash);
    EXPECT_EQ(parsed->pid, 4242);

    for (const char *bad : {"msgwin-0123456789abcdef-.sock", "msgwin-0123456789abcdeg-12.sock",
                            "msgwin-0123456789abcdef-12.lock", "instances.lock",
                            "msgwin-0123456789abcdef-1x.sock", "msgwin-0123456789ABCDEF-12.sock",
                            "msgwin-0123456789abcdef-0.sock"})
        EXPECT_FALSE(parseSocketFileName(QString::fromLatin1(bad))) << bad;
}

TEST(RuntimeFolder, IsAPrivateFolderInTheRuntimeDirectory)
{
    const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");
    QString error;
    const QString folder = runtimeFolder(&error);
    EXPECT_EQ(folder.toStdString(), (runtime / "vandrel").string()) << error.toStdString();
    EXPECT_EQ(modeOf(runtime / "vandrel"), 0700u);
    // The second call finds it as it is.
    EXPECT_EQ(runtimeFolder(&error), folder);
}

TEST(RuntimeFolder, FallsBackToAPrivateTemporaryFolder)
{
    const fs::path tmp = std::getenv("TMPDIR");
    const fs::path expected = tmp / ("vandrel-runtime-" + std::to_string(geteuid()));
    QString error;

    // No runtime directory, or one that others can enter: the temporary one.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtimeFolder(&error).toStdString(), expected.string()) << error.toStdString();
    EXPECT_EQ(modeOf(expected), 0700u);

    const fs::path shared = tmp / "shared-run";
    fs::create_directory(shared);
    chmod(shared.c_str(), 0755);
    setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
    EXPECT_EQ(runtimeFolder(&error).toStdString(), expected.string());
    EXPECT_FALSE(fs::exists(shared / "vandrel"));
}

TEST(RuntimeFolder, RefusesAFolderThatIsNotPrivate)
{
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path tmp = std::getenv("TMPDIR");
    const fs::path folder = tmp / ("vandrel-runtime-" + std::to_string(geteuid()));
    QString error;

    // Open to others.
    fs::create_directory(folder);
    chmod(folder.c_str(), 0777);
    EXPECT_TRUE(runtimeFolder(&error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("other users"))) << error.toStdString();
    fs::remove(folder);

    // A symbolic link planted in its place, even to a private folder.
    const fs::path target = tmp / "elsewhere";
    fs::create_directory(target);
    chmod(target.c_str(), 0700);
    fs::create_directory_symlink(target, folder);
    error.clear();
    EXPECT_TRUE(runtimeFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    fs::remove(folder);

    // Another user's folder (only root can make one).
    if (geteuid() == 0) {
        if (const passwd *nobody = getpwnam("nobody")) {
            fs::create_directory(folder);
            chmod(folder.c_str(), 0700);
            ASSERT_EQ(chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            error.clear();
            EXPECT_TRUE(runtimeFolder(&error).isEmpty());
            EXPECT_TRUE(error.contains(QStringLiteral("another user"))) << error.toStdString();
        }
    }
}

TEST(HandOver, ALineThatDoesNotFitIsRefusedWithAClearError)
{
    InstanceConnection unconnected;
    const std::u16string fits(kMaxSentUnits, u'a');
    const std::u16string tooLong(kMaxSentUnits + 1, u'a');
    const auto refused = sendCommandLine(unconnected, tooLong);
    EXPECT_EQ(refused.status, HandOverStatus::TooLong);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("too long"))) << refused.error.toStdString();
    // A line that fits gets as far as the (missing) connection.
    EXPECT_EQ(sendCommandLine(unconnected, fits).status, HandOverStatus::Failed);
}

// A peer that goes on writing after a frame too long to take is cut off
// there: the server refuses the frame once and closes the connection with
// what the peer wrote after the header left unread (the connection is reset;
// the one read that brought the header may have taken a buffer more), so a
// peer that keeps writing cannot hold the program's thread or fill its memory.
TEST(InstanceServer, CutsOffAPeerThatWritesOnPastARefusedHeader)
{
    int argc = 1;
    char name[] = "instance_test";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InstanceServer server;
    QString error;
    ASSERT_TRUE(server.listen(folder.path() + QStringLiteral("/socket"), &error)) << error.toStdString();
    QStringList refusals;
    server.setRefusalObserver([&](const QString &reason) { refusals << reason; });

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(server.socketPath());
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // The header of a frame over the cap, and after it as much as the
    // socket takes before the server reads any of it.
    QByteArray header = encodeFrame(kHandOverMessage, 0, u"").left(8);
    for (quint32 units = kMaxFrameUnits + 1, shift = 0; shift < 32; shift += 8)
        header.append(static_cast<char>((units >> shift) & 0xFF));
    ASSERT_EQ(send(fd, header.constData(), static_cast<size_t>(header.size()), MSG_NOSIGNAL), header.size());
    const QByteArray more(4096, 'x');
    qsizetype written = 0;
    while (send(fd, more.constData(), static_cast<size_t>(more.size()), MSG_NOSIGNAL) == more.size())
        written += more.size();
    ASSERT_GT(written, 4 * more.size());

    const QDeadlineTimer patience(10000);
    while (refusals.isEmpty() && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("oversize frame refused")});
    char byte = 0;
    errno = 0;
    EXPECT_EQ(recv(fd, &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET) << "the server read all the peer wrote past the refused header";
    close(fd);
}

TEST(HandOverLine, MakesFileNamesAbsoluteAgainstTheSendersFolder)
{
    // The sender's working folder: @ in the table, its parent ^.
    const fs::path work = fs::path(std::getenv("HOME")) / "ann" / "site";
    fs::create_directories(work);
    const fs::path before = fs::current_path();
    fs::current_path(work);
    const auto expand = [&](std::u16string text) {
        for (const auto &[mark, path] : {std::pair{u'@', work}, std::pair{u'^', work.parent_path()}}) {
            const std::u16string replacement = QString::fromStdString(path.string()).toStdU16String();
            for (std::size_t at = text.find(mark); at != std::u16string::npos; at = text.find(mark, at + replacement.size()))
                text.replace(at, 1, replacement);
        }
        return text;
    };
    const auto isCommand = [](std::u16string_view word) {
        return word == u"-BringToFront" || word == u"-x" || word.substr(0, 5) == u"-Quit";
    };
    struct Case {
        std::u16string line;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"index.html", u"@/index.html"},
        {u"a.html  ../css/b.css\tsub/./c.js", u"@/a.html ^/css/b.css @/sub/c.js"},
        {u"\"my page.html\" x.html", u"\"@/my page.html\" @/x.html"},
        {u"\"quoted.html\"", u"@/quoted.html"},
        {u"/abs/one.html /abs/../two.html", u"/abs/one.html /two.html"},
        {u"http://e.org/a HTTPS://e.org/b file:///tmp/c.html FILE:/d", u"http://e.org/a HTTPS://e.org/b file:///tmp/c.html FILE:/d"},
        // Split where the receiver splits: a no-break space separates too.
        {u"a.html\u00a0b.html", u"@/a.html @/b.html"},
        // A command word first: the line goes as it is.
        {u"-BringToFront", u"-BringToFront"},
        {u"-Quit now.html", u"-Quit now.html"},
        {u"  -x", u"  -x"},
        // Any other leading word is a file name to the receiver.
        {u"-o page.html", u"@/-o @/page.html"},
        // An empty name ends the receiver's list, and stays.
        {u"a.html \"\" b.html", u"@/a.html \"\" @/b.html"},
        // A name with a quote inside cannot be rewritten to read back the same.
        {u"ab\"c d\" e.html", u"ab\"c d\" @/e.html"},
        {u"", u""},
        {u"   ", u"   "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(utf8(absoluteFileNames(c.line, isCommand)), utf8(expand(c.expected))) << utf8(c.line);
    fs::current_path(before);
}
