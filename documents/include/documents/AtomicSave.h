// Writing a file so that it is either wholly replaced or left as it was.
//
// The bytes go to a new temporary file in the target's folder (unique name,
// created exclusively), are flushed and synced, and the temporary file is
// renamed over the target. The target keeps its permission bits. A symbolic
// link is written through: its final target is replaced, the link stays.
#pragma once

#include <functional>
#include <string>

namespace documents {

// The steps of a save where a fault can be injected by tests.
enum class SaveStep { CreateTemporary, Write, Sync, Rename };

// A test seam: when set, called before each step; a non-zero errno fails
// that step as the system would.
void setSaveFaultInjector(std::function<int(SaveStep)> injector);

// Writes bytes to path. On failure returns false, leaves any existing file
// untouched, removes the temporary file, and puts in error the reason and
// the sentence saying that the file on disk was not changed.
bool saveFileAtomically(const std::string &path, const std::string &bytes, std::u16string &error);

} // namespace documents
