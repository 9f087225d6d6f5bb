// Preparing a command line for the running instance, whose working folder is
// not ours.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace vandrel::instance {

// True when the word (the first token, unquoted) is a command word of the
// command processor; such a line is handed over unchanged.
using CommandWordTest = std::function<bool(std::u16string_view word)>;

// Makes the file names of a line of documents absolute against
// workingFolder, as the running instance would otherwise resolve them
// against its own folder. Tokens are split as the command processor splits
// them (white space; a double-quoted part may hold blanks). Tokens that
// start "http:", "https:" or "file:/" (any case) stay as they are, as do an
// empty quoted token and a token with a quote inside; every other token becomes an absolute, normalised path
// and is put in double quotes when it holds a blank. The white space between
// tokens is kept.
std::u16string absoluteFileNames(std::u16string_view line, const QString &workingFolder,
                                 const CommandWordTest &isCommandWord);

} // namespace vandrel::instance
