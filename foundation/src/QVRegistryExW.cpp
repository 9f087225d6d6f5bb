/*
 * Reads and writes typed registry values, with an optional fallback to the default user's
 * settings. The fallback is a second instance, the twin, rooted at HKEY_USERS and opened beside
 * the main key when the root is HKEY_CURRENT_USER. Typed reads try the main key, then the twin,
 * and otherwise keep the caller's value; what the main key lacked may then be written to it.
 * Opening a key comes first, since it also decides whether the twin takes part. Writes and
 * deletions go to the main registry only.
 */
#include "foundation/QVRegistryExW.h"

#include "foundation/StrStoreW.h"

#include <cstring>

using vandrel::Registry;
using vandrel::RegistryValue;

namespace {

QStringView nameView(const char16_t *name)
{
    return name ? QStringView(name) : QStringView();
}

// The toolkit's integer read: a 32-bit number value only.
bool storedInteger(const RegistryValue &value, uint32_t &out)
{
    if (const auto number = value.toNumber32()) {
        out = *number;
        return true;
    }
    return false;
}

// A number read as the typed readers read it: text converted, otherwise the
// 32-bit number. textual tells which of the two it was.
bool readNumber(const RegistryValue &value, uint32_t &out, bool &textual)
{
    // This is set even when the conversion fails. readInt64 needs it to choose between a signed
    // and an unsigned reading of the same 32 bits.
    textual = value.type == REG_SZ;
    if (textual) {
        int32_t number = 0;
        if (!registryTextToInt(value.toText(), number))
            return false;
        out = static_cast<uint32_t>(number);
        return true;
    }
    return storedInteger(value, out);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    // Letters give 10 to 15 and so fail in base 10, while -1 passes through unchanged.
    return digit < base ? digit : -1;
}

} // namespace

// Accepts leading blanks, one sign, a $ or 0x prefix, then digits up to the very end, so trailing
// blanks and empty text fail. value changes only on success. "-0x10" gives -16 and "$FFFFFFFF"
// gives -1; "2147483648" fails while "-2147483648" is accepted.
bool registryTextToInt(QStringView text, int32_t &value)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int base = 10;
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    // Decimal: up to 2^31 (for the negative end); hexadecimal: 32 bits,
    // taken as a signed number.
    const uint64_t limit = base == 10 ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return false;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // The check after each digit keeps magnitude far below 64 bits, so it cannot wrap however
        // long the text is.
        if (magnitude > limit)
            return false;
    }
    // Negation wraps, and the low 32 bits are the two's complement result: 16 becomes 0xFFFFFFF0,
    // which is -16.
    const auto bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    value = static_cast<int32_t>(bits);
    return true;
}

QString defaultUserPath(const char16_t *path)
{
    const QStringView rest = nameView(path);
    // One backslash joins the parts: Software\X and \Software\X both give \.DEFAULT\Software\X.
    QString twinPath = rest.startsWith(u'\\') ? QStringLiteral("\\.DEFAULT") : QStringLiteral("\\.DEFAULT\\");
    twinPath.append(rest);
    return twinPath;
}

QVRegistryExW::QVRegistryExW(bool useDefaults) : registry(new Registry), twin(nullptr), flags(0)
{
    setUseDefaults(useDefaults);
}

QVRegistryExW::~QVRegistryExW()
{
    close();
    delete twin;
    delete registry;
}

void QVRegistryExW::setUseDefaults(bool on)
{
    if (on == ((flags & FallbackOn) != 0))
        return;
    delete twin;
    twin = nullptr;
    if (on) {
        // The twin is made without a twin of its own, which ends the recursion through the
        // constructor. It has no key open yet, so it serves reads only after the next open.
        twin = new QVRegistryExW(false);
        twin->registry->setRootKey(HKEY_USERS);
        flags |= FallbackOn;
    } else {
        flags &= ~FallbackOn;
    }
}

void QVRegistryExW::reset(bool useDefaults)
{
    close();
    setUseDefaults(useDefaults);
}

void QVRegistryExW::closeKey()
{
    registry->closeKey();
    if (twin)
        twin->closeKey();
}

int QVRegistryExW::close()
{
    closeKey();
    return 1;
}

bool QVRegistryExW::twinApplies() const
{
    return (flags & FallbackOn) && twin && registry->rootKey() == HKEY_CURRENT_USER;
}

bool QVRegistryExW::openKey(const char16_t *path, bool canCreate)
{
    flags &= ~TwinInUse;
    registry->setAccess(KEY_ALL_ACCESS);
    // A missing key is not an error: reads then fall back to the twin or to
    // the caller's value.
    const bool opened = registry->openKey(nameView(path), canCreate) != Registry::Result::Failed;
    // With canCreate false this is true even when the key could not be opened.
    const bool result = opened || !canCreate;
    if (twinApplies()) {
        flags |= TwinInUse;
        // Closing first keeps the key of an earlier path from staying open if the new one is
        // missing. The twin is opened for reading only, and its result is ignored.
        twin->closeKey();
        twin->registry->openKeyReadOnly(defaultUserPath(path));
    }
    return result;
}

bool QVRegistryExW::openKeyReadOnly(const char16_t *path)
{
    flags &= ~TwinInUse;
    if (twinApplies()) {
        flags |= TwinInUse;
        // Either key is enough for success: if the twin opens, the main key may be missing. The
        // temporary path lives until the call returns, so the pointer stays valid for it.
        if (twin->openKeyReadOnly(reinterpret_cast<const char16_t *>(defaultUserPath(path).utf16()))) {
            registry->openKeyReadOnly(nameView(path));
            return true;
        }
    }
    return registry->openKeyReadOnly(nameView(path)) == Registry::Result::Ok;
}

bool QVRegistryExW::keyExists(const char16_t *path)
{
    return registry->keyExists(nameView(path));
}

bool QVRegistryExW::valueExists(const char16_t *name)
{
    return registry->valueExists(nameView(name));
}

bool QVRegistryExW::lookUp(const char16_t *name, RegistryValue &found, bool &own)
{
    // own separates the two sources, because a value found only in the twin still counts as
    // missing from the main key and may be copied there.
    own = registry->readValue(nameView(name), found) == Registry::Result::Ok;
    if (own)
        return true;
    return (flags & TwinInUse) && twin && twin->registry->readValue(nameView(name), found) == Registry::Result::Ok;
}

int QVRegistryExW::writeValue(const char16_t *name, const RegistryValue &value)
{
    return registry->writeValue(nameView(name), value) == Registry::Result::Ok ? 1 : 0;
}

int QVRegistryExW::readBool(const char16_t *name, bool &value)
{
    RegistryValue stored;
    bool own = false;
    if (lookUp(name, stored, own)) {
        uint32_t number = 0;
        bool textual = false;
        // A stored value that is not a number leaves value as it was; in the main key it is not
        // overwritten either.
        if (readNumber(stored, number, textual))
            value = number != 0;
        if (own)
            return 1;
    }
    // Here the value was absent or came from the twin. It is written to the main key without
    // needing a flag, and the result is that of the write.
    return writeBool(name, value);
}

int QVRegistryExW::readInteger(const char16_t *name, int &value, int readFlags)
{
    RegistryValue stored;
    bool own = false;
    if (lookUp(name, stored, own)) {
        uint32_t number = 0;
        bool textual = false;
        if (readNumber(stored, number, textual))
            value = static_cast<int>(number);
        if (own)
            return 1;
    }
    // Without flag 1 nothing is written, and the result is 1 even if no value was found.
    return (readFlags & 1) ? writeInteger(name, value) : 1;
}

int QVRegistryExW::readInt64(const char16_t *name, int64_t &value, int readFlags)
{
    RegistryValue stored;
    bool own = false;
    if (lookUp(name, stored, own)) {
        uint32_t number = 0;
        bool textual = false;
        // The text "-1" gives -1, but the stored number 0xFFFFFFFF gives 4294967295.
        if (readNumber(stored, number, textual))
            value = textual ? static_cast<int64_t>(static_cast<int32_t>(number)) : static_cast<int64_t>(number);
        if (own)
            return 1;
    }
    // Only the low 32 bits of value reach the registry.
    return (readFlags & 1) ? writeInteger(name, static_cast<int>(static_cast<uint32_t>(value))) : 1;
}

int QVRegistryExW::readUnsigned(const char16_t *name, unsigned &value, int readFlags)
{
    int64_t wide = static_cast<int64_t>(value);
    const int result = readInt64(name, wide, readFlags);
    value = static_cast<unsigned>(static_cast<uint64_t>(wide));
    return result;
}

int QVRegistryExW::readString(const char16_t *name, StrStoreW &value, int readFlags)
{
    RegistryValue stored;
    bool own = false;
    if (lookUp(name, stored, own)) {
        if (stored.isText()) {
            const QString text = stored.toText();
            const auto length = static_cast<uint32_t>(text.size());
            // The terminator needs a unit too: a capacity of 8 takes 7 units in place, and longer
            // text goes through setStringAndStringLength.
            if (value.buffer && length < value.capacity) {
                std::memcpy(value.buffer, text.utf16(), size_t(length) * 2);
                value.buffer[length] = 0;
                value.length = length;
            } else {
                value.setStringAndStringLength(reinterpret_cast<const char16_t *>(text.utf16()), int(length));
            }
        }
        if (own)
            return 1;
    }
    if (!(readFlags & 1) || ((readFlags & 2) && value.length == 0))
        return 1;
    return writeString(name, value);
}

int QVRegistryExW::readStringBuffer(const char16_t *name, char16_t *buffer, int size, int readFlags)
{
    RegistryValue stored;
    bool own = false;
    if (lookUp(name, stored, own)) {
        if (stored.isText() && buffer && size > 0) {
            const QString text = stored.toText();
            // size includes the terminator, so "hello" in a buffer of 4 becomes "hel".
            const qsizetype units = std::min<qsizetype>(text.size(), size - 1);
            std::memcpy(buffer, text.utf16(), size_t(units) * 2);
            buffer[units] = 0;
        }
        if (own)
            return 1;
    }
    // If no value was found, buffer serves as the default and must hold terminated text on entry.
    // Flag 2 keeps an empty default from being written.
    const bool empty = !buffer || size <= 0 || buffer[0] == 0;
    if (!(readFlags & 1) || ((readFlags & 2) && empty))
        return 1;
    return writeString(name, (buffer && size > 0) ? buffer : u"");
}

int QVRegistryExW::writeBool(const char16_t *name, bool value)
{
    return writeValue(name, RegistryValue::fromNumber32(value ? 1 : 0));
}

int QVRegistryExW::writeInteger(const char16_t *name, int value)
{
    // -1 is stored as 0xFFFFFFFF; readInteger returns it as -1, readInt64 as 4294967295.
    return writeValue(name, RegistryValue::fromNumber32(static_cast<uint32_t>(value)));
}

int QVRegistryExW::writeString(const char16_t *name, const QString &text)
{
    return writeValue(name, RegistryValue::fromText(text));
}

int QVRegistryExW::writeString(const char16_t *name, const StrStoreW &text)
{
    // The length is passed along, so a NUL inside the text does not end it, unlike in the overload
    // for a plain pointer.
    return writeValue(name, RegistryValue::fromText(QStringView(text.text(), qsizetype(text.length))));
}

int QVRegistryExW::writeString(const char16_t *name, const char16_t *text)
{
    return writeValue(name, RegistryValue::fromText(nameView(text)));
}

int QVRegistryExW::deleteKey(const char16_t *path)
{
    return registry->deleteKey(nameView(path)) == Registry::Result::Failed ? 0 : 1;
}

int QVRegistryExW::deleteValue(const char16_t *name)
{
    return registry->deleteValue(nameView(name)) == Registry::Result::Failed ? 0 : 1;
}

int QVRegistryExW::deleteKeyIfEmpty(const char16_t *path)
{
    // This drops whatever key was open, and none is open at the end, so the caller must open one
    // again.
    closeKey();
    if (!openKey(path, false))
        return 1;
    const QStringList names = registry->valueNames().value_or(QStringList());
    // A single empty name stands for the default value, which counts as absent when valueExists
    // denies it.
    const bool noValues = names.isEmpty()
                          || (names.size() == 1 && names.front().isEmpty() && !registry->valueExists(u""));
    // A key that cannot list its subkeys is kept: deleting it could take
    // settings stored below it.
    const std::optional<QStringList> subkeys = registry->subkeyNames();
    const bool empty = noValues && subkeys && subkeys->isEmpty();
    closeKey();
    // A key that is kept also gives 1, so the result does not tell whether it was deleted.
    if (!empty)
        return 1;
    return deleteKey(path);
}

void QVRegistryExW::renameValue(const char16_t *oldName, const char16_t *newName)
{
    registry->renameValue(nameView(oldName), nameView(newName));
}
