// The text form of registry keys, used for the read-only defaults of
// HKEY_USERS\.DEFAULT.
//
// The file is UTF-8 text, one item per line (LF or CR LF):
//
//   ; a comment (also "#"); blank lines are ignored
//   [HKEY_USERS\.DEFAULT\Software\Orvane\Vandrel Lite v6\Editor]
//   "Name"="a text with \"quotes\", a \\ backslash and a\nline break"
//   @="the key's unnamed default value"
//   "Count"=dword:0000000c          32-bit number, 1 to 8 hexadecimal digits
//   "Big"=qword:00000001ffffffff    64-bit number, 1 to 16 hexadecimal digits
//   "Blob"=hex:00,ff,1a             bytes (may be empty: hex:)
//   "Path"=expand:"%HOME%/bin"      expandable text
//
// A section line names a key by its root ("HKEY_USERS", "HKEY_CURRENT_USER"
// or "HKEY_LOCAL_MACHINE") and its path; the key exists even without values.
// Values belong to the section above them. In quoted texts "\\", "\"", "\n",
// "\r", "\t" and "\0" are escapes and every other backslash is an error.
// Blanks around "=" and at the ends of a line are allowed. Anything else is
// an error naming its line; a file with an error is not used at all.
#pragma once

#include "platform/RegistryTypes.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace vandrel {

struct RegistryFileKey {
    HKEY root = HKEY_USERS;
    QString path; // below the root, names separated by "\"
    std::vector<std::pair<QString, RegistryValue>> values;
};

// The keys of the file in their order, or nothing with *error set to
// "line <n>: <what is wrong>".
std::optional<std::vector<RegistryFileKey>> parseRegistryFile(QStringView text, QString *error);

} // namespace vandrel
