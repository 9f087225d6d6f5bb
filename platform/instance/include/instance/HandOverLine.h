// Preparing a command line for the running instance, whose working folder is
// not ours.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vandrel::instance {

// True when the word (the first token, unquoted) is a command word of the
// command processor; such a line is handed over unchanged.
using CommandWordTest = std::function<bool(std::u16string_view word)>;

// Makes the file names of a line of documents absolute against this
// process's working folder, as the running instance would otherwise resolve
// them against its own. Tokens are split exactly as the command processor
// splits them (StrStoreW::getFirstToken: white space; a double-quoted part
// may hold blanks). Tokens that start "http:", "https:" or "file:/" (any
// case) stay as they are, as do an empty quoted token and a token with a
// quote inside; every other token becomes a full path (makeFullPath) and is
// put in double quotes when it holds a blank. Tokens are joined by one blank.
std::u16string absoluteFileNames(std::u16string_view line, const CommandWordTest &isCommandWord);

} // namespace vandrel::instance
