// How the machine reaches the network: "LAN", "Modem", "None", or "Unknown"
// when the desktop's network service does not say (or its module is
// missing).
#pragma once

#include <QString>
#include <string>

namespace vandrel {

// The module's file name in the program folder, and the one call it exports:
// it answers with a ConnectionKind.
inline constexpr char kNetworkInfoModule[] = "libvandrelnetinfo.so";
inline constexpr char kConnectionKindCall[] = "vandrelConnectionKind";

enum class ConnectionKind : int { Unknown = 0, None = 1, Lan = 2, Modem = 3 };

std::u16string connectionKindName(ConnectionKind kind);

// Opens the module from programFolder on first use and asks it.
std::u16string connectionType(const QString &programFolder);

} // namespace vandrel
