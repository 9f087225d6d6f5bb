/*
 * Reads and writes string values and deletes keys, with a local Registry object per attempt, so
 * calls share no state. A read copies the value into a block from qvAlloc; if the value is
 * missing, the default can be written and the read tried once more. getRegistryString copies that
 * block into a StrStoreW and frees it. Registry failures come back as false or null, without an
 * error code.
 */
#include "foundation/RegistryFunctions.h"

#include "foundation/Memory.h"
#include "foundation/StrStoreW.h"
#include "platform/Registry.h"

#include <cstring>

using vandrel::Registry;
using vandrel::RegistryValue;

namespace {

QStringView view(const char16_t *text)
{
    return text ? QStringView(text) : QStringView();
}

enum class ReadOutcome { Read, Missing, Failed };

// out is set on Read alone. Missing is kept apart from Failed because readRegistryString writes
// its default for a missing key or value and not after other failures.
ReadOutcome readOnce(const char16_t *valueName, HKEY root, const char16_t *keyPath, char16_t *&out)
{
    Registry registry;
    registry.setRootKey(root);
    const auto opened = registry.openKeyReadOnly(view(keyPath));
    if (opened != Registry::Result::Ok)
        return opened == Registry::Result::Missing ? ReadOutcome::Missing : ReadOutcome::Failed;
    RegistryValue value;
    const auto read = registry.readValue(view(valueName), value);
    if (read != Registry::Result::Ok)
        return read == Registry::Result::Missing ? ReadOutcome::Missing : ReadOutcome::Failed;
    const QString text = value.toText();
    auto *buffer = static_cast<char16_t *>(qvAlloc((size_t(text.size()) + 1) * sizeof(char16_t)));
    if (!buffer)
        return ReadOutcome::Failed;
    std::memcpy(buffer, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    buffer[text.size()] = 0;
    out = buffer;
    return ReadOutcome::Read;
}

} // namespace

bool deleteRegistryKey(HKEY root, const char16_t *keyPath)
{
    Registry registry;
    registry.setRootKey(root);
    if (registry.openKeyReadOnly(view(keyPath)) != Registry::Result::Ok)
        return true;
    registry.closeKey();
    registry.setAccess(KEY_ALL_ACCESS);
    if (registry.openKey(view(keyPath), false) != Registry::Result::Ok)
        return false;
    // Like the system's key deletion, a key with subkeys stays.
    const auto subkeys = registry.subkeyNames();
    registry.closeKey();
    // A null result means that the subkeys could not be listed; the key then stays as well.
    if (!subkeys || !subkeys->isEmpty())
        return false;
    // Missing passes as success, since the key may have gone after it was opened above.
    return registry.deleteKey(view(keyPath)) != Registry::Result::Failed;
}

// The caller owns the returned block and releases it with qvFree, as getRegistryString does.
char16_t *readRegistryString(const char16_t *valueName, const char16_t *defaultText, HKEY root,
                             const char16_t *keyPath, bool writeDefault)
{
    char16_t *text = nullptr;
    const ReadOutcome outcome = readOnce(valueName, root, keyPath, text);
    if (outcome == ReadOutcome::Read)
        return text;
    if (outcome == ReadOutcome::Missing && writeDefault
        && writeRegistryString(valueName ? valueName : u"", defaultText ? defaultText : u"", root, keyPath)
        && readOnce(valueName, root, keyPath, text) == ReadOutcome::Read)
        return text;
    return nullptr;
}

bool getRegistryString(const char16_t *valueName, StrStoreW &value, bool writeDefault, HKEY root,
                       const char16_t *keyPath)
{
    // The present text of value serves as the default, and value stays untouched when the read
    // gives null.
    char16_t *text = readRegistryString(valueName, value.text(), root, keyPath, writeDefault);
    if (!text)
        return false;
    value.setString(text);
    qvFree(text);
    return true;
}

bool writeRegistryString(const char16_t *valueName, const char16_t *data, HKEY root, const char16_t *keyPath)
{
    Registry registry;
    registry.setRootKey(root);
    registry.setAccess(KEY_WRITE);
    if (registry.openKey(view(keyPath), true) != Registry::Result::Ok)
        return false;
    // With a null name or null data the key is opened, no value is written and the result is still
    // true. An empty name is not null and does get written.
    if (valueName && data && registry.writeValue(view(valueName), RegistryValue::fromText(view(data))) != Registry::Result::Ok)
        return false;
    registry.closeKey();
    return true;
}
