/*
 * Keeps at most one key of one root open and passes work on its values to the store behind that
 * root. Opening looks the store up, finds or creates the key, and records its path and whether it
 * may be written; the value methods then use that path and fail while no key is open. A Failed
 * result leaves its reason in error_, either set here or copied from the store.
 */
#include "platform/Registry.h"

namespace vandrel {

namespace {
// The bit of an access mask that permits writing: KEY_WRITE (0x20006) and KEY_ALL_ACCESS (0xF003F)
// contain it, KEY_READ (0x20019) does not.
constexpr std::uint32_t kKeySetValue = 0x0002;
}

void Registry::setRootKey(HKEY root)
{
    // The open path belongs to the old root, so it must not outlive the change.
    closeKey();
    root_ = root;
}

bool Registry::useStore()
{
    // Looked up on every use, so a moved store (VANDREL_REGISTRY_DIR) is
    // followed; the store itself stays open while anyone holds it.
    store_ = RegistryStore::forRoot(root_);
    if (store_->isUsable())
        return true;
    error_ = store_->error();
    return false;
}

Registry::Result Registry::fail(const QString &why)
{
    error_ = why;
    return Result::Failed;
}

Registry::Result Registry::note(Result result)
{
    // Missing is an answer, not a failure, so error_ keeps its earlier text.
    if (result == Result::Failed && store_)
        error_ = store_->error();
    return result;
}

Registry::Result Registry::openKey(QStringView path, bool canCreate)
{
    closeKey();
    if (!useStore())
        return Result::Failed;
    const bool writable = (access_ & kKeySetValue) != 0;
    Result result;
    if (canCreate) {
        // Write access is demanded even when the key already exists, although createKey then
        // changes nothing.
        if (!writable || store_->isReadOnly())
            return fail(QStringLiteral("the key cannot be created with this access"));
        result = note(store_->createKey(path));
    } else {
        result = store_->keyExists(path) ? Result::Ok : Result::Missing;
    }
    if (result != Result::Ok)
        return result;
    path_ = path.toString();
    open_ = true;
    // A key of a read-only store still opens when write access was asked for; the writing methods
    // then refuse.
    writable_ = writable && !store_->isReadOnly();
    return Result::Ok;
}

Registry::Result Registry::openKeyReadOnly(QStringView path)
{
    closeKey();
    if (!useStore())
        return Result::Failed;
    if (!store_->keyExists(path))
        return Result::Missing;
    path_ = path.toString();
    open_ = true;
    writable_ = false;
    return Result::Ok;
}

void Registry::closeKey()
{
    open_ = false;
    writable_ = false;
    path_.clear();
}

bool Registry::keyExists(QStringView path)
{
    return useStore() && store_->keyExists(path);
}

Registry::Result Registry::deleteKey(QStringView path)
{
    // The path counts from the root, not from the open key. Deleting the open key does not close
    // it: readValue then gives Missing, and writeValue makes the key again.
    if (!useStore())
        return Result::Failed;
    if (store_->isReadOnly())
        return fail(QStringLiteral("keys of this root cannot be deleted"));
    return note(store_->deleteKey(path));
}

bool Registry::valueExists(QStringView name)
{
    RegistryValue ignored;
    // False covers a missing value, a failed read and no open key alike.
    return readValue(name, ignored) == Result::Ok;
}

Registry::Result Registry::readValue(QStringView name, RegistryValue &out)
{
    if (!open_)
        return fail(QStringLiteral("no key is open"));
    return note(store_->readValue(path_, name, out));
}

Registry::Result Registry::writeValue(QStringView name, const RegistryValue &value)
{
    if (!open_)
        return fail(QStringLiteral("no key is open"));
    if (!writable_)
        return fail(QStringLiteral("the key is open read-only"));
    return note(store_->writeValue(path_, name, value));
}

Registry::Result Registry::deleteValue(QStringView name)
{
    if (!open_)
        return fail(QStringLiteral("no key is open"));
    if (!writable_)
        return fail(QStringLiteral("the key is open read-only"));
    return note(store_->deleteValue(path_, name));
}

Registry::Result Registry::renameValue(QStringView oldName, QStringView newName)
{
    if (!open_)
        return fail(QStringLiteral("no key is open"));
    if (!writable_)
        return fail(QStringLiteral("the key is open read-only"));
    return note(store_->renameValue(path_, oldName, newName));
}

std::optional<QStringList> Registry::valueNames()
{
    if (!open_) {
        fail(QStringLiteral("no key is open"));
        return std::nullopt;
    }
    auto names = store_->valueNames(path_);
    if (!names)
        error_ = store_->error();
    return names;
}

std::optional<QStringList> Registry::subkeyNames()
{
    if (!open_) {
        fail(QStringLiteral("no key is open"));
        return std::nullopt;
    }
    auto names = store_->subkeyNames(path_);
    if (!names)
        error_ = store_->error();
    return names;
}

} // namespace vandrel
