// Plain registry helpers: each call names its root key and key path and
// opens and closes the key itself. Used by the file associations.
#pragma once

#include "platform/RegistryTypes.h"

class StrStoreW;

// True when the key is absent (it cannot be opened for reading) or was
// deleted; false when it cannot be opened for writing, still has subkeys or
// the deletion failed.
bool deleteRegistryKey(HKEY root, const char16_t *keyPath);

// The value's stored bytes as text (whatever the type), up to the first NUL
// unit or the stored size, in a new buffer the caller frees with qvFree; null
// when the key or value is missing or cannot be read. With writeDefault, a
// missing value is first written as defaultText (writeRegistryString) and,
// when that worked, read once more. A null value name is the default value.
char16_t *readRegistryString(const char16_t *valueName, const char16_t *defaultText, HKEY root,
                             const char16_t *keyPath, bool writeDefault);

// readRegistryString with the value's current text as the default; on
// success the text read replaces the value's text.
bool getRegistryString(const char16_t *valueName, StrStoreW &value, bool writeDefault, HKEY root,
                       const char16_t *keyPath);

// Creates or opens the key; with a value name and data, writes the data as a
// string value ((length + 1) * 2 bytes with its NUL). False when the key
// cannot be made or the write fails.
bool writeRegistryString(const char16_t *valueName, const char16_t *data, HKEY root, const char16_t *keyPath);
