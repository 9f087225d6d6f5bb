// Finding the session bus that an X display keeps a record of, when the
// environment names none: when to look, the machine's id, the record's name
// and what it may hold, and the record read from a private X server.
#include "app/SessionBusAddress.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vandrel::app;

namespace {

// Tests the search for a session bus through an X display, first its separate steps and then the
// whole of it on this process's environment. The steps that need no display get their input from
// tables, a lambda in place of the disk, and temporary files. The rest run against a private Xvfb,
// where a second X client plants the record that the code under test then reads over its own
// connection. That client has to be connected while the reading goes on, so each test makes the
// server first, then the client, then asks. Without Xvfb these tests are skipped.
constexpr char kId[] = "3d1219c7c4c5404aaa1f6d2a48adfda4";

TEST(SessionBusAddress, LooksOnlyWhenNothingElseNamesTheBus)
{
    // The lambda below answers from this set and not from the disk, so the real /run/user of the
    // machine has no say. The function has to ask for the folder's name with "/bus" added for the
    // /run/user/7 case to match.
    const std::set<std::string> present{"/run/user/7/bus"};
    const struct {
        const char *busAddress;
        const char *runtimeFolder;
        const char *display;
        bool look;
    } cases[] = {
        {nullptr, nullptr, ":0", true},
        {nullptr, "/run/user/8", ":0", true},   // no bus socket there
        {nullptr, "/run/user/7", ":0", false},  // the user's bus socket
        {"unix:path=/tmp/b", nullptr, ":0", false},
        {"", nullptr, ":0", false},             // set, even empty: the bus library's to judge
        {nullptr, nullptr, nullptr, false},     // no display
        {nullptr, nullptr, "", false},
        {nullptr, "", ":0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.busAddress ? c.busAddress : "(unset)") + " " +
                     (c.runtimeFolder ? c.runtimeFolder : "(unset)") + " " + (c.display ? c.display : "(unset)"));
        // A null pointer stands for a variable that is not set, which differs from an empty one:
        // an empty bus address still stops the search, while an empty runtime folder or display
        // counts as none.
        EXPECT_EQ(shouldLookForBusOnDisplay({c.busAddress, c.runtimeFolder, c.display},
                                            [&](const std::string &path) { return present.count(path) > 0; }),
                  c.look);
    }
}

TEST(SessionBusAddress, TheMachineIdComesFromTheFirstFileHoldingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string base = dir.path().toStdString();
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is handed back.
    const auto file = [&](const char *name, const char *text) {
        const std::string path = base + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    const std::string good = file("good", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    // Blanks in front, no line end and mixed case: the id is expected without the blanks but with
    // its letters as written.
    const std::string other = file("other", "  0123456789abcdef0123456789ABCDEF");
    // One digit short, 31 instead of 32. The next file has the full 32 characters but ends in g,
    // which is no hex digit.
    const std::string shortId = file("short", "3d1219c7c4c5404aaa1f6d2a48adfda\n");
    const std::string notHex = file("nothex", "3d1219c7c4c5404aaa1f6d2a48adfdag\n");
    const std::string empty = file("empty", "");
    const std::string missing = base + "/missing";
    const struct {
        std::vector<std::string> files;
        std::optional<std::string> id;
    } cases[] = {
        {{good, other}, kId},
        {{missing, other}, "0123456789abcdef0123456789ABCDEF"},
        {{shortId, good}, kId},
        {{notHex, empty, good}, kId},
        {{missing, empty}, std::nullopt},
        {{}, std::nullopt},
    };
    // A file that is missing, empty or malformed is passed over and the next one tried; only when
    // the list runs out is there no id.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.files.empty() ? std::string("(none)") : c.files.front());
        EXPECT_EQ(readMachineId(c.files), c.id);
    }
}

TEST(SessionBusAddress, RecordNameAndAcceptedAddresses)
{
    EXPECT_EQ(busSelectionName("ann", kId), std::string("_DBUS_SESSION_BUS_SELECTION_ann_") + kId);
    // The address with a zero byte is given its length, 18, because a plain literal would end at
    // that byte and become the acceptable "unix:path=/tmp/a". The last case is 11 + 1100 = 1111
    // characters long and is refused for its length alone.
    const struct {
        std::string address;
        bool accepted;
    } cases[] = {
        {"unix:path=/tmp/dbus-7KAYxyCqPY,guid=80212586c7f9f35af26307f26b24f5bd", true},
        {"unix:abstract=/tmp/dbus-x;tcp:host=localhost,port=4000", true},
        {"", false},
        {"unix:path=/tmp/a b", false},
        {std::string("unix:path=/tmp/a\0b", 18), false},
        {"unix:path=/tmp/\n", false},
        {"unix:path=/tmp/\xc3\xa9", false},
        {"unix:path=/" + std::string(1100, 'a'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.substr(0, 40));
        EXPECT_EQ(acceptableBusAddress(c.address), c.accepted);
    }
}

// A private X server for one test, when Xvfb is installed.
class PrivateXServer {
public:
    // Xvfb picks a free display itself and writes the number to the pipe, so "99" and a line end
    // give ":99". If the pipe, the fork or the program fails, display() stays empty and the tests
    // skip.
    PrivateXServer()
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return;
        pid_ = ::fork();
        // The child keeps the write end open for Xvfb to inherit. Should execlp return, _exit
        // leaves without running the exit handlers or flushing the buffers copied from the test
        // process.
        if (pid_ == 0) {
            ::close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "64x64x24",
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        std::string number;
        pollfd waiting{pipeFds[0], POLLIN, 0};
        char c = 0;
        // Waits up to 20 seconds for each byte. The parent has closed its own write end by now, so
        // when the child dies without writing, read returns 0 and the loop ends at once instead of
        // running into the timeout.
        while (pid_ > 0 && ::poll(&waiting, 1, 20000) == 1 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipeFds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~PrivateXServer()
    {
        // Waiting after the signal reaps the child, so that no server or zombie is left behind
        // between the cases. The same call collects a child that never became Xvfb.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would signal and reap the same process a second time.
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    const std::string &display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A client that keeps a record as a bus would (a window owning the
// selection, with the address on it) while it stays connected.
class Recorder {
public:
    // xcb_connect gives back a connection object even on failure, so the error shows only through
    // ok(), which must be asked before keep() or atom().
    explicit Recorder(const std::string &display) : connection_(xcb_connect(display.c_str(), nullptr)) {}
    // Disconnecting makes the server destroy the window and drop the selection's owner, so the
    // record is gone once this object is.
    ~Recorder() { xcb_disconnect(connection_); }
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    bool ok() { return !xcb_connection_has_error(connection_); }

    // The address goes on the window before the selection is claimed, so whoever finds an owner
    // also finds the address. With own false the window and its address exist, but nothing leads
    // to them.
    void keep(const std::string &selection, const std::string &value, xcb_atom_t type, uint8_t format = 8,
              bool own = true)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The length counts units of the format, not bytes: the 24 bytes of the 32-bit case are 24
        // * 8 / 32 = 6 units.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_DBUS_SESSION_BUS_ADDRESS"), type,
                            format, static_cast<uint32_t>(value.size() * 8 / format), value.data());
        if (own)
            xcb_set_selection_owner(connection_, window, atom(selection), XCB_CURRENT_TIME);
        // The reply comes only after the server has handled the requests sent before it. Without
        // this round trip the reader, on another connection, could look before the record is
        // there.
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); // all done
    }

    xcb_atom_t atom(const std::string &name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }

private:
    xcb_connection_t *connection_;
};

TEST(SessionBusAddress, TheDisplaysRecordIsReadAsItStands)
{
    const std::string address = "unix:path=/tmp/dbus-7KAYxyCqPY,guid=80212586c7f9f35af26307f26b24f5bd";
    const std::string selection = busSelectionName("ann", kId);
    const struct {
        const char *name;
        std::string value;
        // A flag and not the atom itself, because UTF8_STRING gets its number from the server,
        // which is started only inside the loop. STRING is predefined.
        bool utf8Type;
        uint8_t format;
        bool owned;
        std::string askedFor;
        std::optional<std::string> found;
    } cases[] = {
        {"a record", address, false, 8, true, selection, address},
        {"another user's record", address, false, 8, true, busSelectionName("bob", kId), std::nullopt},
        {"no owner of the selection", address, false, 8, false, selection, std::nullopt},
        {"an address of another type", address, true, 8, true, selection, std::nullopt},
        {"an address in units of 32 bits", "unix:path=/tmp/dbus-abcd", false, 32, true, selection, std::nullopt},
        {"an address unfit for the bus library", "unix:path=/tmp/a b", false, 8, true, selection, std::nullopt},
        {"an empty address", "", false, 8, true, selection, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server, so no record of an earlier case can be found. The recorder
        // is declared later and so disconnects before the server is stopped.
        PrivateXServer server;
        if (server.display().empty())
            GTEST_SKIP() << "no Xvfb";
        Recorder recorder(server.display());
        ASSERT_TRUE(recorder.ok());
        recorder.keep(selection, c.value, c.utf8Type ? recorder.atom("UTF8_STRING") : xcb_atom_t(XCB_ATOM_STRING),
                      c.format, c.owned);
        EXPECT_EQ(busAddressOnDisplay(server.display().c_str(), c.askedFor), c.found);
    }
    EXPECT_EQ(busAddressOnDisplay(":65000", selection), std::nullopt); // no such display
}

// The whole of it for this process: the address of the display's record in
// the environment, and nothing set where something else names the bus.
TEST(SessionBusAddress, TheProcessTakesTheAddressFromItsDisplay)
{
    // The record must carry the name that the code under test will work out for this very user and
    // machine, hence the real id files and the real login name.
    const std::optional<std::string> id = readMachineId({"/var/lib/dbus/machine-id", "/etc/machine-id"});
    const passwd *user = ::getpwuid(::getuid());
    if (!id || !user)
        GTEST_SKIP() << "no machine id";
    PrivateXServer server;
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb";
    Recorder recorder(server.display());
    ASSERT_TRUE(recorder.ok());
    const std::string address = "unix:path=/tmp/dbus-test-bus";
    recorder.keep(busSelectionName(user->pw_name, *id), address, XCB_ATOM_STRING);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The variables this test sets are put back as they were.
    struct Restore {
        std::vector<std::pair<const char *, std::optional<std::string>>> saved;
        // Values are copied, since setenv may invalidate what getenv returned, and unset is kept
        // apart from empty. The destructor puts them back on an early return too.
        Restore()
        {
            for (const char *name : {"DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"}) {
                const char *value = std::getenv(name);
                saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            }
        }
        ~Restore()
        {
            for (const auto &[name, value] : saved)
                value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
        }
    } restore;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);

    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/named-already", 1);
    adoptSessionBusFromDisplay();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/tmp/named-already");

    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // A plain empty file is enough here: its presence alone keeps the display from being asked,
    // and the variable stays unset.
    std::ofstream((runtime.path() + QStringLiteral("/bus")).toStdString()) << "";
    adoptSessionBusFromDisplay();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);

    // This step comes last because it succeeds: the address it sets would itself stop any later
    // search.
    QFile::remove(runtime.path() + QStringLiteral("/bus"));
    adoptSessionBusFromDisplay();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), address.c_str());
}

} // namespace
