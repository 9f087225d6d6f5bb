// One open key at a time below a chosen root key: the registry object that
// the settings code reads and writes through.
//
// Paths are taken from the root key (a leading "\" is allowed and changes
// nothing). Nothing throws: each operation reports Ok, Missing or Failed,
// and lastError() tells why the last one failed.
#pragma once

#include "platform/RegistryStore.h"
#include "platform/RegistryTypes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>

namespace vandrel {

class Registry {
public:
    using Result = RegistryStore::Result;

    Registry() = default;

    HKEY rootKey() const { return root_; }
    // Closes the open key first.
    void setRootKey(HKEY root);
    std::uint32_t access() const { return access_; }
    // The access of the keys opened by openKey; writes need KEY_SET_VALUE (2).
    void setAccess(std::uint32_t access) { access_ = access; }

    // Missing when the key does not exist and canCreate is false; the
    // previous key is closed either way.
    Result openKey(QStringView path, bool canCreate);
    Result openKeyReadOnly(QStringView path);
    void closeKey();
    bool hasOpenKey() const { return open_; }
    const QString &currentPath() const { return path_; }

    // Below the root key; the open key does not matter.
    bool keyExists(QStringView path);
    // Removes the key with its subkeys and values; Missing when absent.
    Result deleteKey(QStringView path);

    // In the open key; without an open key every operation fails.
    bool valueExists(QStringView name);
    Result readValue(QStringView name, RegistryValue &out);
    Result writeValue(QStringView name, const RegistryValue &value);
    Result deleteValue(QStringView name);
    Result renameValue(QStringView oldName, QStringView newName);
    std::optional<QStringList> valueNames();
    std::optional<QStringList> subkeyNames();

    QString lastError() const { return error_; }

private:
    bool useStore();
    Result fail(const QString &why);
    Result note(Result result);

    HKEY root_ = HKEY_CURRENT_USER;
    std::uint32_t access_ = KEY_ALL_ACCESS;
    QString path_;
    bool open_ = false;
    bool writable_ = false;
    std::shared_ptr<RegistryStore> store_;
    QString error_;
};

} // namespace vandrel
