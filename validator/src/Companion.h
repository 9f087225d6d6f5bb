// The engine's companion libraries (its windows, its script parser) are
// loaded from the engine's own folder, never by a bare name and never from a
// file that others may write, and stay loaded for the rest of the run.
#pragma once

#include <string>

namespace zntengine {

// The folder this library was loaded from (the program loads it by absolute
// path from its program folder); empty when it cannot be told.
std::string ownFolder();

// The address of a companion library's entry, or null when the library or
// the entry is missing. flags are added to RTLD_NOW | RTLD_LOCAL.
void *companionEntry(const char *fileName, const char *entryName, int flags = 0);

} // namespace zntengine
