// The settings in the registry store: LoadConfiguration reads every value of
// the program object's parts once at start, SaveConfiguration writes them at
// exit and after the options dialog. The value table is public so that the
// tests can walk every setting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class prgclass;
class QWidget;

namespace vandrel::settings {

inline constexpr char16_t kEditorKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor";
inline constexpr char16_t kInterfaceKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Interface";
inline constexpr char16_t kOptionsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Options";
inline constexpr char16_t kToolsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Tools";
inline constexpr char16_t kWebUserNamesKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWebUsernames";
inline constexpr char16_t kWebPasswordsKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\OpenFromWebPasswords";

enum class Kind { Int, Unsigned, Text };
// W: write back what was found or the default; N: no write-back; L: write
// back unless the text is empty; E: write back even when empty.
enum class Load { W, N, L, E };

struct Value {
    const char16_t *key;
    std::u16string name;
    Kind kind;
    Load load;
    bool saved;
    // The field the value is read into: int*, uint32_t* or StrStoreW*.
    std::function<void *(prgclass &)> field;
};

// Every plain value, in load order. The first-run marker and the editor font
// (name, size, style) are handled beside the table.
std::vector<Value> valueTable(prgclass &program);

} // namespace vandrel::settings

// True when every open, read, write-back and the final close succeeded.
bool LoadConfiguration();
// True when every write succeeded.
bool SaveConfiguration();
// which 1: the user-name and password lists, 2: the passwords only; with
// which 1 and flag bit 0 the result is shown in a box owned by owner. The
// stored passwords in the Secret Service go with their key.
void DeleteOpenFromWebCredentials(QWidget *owner, int which, int flags);

// The open-from-the-web dialog's "use user name and password" check box while
// the dialog exists (installed by that dialog): -1 no dialog, else 0 or 1.
inline int (*openFromWebCredentialsChecked)() = nullptr;

// Writes the file-type table under its key, the last step of
// SaveConfiguration; false when anything could not be written. Installed by
// whoever builds the table; without a table there is nothing to write.
inline bool (*saveFileTypeTable)() = nullptr;

// Whether the screen's font list holds a family (installed by the user
// interface; without it no family is known).
inline bool (*fontFamilyAvailable)(const char16_t *family) = nullptr;
