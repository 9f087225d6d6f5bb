/*
 * Finds the session bus address recorded on the X display and puts it in this process's
 * environment. adoptSessionBusFromDisplay drives the rest: it checks the environment, builds a
 * selection name from the user's name and the machine id, then asks the X server for that
 * selection's owner and reads the address from a property on the owner's window. A step that finds
 * nothing ends the search and leaves the environment untouched. The changed environment is the
 * only state left behind.
 */
#include "app/SessionBusAddress.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vandrel::app {

namespace {

constexpr std::size_t kLongestAddress = 1024; // as much as dbus-launch reads

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply that xcb allocated with malloc; a null reply is fine, since unique_ptr then
// skips the deleter.
template <typename Reply>
ReplyPtr<Reply> own(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

bool isMachineId(const std::string &text)
{
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace

bool shouldLookForBusOnDisplay(const BusLookupEnvironment &environment,
                               const std::function<bool(const std::string &path)> &exists)
{
    // A bus address that is set but empty still counts as set, while an empty DISPLAY counts as
    // none.
    if (environment.busAddress || !environment.display || !*environment.display)
        return false;
    // The bus library takes the user's bus socket before it asks the display.
    if (environment.runtimeFolder && *environment.runtimeFolder &&
        exists(std::string(environment.runtimeFolder) + "/bus"))
        return false;
    return true;
}

std::optional<std::string> readMachineId(const std::vector<std::string> &files)
{
    for (const std::string &file : files) {
        std::ifstream in(file);
        std::string text;
        // Extraction stops at white space, so the file's trailing newline is not counted among the
        // 32 digits; an unreadable file fails here and the next is tried.
        if (in >> text && isMachineId(text))
            return text;
    }
    return std::nullopt;
}

std::string busSelectionName(const std::string &user, const std::string &machineId)
{
    return "_DBUS_SESSION_BUS_SELECTION_" + user + "_" + machineId;
}

bool acceptableBusAddress(const std::string &address)
{
    // Bytes from 0x80 up fail whether char is signed (negative, so below the space) or unsigned
    // (above 0x7f).
    return !address.empty() && address.size() < kLongestAddress &&
           std::all_of(address.begin(), address.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<std::string> busAddressOnDisplay(const char *display, const std::string &selection)
{
    xcb_connection_t *connection = xcb_connect(display, nullptr);
    // Owned before the error check, because xcb_connect returns a connection object even on
    // failure and it must still be released.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> closer(connection, &xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    const char addressName[] = "_DBUS_SESSION_BUS_ADDRESS";
    // Atoms not yet known to the server mean there is no record.
    const xcb_intern_atom_cookie_t selectionCookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(selection.size()), selection.data());
    // Sent before the first reply is awaited, so both atoms cost one round trip.
    const xcb_intern_atom_cookie_t addressCookie =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(sizeof addressName - 1), addressName);
    const auto selectionAtom = own(xcb_intern_atom_reply(connection, selectionCookie, nullptr));
    const auto addressAtom = own(xcb_intern_atom_reply(connection, addressCookie, nullptr));
    if (!selectionAtom || !addressAtom || !selectionAtom->atom || !addressAtom->atom)
        return std::nullopt;
    const auto owner =
        own(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selectionAtom->atom), nullptr));
    if (!owner || !owner->owner)
        return std::nullopt;
    // The length is asked for in units of four bytes: 1024 / 4 = 256. A longer value leaves
    // bytes_after above zero and is refused, not cut short.
    const auto property = own(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, owner->owner, addressAtom->atom, XCB_ATOM_STRING, 0, kLongestAddress / 4),
        nullptr));
    if (!property || property->type != XCB_ATOM_STRING || property->format != 8 || property->bytes_after != 0)
        return std::nullopt;
    std::string address(static_cast<const char *>(xcb_get_property_value(property.get())),
                        static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
    if (!acceptableBusAddress(address))
        return std::nullopt;
    return address;
}

void adoptSessionBusFromDisplay()
{
    const BusLookupEnvironment environment{std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"),
                                           std::getenv("DISPLAY")};
    const auto exists = [](const std::string &path) {
        struct stat status;
        // lstat does not follow links, so a dangling link named bus counts as existing too.
        return ::lstat(path.c_str(), &status) == 0;
    };
    if (!shouldLookForBusOnDisplay(environment, exists))
        return;
    // Where the bus library reads the machine's id.
    const std::optional<std::string> machineId = readMachineId({"/var/lib/dbus/machine-id", "/etc/machine-id"});
    const passwd *user = ::getpwuid(::getuid());
    if (!machineId || !user || !user->pw_name)
        return;
    if (const auto address = busAddressOnDisplay(environment.display, busSelectionName(user->pw_name, *machineId)))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
}

} // namespace vandrel::app
