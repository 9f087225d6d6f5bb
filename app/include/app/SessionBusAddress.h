// The session bus of an X session whose environment names none.
//
// Without DBUS_SESSION_BUS_ADDRESS, and without a bus socket of the user's
// in XDG_RUNTIME_DIR, the bus library finds the session bus by starting
// dbus-launch and waiting for it: that reads the address a running bus left
// on the X display and prints it (a process of its own, 5 to 15 ms, while
// the window's first accessibility query waits for the bus). The program
// reads that same record from the display itself, before any thread of its
// own starts, and names the address in its environment. Where the display
// holds none, nothing is set and the bus library goes on as before (it may
// start a bus).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::app {

// What decides whether to look: the variables as the environment has them
// (null when unset) and whether a path exists.
struct BusLookupEnvironment {
    const char *busAddress = nullptr;  // DBUS_SESSION_BUS_ADDRESS
    const char *runtimeFolder = nullptr; // XDG_RUNTIME_DIR
    const char *display = nullptr;      // DISPLAY
};
bool shouldLookForBusOnDisplay(const BusLookupEnvironment &environment,
                               const std::function<bool(const std::string &path)> &exists);

// The machine's id as the bus library reads it: the first of the files that
// holds one (32 hexadecimal digits), else nothing.
std::optional<std::string> readMachineId(const std::vector<std::string> &files);

// The X selection whose owner keeps the address (dbus-launch's record).
std::string busSelectionName(const std::string &user, const std::string &machineId);

// An address fit to hand to the bus library: printable, of bounded size.
bool acceptableBusAddress(const std::string &address);

// The address the display's record holds, or nothing (no display, no
// record, or a record of another form).
std::optional<std::string> busAddressOnDisplay(const char *display, const std::string &selection);

// All of the above for this process; sets DBUS_SESSION_BUS_ADDRESS when the
// display holds an address. Call it before any thread starts.
void adoptSessionBusFromDisplay();

} // namespace vandrel::app
