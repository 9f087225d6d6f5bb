// The registry object: one open key below a root key.
#include "platform/Registry.h"

#include "test_env.h"

#include <gtest/gtest.h>

using vandrel::Registry;
using vandrel::RegistryValue;
using Result = Registry::Result;

// The steps build on one another: the value v written near the start is the one that the
// read-only, rename and delete steps work on later.
TEST(Registry, OpenCreateReadWriteClose)
{
    Registry registry;
    EXPECT_EQ(registry.rootKey(), HKEY_CURRENT_USER);
    // Opening without the create flag neither makes the key nor leaves one open, so the write
    // below has no key to go to.
    EXPECT_EQ(registry.openKey(u"Software\\Orvane", false), Result::Missing);
    EXPECT_FALSE(registry.hasOpenKey());
    EXPECT_EQ(registry.writeValue(u"v", RegistryValue::fromNumber32(1)), Result::Failed);
    EXPECT_EQ(registry.lastError(), u"no key is open");

    // A leading backslash is accepted and names the same key as the path without it.
    ASSERT_EQ(registry.openKey(u"\\Software\\Orvane", true), Result::Ok);
    EXPECT_EQ(registry.writeValue(u"v", RegistryValue::fromNumber32(1)), Result::Ok);
    // Value names match without regard to case: v was written and V is found.
    EXPECT_TRUE(registry.valueExists(u"V"));
    EXPECT_FALSE(registry.valueExists(u"w"));
    // The path counts from the root key, not from the key open so far, which this one replaces.
    ASSERT_EQ(registry.openKey(u"Software", false), Result::Ok);
    EXPECT_EQ(registry.subkeyNames(), QStringList{u"Orvane"_qs});
    EXPECT_EQ(registry.valueNames(), QStringList());

    // Read-only keys refuse writes; the value stays.
    ASSERT_EQ(registry.openKeyReadOnly(u"software\\orvane"), Result::Ok);
    EXPECT_EQ(registry.writeValue(u"v", RegistryValue::fromNumber32(2)), Result::Failed);
    EXPECT_EQ(registry.deleteValue(u"v"), Result::Failed);
    RegistryValue back;
    ASSERT_EQ(registry.readValue(u"v", back), Result::Ok);
    EXPECT_EQ(back.toNumber32(), 1u);
    EXPECT_EQ(registry.openKeyReadOnly(u"Software\\Absent"), Result::Missing);

    // So does a key opened with read access only.
    registry.setAccess(KEY_READ);
    // Creating needs write access, so the result is Failed here, not Missing.
    EXPECT_EQ(registry.openKey(u"Software\\New", true), Result::Failed);
    ASSERT_EQ(registry.openKey(u"Software\\Orvane", false), Result::Ok);
    EXPECT_EQ(registry.writeValue(u"v", RegistryValue::fromNumber32(2)), Result::Failed);
    registry.setAccess(KEY_ALL_ACCESS);

    // The key is opened anew so that the rename works on one opened with full access.
    ASSERT_EQ(registry.openKey(u"Software\\Orvane", false), Result::Ok);
    EXPECT_EQ(registry.renameValue(u"v", u"w"), Result::Ok);
    EXPECT_TRUE(registry.valueExists(u"w"));
    registry.closeKey();
    // valueExists asks the open key and finds nothing once it is closed, while keyExists takes a
    // path from the root and needs no open key.
    EXPECT_FALSE(registry.valueExists(u"w"));
    EXPECT_TRUE(registry.keyExists(u"Software\\Orvane"));
    // Deleting a key takes its subkeys with it, so Orvane goes too; a second delete then finds
    // nothing.
    EXPECT_EQ(registry.deleteKey(u"Software"), Result::Ok);
    EXPECT_FALSE(registry.keyExists(u"Software\\Orvane"));
    EXPECT_EQ(registry.deleteKey(u"Software"), Result::Missing);
}

// The same path and value name are written under two roots with different texts, so a shared store
// would show up as "machine" in the last read.
TEST(Registry, EachRootHasItsOwnStore)
{
    Registry registry;
    ASSERT_EQ(registry.openKey(u"Software\\Shared", true), Result::Ok);
    // The empty name stands for the default value of the key.
    ASSERT_EQ(registry.writeValue(u"", RegistryValue::fromText(u"user")), Result::Ok);
    registry.setRootKey(HKEY_LOCAL_MACHINE);
    // Changing the root closes the key that was open under the old one.
    EXPECT_FALSE(registry.hasOpenKey());
    EXPECT_FALSE(registry.keyExists(u"Software\\Shared"));
    ASSERT_EQ(registry.openKey(u"Software\\Shared", true), Result::Ok);
    ASSERT_EQ(registry.writeValue(u"", RegistryValue::fromText(u"machine")), Result::Ok);

    registry.setRootKey(HKEY_USERS);
    // HKEY_USERS takes no writes, neither a new key nor a delete.
    EXPECT_EQ(registry.openKey(u".DEFAULT\\Software", true), Result::Failed);
    EXPECT_EQ(registry.deleteKey(u".DEFAULT"), Result::Failed);

    registry.setRootKey(HKEY_CURRENT_USER);
    ASSERT_EQ(registry.openKey(u"Software\\Shared", false), Result::Ok);
    RegistryValue back;
    ASSERT_EQ(registry.readValue(u"", back), Result::Ok);
    EXPECT_EQ(back.toText(), u"user");
}

TEST(Registry, AnUnusableStoreFailsEveryOperationWithItsReason)
{
    vandrel::test::FreshEnvironment env;
    // A run of one letter lacks the header of an SQLite database, so the store cannot be opened.
    // The operations then report Failed instead of Missing, which keeps a broken store apart from
    // an absent key; keyExists can only say false.
    vandrel::test::writeBytes(env.registryDir() / "registry.sqlite", std::string(3000, 'z'));
    Registry registry;
    EXPECT_EQ(registry.openKey(u"Software", true), Result::Failed);
    EXPECT_TRUE(registry.lastError().contains(u"cannot be used"));
    EXPECT_EQ(registry.openKeyReadOnly(u"Software"), Result::Failed);
    EXPECT_FALSE(registry.keyExists(u"Software"));
    EXPECT_EQ(registry.deleteKey(u"Software"), Result::Failed);
}
