// The settings registry on disk.
//
// Three stores stand behind the three root keys:
//  - HKEY_CURRENT_USER: an SQLite database, $XDG_CONFIG_HOME/vandrel/registry.sqlite
//    (created 0600 in a 0700 folder, WAL journal, busy timeout, one short
//    transaction per write so that another running instance sees it at once);
//  - HKEY_LOCAL_MACHINE: a second SQLite database beside it (machine.sqlite);
//  - HKEY_USERS: read-only; its ".DEFAULT" key comes from a text file of
//    defaults (see RegistryFile.h), used only when that file is owned by root
//    and writable by nobody else.
// VANDREL_REGISTRY_DIR moves all three into one folder (registry.sqlite,
// machine.sqlite, default-user.reg); there the defaults file may also belong
// to the current user.
//
// Key paths are key names separated by "\"; empty names (a leading "\") are
// skipped. Key and value names compare without case; the empty value name is
// the key's unnamed default value. Names only ever reach SQL as bound
// parameters.
//
// A store that cannot be opened, is not one of ours or is damaged is left
// exactly as it is; every operation on it fails and error() says why.
#pragma once

#include "platform/RegistryTypes.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace vandrel {

struct RegistryLocations {
    QString userStore;       // HKEY_CURRENT_USER
    QString machineStore;    // HKEY_LOCAL_MACHINE
    QString defaultUserFile; // HKEY_USERS\.DEFAULT
    bool moved = false;      // VANDREL_REGISTRY_DIR is set
};

class RegistryStore {
public:
    enum class Result { Ok, Missing, Failed };

    // Where the stores are, from the environment as it is now.
    static RegistryLocations locations();
    // The store behind a root key, shared within the process while in use;
    // the one made from the defaults file is kept while the file reads the
    // same. Never null; an unusable store reports its error and is opened
    // afresh next time.
    static std::shared_ptr<RegistryStore> forRoot(HKEY root);
    // Opens (creating when missing) the SQLite store in file; not shared.
    static std::shared_ptr<RegistryStore> openDatabase(const QString &file);
    // Reads a defaults file into a read-only store; not shared. The file is
    // used only when owned by root (or, with acceptOwnUser, by the current
    // user) and not writable by group or others. A missing file gives an
    // empty store without error; a refused or malformed one an empty store
    // whose error() says why.
    static std::shared_ptr<RegistryStore> openDefaultsFile(const QString &file, bool acceptOwnUser);

    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    bool isUsable() const;
    bool isReadOnly() const;
    // The file behind the store.
    QString location() const;
    // Why the store is unusable or was refused, else the last failure.
    QString error() const;

    bool keyExists(QStringView path);
    // Creates the key and the keys above it.
    Result createKey(QStringView path);
    // Removes the key with all its subkeys and values. Missing when absent.
    Result deleteKey(QStringView path);
    std::optional<QStringList> subkeyNames(QStringView path);
    std::optional<QStringList> valueNames(QStringView path);

    Result readValue(QStringView path, QStringView name, RegistryValue &out);
    // Creates the key when it is missing. A name that differs only in case
    // replaces the stored value and keeps the stored spelling.
    Result writeValue(QStringView path, QStringView name, const RegistryValue &value);
    Result deleteValue(QStringView path, QStringView name);
    // Missing when the old value does not exist; a value already named
    // newName is replaced.
    Result renameValue(QStringView path, QStringView oldName, QStringView newName);

    struct Impl;
    struct DefaultsFileRead;

private:
    friend class RegistryReadBurst;
    explicit RegistryStore(std::unique_ptr<Impl> impl);
    static std::shared_ptr<RegistryStore> fromDefaultsFile(const QString &file, const DefaultsFileRead &read);
    static std::shared_ptr<RegistryStore> sharedStore(const QString &cacheKey, const QString &file,
                                                      std::optional<DefaultsFileRead> defaults);
    std::unique_ptr<Impl> d;
};

// While one lives, the reads this thread makes see each store as it was at
// the first of them there: the store keeps one read transaction open
// instead of one per read, and the stores shared by forRoot that this
// thread asked for stay open until it ends. A write to the store, a use from another thread
// or the end of the burst ends it, and the next read sees the store as it
// is then. For the many settings read one after another at start.
// Bursts nest; the outermost one counts.
class RegistryReadBurst {
public:
    RegistryReadBurst();
    ~RegistryReadBurst();
    RegistryReadBurst(const RegistryReadBurst &) = delete;
    RegistryReadBurst &operator=(const RegistryReadBurst &) = delete;
};

} // namespace vandrel
