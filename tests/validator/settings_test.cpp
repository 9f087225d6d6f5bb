// The engine's settings in the registry store: what one configuration stores
// a fresh one reads back, and stored values that are damaged or of the wrong
// kind give the defaults.
#include "engine_client.h"
#include "test_env.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vandrel::test;

namespace {

// The last part is the client name that newConfiguration() uses by default. The two must stay the
// same, or store() would write to a key the engine doesn't read.
constexpr char16_t kKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Validator\\ZNTEditor";

// A null pointer becomes "<null>", which keeps a string that isn't set apart from an empty one and
// avoids building a string from null, which is undefined.
std::u16string text(const ZNTChar *t) { return t ? std::u16string(t) : u"<null>"; }

QString qs(const std::u16string &s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

class EngineSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.loaded()) << engine.loadError(); }

    // A configuration made as the program makes it.
    int32_t newConfiguration(const std::u16string &client = u"ZNTEditor")
    {
        // ASSERT can't be used here, because it returns without a value and this method returns
        // the handle; a negative handle is therefore only recorded as a failure.
        const int32_t config = engine.ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
        EXPECT_GE(config, 0);
        // The name has to be set before any read or write of the settings, since it picks the key
        // they live under.
        engine.ZNTSetStringW(config, ENGINE_CFG_STR_CLIENT_NAME, client.c_str());
        return config;
    }

    // Writes straight to the store, past the engine, so tests can plant values the engine would
    // not write itself. A failed ASSERT leaves only this helper; the calling test goes on.
    void store(const QString &name, const vandrel::RegistryValue &value)
    {
        vandrel::Registry registry;
        ASSERT_EQ(registry.openKey(qs(kKey), true), vandrel::Registry::Result::Ok);
        ASSERT_EQ(registry.writeValue(name, value), vandrel::Registry::Result::Ok);
    }

    EngineClient engine{engineLibraryPath()};
};

TEST_F(EngineSettings, WhatOneConfigurationStoresAFreshOneReads)
{
    const int32_t first = newConfiguration();
    // The test needs an empty store at its start. Finding nothing there counts as success, 0, and
    // not as an error.
    EXPECT_EQ(engine.ZNTReadFromRegistry(first, 0), 0); // nothing stored yet
    engine.ZNTSetFlag(first, 1021, 0x100000, 1);
    engine.ZNTSetFlag(first, 1003, 0x1, 1);
    engine.ZNTSetFlag(first, 1001, 0x08000000, 1);
    engine.ZNTSetFlag(first, 1001, 0x08000000, 0); // cleared again: stored as cleared
    engine.ZNTSetInteger(first, ENGINE_CFG_INT_PROXY_MODE, 1);
    engine.ZNTSetStringW(first, 7002, u"proxy.example.org");
    engine.ZNTSetStringW(first, 7003, u"8080");
    engine.ZNTSetStringW(first, 7006, u"r\u00e9my");
    // Set like the other strings so that its absence after the round trip means it was held back,
    // not that it was never there.
    engine.ZNTSetStringW(first, 7007, u"s3cret-password");
    engine.ZNTSetStringW(first, 7008, u"/home/someone/validator.log");
    engine.ZNTSetStringW(first, 7013, u"HH:mm");
    engine.ZNTSetStringW(first, 7014, u"d MMMM yyyy");
    // Writing takes the values from the handle, so it must come before the handle is freed.
    ASSERT_EQ(engine.ZNTWriteToRegistry(nullptr, first, 0), 0);
    engine.ZNTFreeHandle(first, 0);

    // Made after the first one is freed, so what it returns can only have come through the store.
    const int32_t second = newConfiguration();
    ASSERT_EQ(engine.ZNTReadFromRegistry(second, 0), 0);
    EXPECT_EQ(engine.ZNTGetFlag(second, 1021, 0x100000), 1);
    EXPECT_EQ(engine.ZNTGetFlag(second, 1003, 0x1), 1);
    EXPECT_EQ(engine.ZNTGetFlag(second, 1001, 0x08000000), 0);
    // A flag the first configuration never touched must still read as cleared.
    EXPECT_EQ(engine.ZNTGetFlag(second, 1022, 0x1), 0);
    EXPECT_EQ(engine.ZNTGetIntegerEZ(second, ENGINE_CFG_INT_PROXY_MODE), 1);
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7002)), u"proxy.example.org");
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7003)), u"8080");
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7006)), u"r\u00e9my");
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7008)), u"/home/someone/validator.log");
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7013)), u"HH:mm");
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7014)), u"d MMMM yyyy");
    // The proxy password never goes into the store.
    EXPECT_EQ(text(engine.ZNTGetStringW(second, 7007)), u"<null>");
    // The getter returning null shows only that the password isn't read back. Going through each
    // value under the key shows that it wasn't written under some other name either.
    vandrel::Registry registry;
    ASSERT_EQ(registry.openKeyReadOnly(qs(kKey)), vandrel::Registry::Result::Ok);
    const auto names = registry.valueNames();
    ASSERT_TRUE(names.has_value());
    for (const QString &name : *names) {
        vandrel::RegistryValue value;
        ASSERT_EQ(registry.readValue(name, value), vandrel::Registry::Result::Ok);
        EXPECT_FALSE(value.toText().contains(QStringLiteral("s3cret"))) << name.toStdString();
    }
    // Another client keeps settings of its own.
    const int32_t other = newConfiguration(u"OtherClient");
    // The first client's key is full by now, yet this read finds nothing stored and the defaults
    // stay, such as "h:mm tt" for the time.
    EXPECT_EQ(engine.ZNTReadFromRegistry(other, 0), 0);
    EXPECT_EQ(engine.ZNTGetFlag(other, 1021, 0x100000), 0);
    EXPECT_EQ(text(engine.ZNTGetStringW(other, 7013)), u"h:mm tt");
}

TEST_F(EngineSettings, TheDayOfAnUpdateCheckIsKeptAtOnce)
{
    const int32_t config = newConfiguration();
    ASSERT_EQ(engine.ZNTReadFromRegistry(config, 0), 0);
    // This setter takes no handle, so the value belongs to the whole engine. The day must still
    // reach this client's key without a call of ZNTWriteToRegistry.
    engine.ZNTSetInteger3(ENGINE_GLOBAL_INT_UPDATE_CHECK_STATUS, 16);
    const int32_t today = engine.ZNTGetInteger3EZ(ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY);
    // A loose lower bound, so the test holds on whatever day it runs.
    EXPECT_GT(today, 700000);
    vandrel::Registry registry;
    ASSERT_EQ(registry.openKeyReadOnly(qs(kKey)), vandrel::Registry::Result::Ok);
    vandrel::RegistryValue value;
    ASSERT_EQ(registry.readValue(QStringLiteral("LastUpdateCheckDay"), value), vandrel::Registry::Result::Ok);
    EXPECT_EQ(value.toNumber32(), std::optional<uint32_t>(uint32_t(today)));
    // A stored day is read back into the global.
    store(QStringLiteral("LastUpdateCheckDay"), vandrel::RegistryValue::fromNumber32(uint32_t(today - 20)));
    ASSERT_EQ(engine.ZNTReadFromRegistry(newConfiguration(), 0), 0);
    EXPECT_EQ(engine.ZNTGetInteger3EZ(ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY), today - 20);
}

// The name must end in a zero, because QString::fromUtf16 is called on it without a length.
struct BadValue {
    const char16_t *name;
    vandrel::RegistryValue value;
};

TEST_F(EngineSettings, DamagedStoredValuesGiveTheDefaults)
{
    // The rows cover a wrong kind (text for a flag word, a number for a user name), a right kind
    // with a bad value (port 99999 is above 65535), a control character, a relative path and a
    // text of 5000 characters. The byte arrays are given their lengths because they contain zero
    // bytes, where a plain C string would end.
    const BadValue cases[] = {
        {u"AccessibilityFlags", vandrel::RegistryValue::fromText(u"yes")},
        {u"JavaScriptFlags", vandrel::RegistryValue::fromBinary(QByteArray("\x01\x00", 2))},
        {u"ProxyMode", vandrel::RegistryValue::fromNumber32(0xFFFFFFFFu)},
        {u"ProxyHost", vandrel::RegistryValue::fromText(u"evil\u0001host")},
        {u"ProxyPort", vandrel::RegistryValue::fromText(u"99999")},
        {u"ProxyUser", vandrel::RegistryValue::fromNumber32(7)},
        {u"LogFile", vandrel::RegistryValue::fromText(u"relative/validator.log")},
        {u"TimeFormat", vandrel::RegistryValue::fromBinary(QByteArray("\xff\xfe\x00", 3))},
        {u"DateFormat", vandrel::RegistryValue::fromText(QString(5000, QLatin1Char('d')))},
        {u"LastUpdateCheckDay", vandrel::RegistryValue::fromText(u"tomorrow")},
    };
    for (const BadValue &bad : cases)
        store(QString::fromUtf16(bad.name), bad.value);
    // Bit 31 of a flag word is never set (a set word must not read as a failure).
    store(QStringLiteral("CssFlags"), vandrel::RegistryValue::fromNumber32(0xFFFFFFFFu));

    const int32_t config = newConfiguration();
    // Damaged values don't make the read fail: it still returns 0, and each bad value is replaced
    // by its default.
    ASSERT_EQ(engine.ZNTReadFromRegistry(config, 0), 0);
    // A mask of 0 asks for the whole word, so this shows that no bit at all was taken from the bad
    // value.
    EXPECT_EQ(engine.ZNTGetFlag(config, 1021, 0), 0);
    EXPECT_EQ(engine.ZNTGetFlag(config, 1032, 0), 0);
    EXPECT_EQ(engine.ZNTGetIntegerEZ(config, ENGINE_CFG_INT_PROXY_MODE), 0);
    for (const int32_t id : {7002, 7003, 7006, 7008})
        EXPECT_EQ(text(engine.ZNTGetStringW(config, id)), u"<null>") << id;
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7013)), u"h:mm tt");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7014)), u"MMMM d, yyyy");
    // Unlike the values above, this one isn't thrown away as a whole: 0xFFFFFFFF loses its top bit
    // and gives 0x7FFFFFFF. With bit 31 kept, the int32_t result would be negative, as failures
    // are.
    EXPECT_EQ(engine.ZNTGetFlag(config, 1022, 0), 0x7FFFFFFF);
    EXPECT_EQ(engine.ZNTGetFlag(config, 1022, 0x1), 1);
}

TEST_F(EngineSettings, TheTimeAndDatePicturesOfEarlierVersionsGiveWayToTheDefaults)
{
    // Earlier versions offered pictures with letters no formatter reads, and
    // wrote them back when the options window was confirmed; a picture the
    // user wrote stays.
    store(QStringLiteral("TimeFormat"), vandrel::RegistryValue::fromText(u"h:nn AM/PM"));
    store(QStringLiteral("DateFormat"), vandrel::RegistryValue::fromText(u"mmmm d, yyyy"));
    // Each read gets a fresh configuration, so the second pair of pictures can't be mistaken for
    // values left from the first.
    int32_t config = newConfiguration();
    ASSERT_EQ(engine.ZNTReadFromRegistry(config, 0), 0);
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7013)), u"h:mm tt");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7014)), u"MMMM d, yyyy");
    store(QStringLiteral("TimeFormat"), vandrel::RegistryValue::fromText(u"HH:mm"));
    store(QStringLiteral("DateFormat"), vandrel::RegistryValue::fromText(u"d. MMMM yyyy"));
    config = newConfiguration();
    ASSERT_EQ(engine.ZNTReadFromRegistry(config, 0), 0);
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7013)), u"HH:mm");
    EXPECT_EQ(text(engine.ZNTGetStringW(config, 7014)), u"d. MMMM yyyy");
}

TEST_F(EngineSettings, NoUsableClientNameOrStoreMeansFailureNotACrash)
{
    // Without a client name there is no key to read or write.
    const int32_t unnamed = engine.ZNTGetNewHandle(ENGINE_HANDLE_CONFIGURATION);
    EXPECT_LT(engine.ZNTReadFromRegistry(unnamed, 0), 0);
    EXPECT_LT(engine.ZNTWriteToRegistry(nullptr, unnamed, 0), 0);
    // A name that would reach another key is refused.
    for (const char16_t *name : {u"..\\Editor", u"a\\b", u"", u"..", u"x\ny"}) {
        // Setting such a name is let through; the refusal comes when the key is needed. The first
        // name, joined to the Validator key, would lead to the Editor key beside it.
        const int32_t config = newConfiguration(name);
        EXPECT_LT(engine.ZNTWriteToRegistry(nullptr, config, 0), 0);
    }
    vandrel::Registry registry;
    // A failure code alone wouldn't prove that nothing was written, so the store is asked for the
    // key the first name aims at.
    EXPECT_FALSE(registry.keyExists(u"Software\\Orvane\\Vandrel Lite v6\\Editor"));
    // Bad handles.
    EXPECT_LT(engine.ZNTReadFromRegistry(-1, 0), 0);
    EXPECT_LT(engine.ZNTWriteToRegistry(nullptr, 987654, 0), 0);

}

TEST_F(EngineSettings, ADamagedStoreIsReportedAndLeftAsItIs)
{
    // The variable must be set, since a path can't be built from a null pointer. It names the
    // folder of the store, whose file is overwritten next, so it must be a folder for tests.
    const std::filesystem::path folder = std::getenv("VANDREL_REGISTRY_DIR");
    std::filesystem::create_directories(folder);
    writeBytes(folder / "registry.sqlite", "this is not a database");
    const int32_t config = newConfiguration();
    engine.ZNTSetFlag(config, 1021, 0x100000, 1);
    EXPECT_LT(engine.ZNTReadFromRegistry(config, 0), 0);
    EXPECT_LT(engine.ZNTWriteToRegistry(nullptr, config, 0), 0);
    EXPECT_EQ(engine.ZNTGetFlag(config, 1021, 0x100000), 1); // the configuration goes on
    // The bytes must be the same as before: the engine may not put a new, empty store in place of
    // a file it can't open.
    EXPECT_EQ(readBytes(folder / "registry.sqlite"), "this is not a database");
}

} // namespace
