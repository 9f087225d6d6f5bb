// The command line of this start: the arguments joined into the one line the
// rest of the program reads, and the start-up switches taken out of it.
#pragma once

#include "foundation/StrStoreW.h"

#include <QStringList>

namespace vandrel::startup {

// The arguments (without the program name) as one line: arguments joined by
// one blank, an argument holding a blank enclosed in double quotes, and one
// that no quoting carries (a double quote, a tab, a line break) as a "file:"
// URL, so that the command processor reads every name back whole (the rule
// is written out beside the code).
StrStoreW joinArguments(const QStringList &arguments);

} // namespace vandrel::startup

// Takes "-quietstart", "-minimize" and the leading "-inifile"/"-msgwindow"
// switches out of the run-time state's commandLine, sets the quiet-start and
// minimised run-time flags (also for "-b", "-b0" ... "-b9", which stay in the
// line), stores the "-msgwindow" value in msgWindowTitle and sets
// hasCommandLine when something is left.
void PreparseCommandLine();

// Reads Flags2V45 and Flags5 of the interface key into the interface state
// when they exist: they steer the second-instance question and the splash
// before the settings are loaded.
void ReadEarlyInterfaceFlags();
