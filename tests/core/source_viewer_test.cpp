// The source-viewer setting in the local-machine store: setting it keeps the
// viewer of before the first change, restoring puts that one back.
#include "test_env.h"

#include "core/SourceViewer.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/StrStoreW.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vandrel::sourceviewer;

namespace {

// The default value of a local-machine key; nothing when the key or the value is missing.
std::optional<QString> stored(const char16_t *key, const char16_t *name = u"")
{
    QVRegistryExW registry(false);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.openKeyReadOnly(key) || !registry.valueExists(name))
        return std::nullopt;
    StrStoreW value;
    registry.readString(name, value, 0);
    registry.close();
    return value.toQString();
}

void write(const char16_t *key, const QString &value, const char16_t *name = u"")
{
    QVRegistryExW registry(false);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.openKey(key, true));
    ASSERT_NE(registry.writeString(name, value), 0);
    registry.close();
}

bool keyExists(const char16_t *key)
{
    QVRegistryExW registry(false);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    return registry.keyExists(key);
}

TEST(SourceViewer, SettingTwiceThenRestoringBringsBackTheFirstViewer)
{
    write(kEditorNameKey, QStringLiteral("/usr/bin/old-viewer"));
    ASSERT_TRUE(setViewer(QStringLiteral("/opt/vandrel/vandrel")));
    EXPECT_EQ(stored(kEditorNameKey), QStringLiteral("/opt/vandrel/vandrel"));
    EXPECT_EQ(stored(kEditorNameKey, kSavedValue), QStringLiteral("/usr/bin/old-viewer"));
    ASSERT_TRUE(setViewer(QStringLiteral("/opt/vandrel/validator")));
    EXPECT_EQ(stored(kEditorNameKey, kSavedValue), QStringLiteral("/usr/bin/old-viewer"));

    bool restored = false;
    EXPECT_TRUE(restoreViewer(restored));
    EXPECT_TRUE(restored);
    EXPECT_EQ(stored(kEditorNameKey), QStringLiteral("/usr/bin/old-viewer"));
    EXPECT_EQ(stored(kEditorNameKey, kSavedValue), std::nullopt);
}

TEST(SourceViewer, RestoringWithoutAFormerViewerRemovesTheKeys)
{
    ASSERT_TRUE(setViewer(QStringLiteral("/opt/vandrel/vandrel")));
    EXPECT_EQ(stored(kEditorNameKey, kSavedValue), std::nullopt);
    bool restored = true;
    restoreViewer(restored);
    EXPECT_FALSE(restored); // nothing had been saved
    restored = true;
    EXPECT_TRUE(restoreViewer(restored));
    EXPECT_FALSE(restored);
}

TEST(SourceViewer, RestoringKeepsWhatOthersStoredBesideTheViewer)
{
    // Another program's key beside the viewer's, holding no value itself;
    // the viewer's key emptied by the restore goes, their parent stays.
    const QString other = QString::fromUtf16(kViewSourceKey) + QStringLiteral("\\Other\\Deep");
    write(reinterpret_cast<const char16_t *>(other.utf16()), QStringLiteral("kept"));
    // A viewer set over none: restoring leaves the viewer's key empty.
    write(kEditorNameKey, QStringLiteral("/opt/vandrel/vandrel"));
    write(kEditorNameKey, QString(), kSavedValue);
    bool restored = false;
    EXPECT_TRUE(restoreViewer(restored));
    EXPECT_TRUE(restored);
    EXPECT_FALSE(keyExists(kEditorNameKey));
    EXPECT_TRUE(keyExists(kViewSourceKey));
    EXPECT_EQ(stored(reinterpret_cast<const char16_t *>(other.utf16())), QStringLiteral("kept"));
}

TEST(SourceViewer, TheTwinBranchFollowsOnlyWhenItExists)
{
    write(kEditorNameKey, QStringLiteral("/usr/bin/old-viewer"));
    ASSERT_TRUE(setViewer(QStringLiteral("/opt/vandrel/vandrel")));
    EXPECT_FALSE(keyExists(kWowEditorNameKey));

    {
        QVRegistryExW registry(false);
        registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.openKey(u"SOFTWARE\\Wow6432Node", true));
        registry.close();
    }
    ASSERT_TRUE(setViewer(QStringLiteral("/opt/vandrel/second")));
    // The twin had no viewer of its own: it keeps the first key's former one.
    EXPECT_EQ(stored(kWowEditorNameKey), QStringLiteral("/opt/vandrel/second"));
    EXPECT_EQ(stored(kWowEditorNameKey, kSavedValue), QStringLiteral("/opt/vandrel/vandrel"));
    bool restored = false;
    EXPECT_TRUE(restoreViewer(restored));
    EXPECT_EQ(stored(kEditorNameKey), QStringLiteral("/usr/bin/old-viewer"));
    EXPECT_EQ(stored(kWowEditorNameKey), QStringLiteral("/opt/vandrel/vandrel"));
}

} // namespace
