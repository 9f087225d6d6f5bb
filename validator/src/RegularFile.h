// Reading a regular file of bounded size whole.
#pragma once

#include <cstdint>
#include <string>

namespace zntengine {

enum class FileRead { Read, NotOpened, NotRegular, TooLarge };

// Reads the file at the native path into bytes. Anything but a regular file
// (a folder, a device, a pipe) is refused without reading from it, as is a
// file of more than maxBytes.
FileRead readRegularFile(const std::string &path, int64_t maxBytes, std::string &bytes);

} // namespace zntengine
