// QVRegistryExW: the registry access through which settings and stored
// lists are read and written.
//
// It wraps one registry object (`registry`) and adds:
//  - a read-only twin for the default user: with the fallback on and the
//    root key HKEY_CURRENT_USER, a value missing under the open key is looked
//    up under HKEY_USERS at "\.DEFAULT" + the same path;
//  - typed reads that accept numbers stored as text;
//  - the write-back of a value that was missing (always for readBool, on
//    request for the others).
//
// Bits of `flags`, counted from 1: bit 1 (value 1) the fallback is on and a
// twin exists; bit 2 (value 2) the twin is in use for the key opened last.
// Read flags, also counted from 1: bit 1 (value 1) writes a missing value
// back; bit 2 (value 2) with bit 1 skips the write-back of an empty string.
// Other bits are ignored.
//
// Each use is: reset (choose the fallback), set the root key of `registry`,
// open, read or write, close. Writes never reach the twin. Nothing throws:
// failed reads leave the caller's value, failed writes give 0.
#pragma once

#include "platform/Registry.h"
#include "platform/RegistryTypes.h"

#include <QString>

#include <cstdint>

class StrStoreW;

class QVRegistryExW {
public:
    static constexpr uint32_t FallbackOn = 1;
    static constexpr uint32_t TwinInUse = 2;

    vandrel::Registry *registry;
    QVRegistryExW *twin;
    uint32_t flags;

    explicit QVRegistryExW(bool useDefaults);
    ~QVRegistryExW();
    QVRegistryExW(const QVRegistryExW &) = delete;
    QVRegistryExW &operator=(const QVRegistryExW &) = delete;

    void setUseDefaults(bool on);
    // close, then setUseDefaults. The root key of `registry` stays as it was.
    void reset(bool useDefaults);
    void closeKey();
    int close();

    // True also for a missing key opened without creation; false only when
    // the open failed while creation was asked.
    bool openKey(const char16_t *path, bool canCreate);
    bool openKeyReadOnly(const char16_t *path);
    // On `registry` alone; the twin is not consulted.
    bool keyExists(const char16_t *path);
    bool valueExists(const char16_t *name);

    // Typed reads of the key opened last. Return 1, or 0 when a write-back
    // failed.
    int readBool(const char16_t *name, bool &value);
    int readInteger(const char16_t *name, int &value, int flags);
    int readInt64(const char16_t *name, int64_t &value, int flags);
    int readUnsigned(const char16_t *name, unsigned &value, int flags);
    int readString(const char16_t *name, StrStoreW &value, int flags);
    // At most size - 1 units are copied; the buffer is always terminated.
    int readStringBuffer(const char16_t *name, char16_t *buffer, int size, int flags);

    // 1, or 0 when the write failed. Booleans are stored as 32-bit numbers.
    int writeBool(const char16_t *name, bool value);
    int writeInteger(const char16_t *name, int value);
    int writeString(const char16_t *name, const QString &text);
    int writeString(const char16_t *name, const StrStoreW &text);
    int writeString(const char16_t *name, const char16_t *text);

    // The key with all its subkeys; 1 also when it did not exist.
    int deleteKey(const char16_t *path);
    // A value of the open key; 1 also when it did not exist.
    int deleteValue(const char16_t *name);
    // Deletes the key when it holds neither values nor subkeys; 1 also when
    // it is kept or did not exist.
    int deleteKeyIfEmpty(const char16_t *path);
    void renameValue(const char16_t *oldName, const char16_t *newName);

private:
    bool twinApplies() const;
    // The stored value of name: under the open key, else (twin in use)
    // under the twin's; false when neither has it.
    bool lookUp(const char16_t *name, vandrel::RegistryValue &found, bool &own);
    int writeValue(const char16_t *name, const vandrel::RegistryValue &value);
};

// The twin's path for a key path: "\.DEFAULT" + path when it begins with a
// backslash, else "\.DEFAULT\" + path.
QString defaultUserPath(const char16_t *path);

// The text-to-integer conversion of stored texts: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$" or
// "0x". Trailing text, no digits or a value outside 32 bits fail.
bool registryTextToInt(QStringView text, int32_t &value);
