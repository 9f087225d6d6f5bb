// Running instances as real processes: the hand-over, refused peers, the
// start of several instances at the same moment, stale sockets, bad frames.
#include "peer_process.h"

#include "instance/HandOverFrame.h"
#include "instance/RuntimeFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vandrel::test::PeerProcess;

namespace {

const std::string kPeer = INSTANCE_PEER;

struct Primary {
    std::unique_ptr<PeerProcess> process;
    std::string socketPath;
};

// Starts a peer that must become the running instance.
Primary startPrimary(std::vector<std::string> arguments = {})
{
    Primary primary;
    primary.process = std::make_unique<PeerProcess>(kPeer, arguments);
    const auto line = primary.process->readLine();
    EXPECT_TRUE(line && line->rfind("primary ", 0) == 0) << (line ? *line : "(no output)");
    if (line && line->size() > 8)
        primary.socketPath = line->substr(8);
    return primary;
}

// Runs a peer to its end; its first line of output and its exit code.
std::pair<std::string, int> runPeer(std::vector<std::string> arguments, const std::string &folder = {})
{
    PeerProcess peer(kPeer, arguments, folder);
    const auto line = peer.readLine();
    return {line.value_or("(no output)"), peer.waitExit()};
}

int connectTo(const std::string &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return -1;
    path.copy(address.sun_path, path.size());
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// No SIGPIPE when the server has hung up already.
bool sendAll(int fd, const QByteArray &bytes)
{
    return send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

QByteArray handOverFrame(const std::u16string &text)
{
    return vandrel::instance::encodeFrame(vandrel::instance::kHandOverMessage, 0, text);
}

// Sends one frame as a separate client and hangs up.
void handOver(const std::string &socketPath, const std::u16string &text)
{
    const int fd = connectTo(socketPath);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(sendAll(fd, handOverFrame(text)));
    close(fd);
}

// True when the server closed the connection (end of file or reset).
bool closedByServer(int fd)
{
    char byte = 0;
    return read(fd, &byte, 1) <= 0;
}

std::string runtimeFolder()
{
    QString error;
    return vandrel::instance::runtimeFolder(&error).toStdString();
}

} // namespace

TEST(InstanceProcesses, ASecondStartHandsItsCommandLineToTheFirst)
{
    Primary first = startPrimary();
    ASSERT_FALSE(first.socketPath.empty());
    struct stat socketFile {};
    ASSERT_EQ(lstat(first.socketPath.c_str(), &socketFile), 0);
    EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
    EXPECT_EQ(socketFile.st_mode & 077, 0u) << "the socket is the user's alone";

    // Relative names are made absolute against the second start's folder.
    const fs::path work = fs::path(std::getenv("HOME")) / "site";
    fs::create_directories(work / "sub dir");
    auto [said, code] = runPeer({"page.html", "sub dir/b.css", "https://example.org/x"}, work.string());
    EXPECT_EQ(said, "handed-over");
    EXPECT_EQ(code, 7);
    EXPECT_EQ(first.process->readLine().value_or(""),
              "received " + (work / "page.html").string() + " \"" + (work / "sub dir/b.css").string() +
                  "\" https://example.org/x");

    // No command line: the first comes to the front.
    std::tie(said, code) = runPeer({});
    EXPECT_EQ(code, 7);
    EXPECT_EQ(first.process->readLine().value_or(""), "received -BringToFront");

    // A command word goes as it is; the first ends on "-Quit".
    std::tie(said, code) = runPeer({"-Quit"});
    EXPECT_EQ(code, 7);
    EXPECT_EQ(first.process->readLine().value_or(""), "received -Quit");
    EXPECT_EQ(first.process->waitExit(), 0);
    EXPECT_FALSE(fs::exists(first.socketPath)) << "the socket goes with its instance";
}

TEST(InstanceProcesses, ALineThatDoesNotFitIsReportedAndNotSent)
{
    Primary first = startPrimary();
    const std::string longName = "https://example.org/" + std::string(300, 'a');
    auto [said, code] = runPeer({longName});
    EXPECT_EQ(code, 8);
    EXPECT_EQ(said.rfind("too-long ", 0), 0u) << said;
    // Nothing arrived: the next text is the next hand-over.
    std::tie(said, code) = runPeer({"https://example.org/next"});
    EXPECT_EQ(code, 7);
    EXPECT_EQ(first.process->readLine().value_or(""), "received https://example.org/next");
}

TEST(InstanceProcesses, TheMessageWindowCaptionChoosesTheInstance)
{
    Primary first = startPrimary({"--caption", "First Window"});
    // Another caption finds no instance and becomes one itself.
    Primary other = startPrimary({"--caption", "Other Window"});
    // The same caption finds the first.
    auto [said, code] = runPeer({"--caption", "First Window", "--", "https://example.org/1"});
    EXPECT_EQ(code, 7);
    EXPECT_EQ(first.process->readLine().value_or(""), "received https://example.org/1");

    // Socket names carry only hashes of the captions.
    const QString firstHash = vandrel::instance::captionHash(QStringLiteral("First Window"));
    EXPECT_NE(first.socketPath.find(firstHash.toStdString()), std::string::npos);
    for (const auto &entry : fs::directory_iterator(runtimeFolder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("Window"), std::string::npos) << name;
    }
}

TEST(InstanceProcesses, AnotherInstanceStartedOnPurposeListensAlongside)
{
    Primary first = startPrimary();
    Primary second = startPrimary({"--alongside"});
    ASSERT_FALSE(second.socketPath.empty());
    EXPECT_NE(second.socketPath, first.socketPath);
    // A later start hands over to one of them, once.
    auto [said, code] = runPeer({"https://example.org/one"});
    EXPECT_EQ(code, 7);
    // A marker sent to each after it shows what each had received before.
    int received = 0;
    for (Primary *instance : {&first, &second}) {
        handOver(instance->socketPath, u"marker");
        for (auto line = instance->process->readLine(); line && *line != "received marker";
             line = instance->process->readLine()) {
            EXPECT_EQ(*line, "received https://example.org/one");
            ++received;
        }
    }
    EXPECT_EQ(received, 1);
}

TEST(InstanceProcesses, StaleSocketsOfDeadProcessesAreRemoved)
{
    const std::string folder = runtimeFolder();
    ASSERT_FALSE(folder.empty());
    const auto plantSocket = [&](pid_t pid) {
        const std::string path =
            folder + "/" +
            vandrel::instance::socketFileName(QString::fromUtf16(vandrel::instance::kDefaultCaption), pid)
                .toStdString();
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        close(fd); // bound, never listening: the file stays behind
        return path;
    };
    // A process that has ended.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string stale = plantSocket(dead);
    // A live process that does not listen (this test): its name is kept.
    const std::string alive = plantSocket(getpid());

    Primary first = startPrimary();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(alive));
    auto [said, code] = runPeer({"https://example.org/after"});
    EXPECT_EQ(code, 7);
    EXPECT_EQ(first.process->readLine().value_or(""), "received https://example.org/after");
}

TEST(InstanceProcesses, InstancesStartedAtTheSameMomentEndWithOnePrimary)
{
    constexpr int kRounds = 5;
    constexpr int kPeers = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<PeerProcess>> peers;
        for (int i = 0; i < kPeers; ++i)
            peers.push_back(std::make_unique<PeerProcess>(
                kPeer, std::vector<std::string>{"--wait-go", "--", "https://example.org/" + std::to_string(i)}));
        for (auto &peer : peers)
            peer->send("g");

        PeerProcess *primary = nullptr;
        int handedOver = 0;
        for (auto &peer : peers) {
            const std::string line = peer->readLine().value_or("(no output)");
            if (line.rfind("primary ", 0) == 0) {
                EXPECT_EQ(primary, nullptr) << "a second primary in round " << round;
                primary = peer.get();
            } else {
                EXPECT_EQ(line, "handed-over");
                EXPECT_EQ(peer->waitExit(), 7);
                ++handedOver;
            }
        }
        ASSERT_NE(primary, nullptr) << "no primary in round " << round;
        EXPECT_EQ(handedOver, kPeers - 1);
        for (int i = 0; i < kPeers - 1; ++i) {
            const std::string line = primary->readLine().value_or("");
            EXPECT_EQ(line.rfind("received https://example.org/", 0), 0u) << line;
        }
    }
}

TEST(InstanceProcesses, OversizeAndForeignFramesAreRefused)
{
    Primary first = startPrimary();
    using vandrel::instance::kMaxFrameUnits;
    using vandrel::instance::kMaxKeptUnits;

    // A header announcing more than the cap: the connection is dropped at once.
    int fd = connectTo(first.socketPath);
    ASSERT_GE(fd, 0);
    QByteArray header = handOverFrame(u"").left(8);
    for (quint32 units = 100000, shift = 0; shift < 32; shift += 8)
        header.append(static_cast<char>((units >> shift) & 0xFF));
    ASSERT_TRUE(sendAll(fd, header));
    EXPECT_TRUE(closedByServer(fd));
    close(fd);
    EXPECT_EQ(first.process->readLine().value_or(""), "refused oversize frame refused");

    // Another message number is ignored; the connection may go on.
    fd = connectTo(first.socketPath);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, vandrel::instance::encodeFrame(0x8002, 0, u"-Quit") + handOverFrame(u"after")));
    close(fd);
    EXPECT_EQ(first.process->readLine().value_or(""), "refused frame of message 32770 ignored");
    EXPECT_EQ(first.process->readLine().value_or(""), "received after");

    // Within the cap but above what is kept: the first 512 units arrive.
    handOver(first.socketPath, std::u16string(kMaxKeptUnits + 100, u'x'));
    EXPECT_EQ(first.process->readLine().value_or(""), "received " + std::string(kMaxKeptUnits, 'x'));
    static_assert(kMaxFrameUnits > kMaxKeptUnits + 100);
}

namespace {
// In a child running as "nobody": connect and hand "-Quit" over. 0 when the
// server hung up on us (it may do so before the frame is written).
int handOverAsAnotherUser(const char *socketPath)
{
    const int fd = connectTo(socketPath);
    if (fd < 0)
        return 10;
    sendAll(fd, handOverFrame(u"-Quit"));
    const bool closed = closedByServer(fd);
    close(fd);
    return closed ? 0 : 11;
}
} // namespace

TEST(InstanceProcesses, APeerOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user (the CI runs the tests as root)";
    Primary first = startPrimary();
    ASSERT_FALSE(first.socketPath.empty());
    // The socket and its folders are private; open the way so that another
    // user can reach it, as through a mistaken permission, to show that the
    // server checks who connects.
    for (fs::path p = fs::path(first.socketPath).parent_path();
         p.has_parent_path() && p != fs::path(std::getenv("HOME")).parent_path().parent_path();
         p = p.parent_path())
        chmod(p.c_str(), 0711);
    chmod(first.socketPath.c_str(), 0777);

    const int code = vandrel::test::runAsNobody(handOverAsAnotherUser, first.socketPath.c_str());
    ASSERT_NE(code, -1) << "the child as user \"nobody\" did not run to its end";
    EXPECT_EQ(code, 0);
    const std::string line = first.process->readLine().value_or("");
    EXPECT_EQ(line.rfind("refused peer of user id ", 0), 0u) << line;
    // The first goes on, and its own user still reaches it.
    handOver(first.socketPath, u"https://example.org/own");
    EXPECT_EQ(first.process->readLine().value_or(""), "received https://example.org/own");
}
