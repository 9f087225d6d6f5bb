// Root keys, value types and access masks of the settings registry, with the
// numbers the program's stored settings have always used.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// A root key of the registry. Only these three exist in the store.
enum HKEY : std::uint32_t {
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
};

// Stored value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_QWORD = 11;

// Access masks of an open key.
inline constexpr std::uint32_t KEY_READ = 0x20019u;
inline constexpr std::uint32_t KEY_WRITE = 0x20006u;
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003Fu;

// Result code of a deletion of a key that is already gone.
inline constexpr std::uint32_t ERROR_KEY_DELETED = 1018;

namespace vandrel {

// One stored value: its type and its bytes as stored. Texts are kept as
// UTF-16LE with their terminating NUL unit, numbers little-endian.
struct RegistryValue {
    std::uint32_t type = REG_NONE;
    QByteArray data;

    static RegistryValue fromText(QStringView text, std::uint32_t type = REG_SZ);
    static RegistryValue fromNumber32(std::uint32_t number);
    static RegistryValue fromNumber64(std::uint64_t number);
    static RegistryValue fromBinary(const QByteArray &bytes);

    bool isText() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    // The bytes read as UTF-16LE, up to the first NUL unit or the end
    // (an odd last byte is ignored), whatever the type.
    QString toText() const;
    // The number of a REG_DWORD (four bytes) or REG_QWORD (eight bytes).
    std::optional<std::uint32_t> toNumber32() const;
    std::optional<std::uint64_t> toNumber64() const;

    bool operator==(const RegistryValue &) const = default;
};

// Key and value names compare without case: each UTF-16 unit is folded to
// lower case on its own.
QString foldRegistryName(QStringView name);

} // namespace vandrel
