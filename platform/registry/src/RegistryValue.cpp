/*
 * Turns text, numbers and raw bytes into a typed registry value and back, and lower-cases registry
 * names. Numbers and text are written byte by byte, lowest byte first, so the stored layout does
 * not depend on the host's byte order. The number readers insist on a matching type and size,
 * while toText() decodes whatever bytes are there.
 */
#include "platform/RegistryTypes.h"

#include <QChar>

namespace vandrel {

namespace {
void appendLittleEndian(QByteArray &out, std::uint64_t number, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((number >> (8 * i)) & 0xFF));
}

// Starts at the highest byte: 34 12 gives 0x12, then 0x1234. The unsigned cast stops bytes from
// 0x80 up from sign-extending over the higher bits.
std::uint64_t readLittleEndian(const QByteArray &in, int bytes)
{
    std::uint64_t number = 0;
    for (int i = bytes - 1; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(in[i]);
    return number;
}
} // namespace

RegistryValue RegistryValue::fromText(QStringView text, std::uint32_t type)
{
    RegistryValue value;
    value.type = type;
    value.data.reserve((text.size() + 1) * 2);
    for (QChar unit : text)
        appendLittleEndian(value.data, unit.unicode(), 2);
    // The terminating null is part of the data, so "ab" takes 6 bytes and empty text 2.
    appendLittleEndian(value.data, 0, 2);
    return value;
}

RegistryValue RegistryValue::fromNumber32(std::uint32_t number)
{
    RegistryValue value;
    value.type = REG_DWORD;
    appendLittleEndian(value.data, number, 4);
    return value;
}

RegistryValue RegistryValue::fromNumber64(std::uint64_t number)
{
    RegistryValue value;
    value.type = REG_QWORD;
    appendLittleEndian(value.data, number, 8);
    return value;
}

RegistryValue RegistryValue::fromBinary(const QByteArray &bytes)
{
    RegistryValue value;
    value.type = REG_BINARY;
    value.data = bytes;
    return value;
}

// Stops at the first null unit or at the end of the data, so a missing terminator does no harm. An
// odd last byte is ignored.
QString RegistryValue::toText() const
{
    QString text;
    const qsizetype units = data.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i])
                                                | (static_cast<unsigned char>(data[2 * i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

std::optional<std::uint32_t> RegistryValue::toNumber32() const
{
    // The size check also keeps readLittleEndian() within the array.
    if (type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    return static_cast<std::uint32_t>(readLittleEndian(data, 4));
}

std::optional<std::uint64_t> RegistryValue::toNumber64() const
{
    if (type != REG_QWORD || data.size() != 8)
        return std::nullopt;
    return readLittleEndian(data, 8);
}

// Folds unit by unit, so the length never changes and the buffer can be sized up front.
QString foldRegistryName(QStringView name)
{
    QString folded(name.size(), Qt::Uninitialized);
    QChar *out = folded.data();
    for (QChar unit : name) {
        const char16_t code = unit.unicode();
        // Most names are ASCII: their letters fold without a table look-up.
        *out++ = code < 0x80 ? QChar(code >= u'A' && code <= u'Z' ? char16_t(code + 0x20) : code) : unit.toLower();
    }
    return folded;
}

} // namespace vandrel
