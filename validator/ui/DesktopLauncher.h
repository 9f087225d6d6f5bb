// Hands a web address or a local file to the desktop's program for it
// through xdg-open, and tells the user in a box when that cannot be done:
// xdg-open is missing, no program is set up for the address or file (no web
// browser installed), or the program failed. A box names the address or file
// and what is missing; nothing is left waiting.
#pragma once

#include <QString>

namespace zntui {

// Starts opening target (a local path when localFile); false when it could
// not even start (the box is shown then). A failure reported later by
// xdg-open shows its box when xdg-open ends.
bool openWithDesktop(const QString &target, bool localFile);

// The box's text for a target that could not be opened: exitCode is
// xdg-open's (-1: xdg-open is not installed), detail its own message.
QString openFailureText(const QString &target, bool localFile, int exitCode, const QString &detail);

} // namespace zntui
