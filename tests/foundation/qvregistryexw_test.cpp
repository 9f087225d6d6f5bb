// Registry access: the default-user fallback, typed reads with write-back,
// deletions and the plain registry helpers.
#include "foundation/QVRegistryExW.h"
#include "foundation/Memory.h"
#include "foundation/RegistryFunctions.h"
#include "foundation/StrStoreW.h"
#include "platform/RegistryStore.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <variant>

using vandrel::RegistryStore;
using vandrel::RegistryValue;
namespace fs = std::filesystem;

namespace vandrel {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// RegistryValue. A failed comparison then shows type and raw bytes, which tells a number from a
// text that looks the same. The text "value", for instance, prints as twelve bytes beginning 76 00
// 61 00.
void PrintTo(const RegistryValue &value, std::ostream *out)
{
    *out << "type " << value.type << ", bytes " << value.data.toHex(' ').toStdString();
}
} // namespace vandrel

namespace {

// Relative to the root key and without a leading backslash. For the current user the matching
// defaults lie at .DEFAULT\Software\Test under HKEY_USERS, as defaultUserPath builds it.
const char16_t *const kKey = u"Software\\Test";

// The defaults file and the user's own values that every case starts from.
class RegistryAccess : public testing::Test {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so no case runs against a
    // half-filled store.
    void SetUp() override
    {
        const fs::path file = env_.registryDir() / "default-user.reg";
        vandrel::test::writeBytes(file, vandrel::test::readBytes(vandrel::test::fixture("foundation/fixtures/registry-defaults.reg")));
        // Replaces the whole mode instead of adding bits, so the file ends up as rw-r--r--
        // whatever the umask of the process was.
        fs::permissions(file, static_cast<fs::perms>(0644));
        auto user = RegistryStore::forRoot(HKEY_CURRENT_USER);
        ASSERT_TRUE(user->isUsable()) << user->error().toStdString();
        // The names starting with Own stand for values found at the first place looked at.
        // "Shadowed" holds a text that is no number, for the case where the user's value cannot be
        // used and the twin must still not be asked. OwnLong, with 300 characters, is longer than
        // the 256-character buffer it is later read into.
        const std::pair<const char16_t *, RegistryValue> own[] = {
            {u"OwnInt", RegistryValue::fromNumber32(3)},
            {u"OwnText", RegistryValue::fromText(u"  -5")},
            {u"OwnHex", RegistryValue::fromText(u"$1F")},
            {u"OwnBad", RegistryValue::fromText(u"12abc")},
            {u"OwnBin", RegistryValue::fromBinary(QByteArray("\x01\x00\x00\x00", 4))},
            {u"OwnAll", RegistryValue::fromNumber32(0xFFFFFFFFu)},
            {u"OwnMinus", RegistryValue::fromText(u"-1")},
            {u"OwnStr", RegistryValue::fromText(u"mine")},
            {u"OwnExpand", RegistryValue::fromText(u"%HOME%", REG_EXPAND_SZ)},
            {u"OwnLong", RegistryValue::fromText(QString(300, u'L'))},
            {u"Shadowed", RegistryValue::fromText(u"own")},
        };
        for (const auto &[name, value] : own)
            ASSERT_EQ(user->writeValue(kKey, name, value), RegistryStore::Result::Ok);
    }

    // Reads through a store of its own and not through the QVRegistryExW under test, so it shows
    // what really was stored. Every result other than Ok becomes nullopt; a missing value and a
    // failed read look the same here.
    static std::optional<RegistryValue> stored(HKEY root, const char16_t *name, const char16_t *key = kKey)
    {
        RegistryValue value;
        if (RegistryStore::forRoot(root)->readValue(key, name, value) != RegistryStore::Result::Ok)
            return std::nullopt;
        return value;
    }

    // GoogleTest builds a new fixture object for each test, and members exist before SetUp runs.
    // The environment is therefore in place when the defaults file is written, and no test
    // inherits values from another.
    vandrel::test::FreshEnvironment env_;
};

// Selects the typed read in the switch of the number test. The Bool reader takes no flags, so the
// flags column means nothing in its rows.
enum class Reader { Bool, Integer, Int64, Unsigned };

struct NumberCase {
    const char *what;
    Reader reader;
    const char16_t *name;
    // Given to the constructor of QVRegistryExW; false means that there is no twin to ask.
    bool fallback;
    HKEY root;
    int flags;
    // Content of the variable before the call, which doubles as the default. It is 64 bits wide so
    // that one column can hold the range of all four readers, and is converted to the reader's
    // type before use.
    int64_t start;
    // The result widened to 64 bits, which makes sign handling visible: the text "-1" read as
    // int64 stays -1, while the stored number 0xFFFFFFFF read as int64 gives 4294967295.
    int64_t expected;
    // Negative results appear as their 32-bit pattern: -4 is stored as 0xFFFFFFFC. Of a 64-bit
    // value only the low half is kept, so 0x100000005 leaves 5.
    std::optional<uint32_t> written; // the 32-bit number stored afterwards; nullopt: left alone
};

// A value of the user's own ends the search even when it is unusable: OwnBad, OwnBin and Shadowed
// give the starting 99 and nothing is written. Only if it is missing does the twin count, and then
// the final result is what gets stored under flag bit 1. TwinBad shows this: its text is no
// number, the result stays 99, and 99 is written. Flag 2 alone does not cause a write. The Bool
// reader has no flag and stores its result whenever the own value is missing.
const NumberCase kNumberCases[] = {
    {"own number", Reader::Integer, u"OwnInt", true, HKEY_CURRENT_USER, 1, 99, 3, std::nullopt},
    {"own text with blanks and sign", Reader::Integer, u"OwnText", true, HKEY_CURRENT_USER, 1, 99, -5, std::nullopt},
    {"own text in hexadecimal", Reader::Integer, u"OwnHex", true, HKEY_CURRENT_USER, 1, 99, 31, std::nullopt},
    {"own text that is no number", Reader::Integer, u"OwnBad", true, HKEY_CURRENT_USER, 1, 99, 99, std::nullopt},
    {"own binary is refused", Reader::Integer, u"OwnBin", true, HKEY_CURRENT_USER, 1, 99, 99, std::nullopt},
    {"own value shadows the twin", Reader::Integer, u"Shadowed", true, HKEY_CURRENT_USER, 1, 99, 99, std::nullopt},
    {"twin, no write-back", Reader::Integer, u"TwinInt", true, HKEY_CURRENT_USER, 0, 99, 7, std::nullopt},
    {"twin, write-back", Reader::Integer, u"TwinInt", true, HKEY_CURRENT_USER, 1, 99, 7, 7},
    {"flags 5 act as 1", Reader::Integer, u"TwinInt", true, HKEY_CURRENT_USER, 5, 99, 7, 7},
    {"flags 2 alone write nothing", Reader::Integer, u"TwinInt", true, HKEY_CURRENT_USER, 2, 99, 7, std::nullopt},
    {"twin text as number", Reader::Integer, u"TwinText", true, HKEY_CURRENT_USER, 1, 99, 12, 12},
    {"twin text that is no number", Reader::Integer, u"TwinBad", true, HKEY_CURRENT_USER, 1, 99, 99, 99},
    {"twin binary is refused", Reader::Integer, u"TwinBin", true, HKEY_CURRENT_USER, 1, 99, 99, 99},
    {"fallback off", Reader::Integer, u"TwinInt", false, HKEY_CURRENT_USER, 1, 99, 99, 99},
    {"missing everywhere, no write-back", Reader::Integer, u"Nowhere", true, HKEY_CURRENT_USER, 0, 99, 99, std::nullopt},
    {"missing everywhere, write-back", Reader::Integer, u"Nowhere", true, HKEY_CURRENT_USER, 1, -4, -4, 0xFFFFFFFCu},
    {"local machine has no twin", Reader::Integer, u"TwinInt", true, HKEY_LOCAL_MACHINE, 1, 99, 99, 99},
    {"bool from own text", Reader::Bool, u"OwnText", true, HKEY_CURRENT_USER, 0, 0, 1, std::nullopt},
    {"bool from own binary is refused", Reader::Bool, u"OwnBin", true, HKEY_CURRENT_USER, 0, 0, 0, std::nullopt},
    {"bool from twin text always written", Reader::Bool, u"TwinText", true, HKEY_CURRENT_USER, 0, 0, 1, 1},
    {"bool from twin number always written", Reader::Bool, u"TwinInt", true, HKEY_CURRENT_USER, 0, 0, 1, 1},
    {"bool missing writes the default", Reader::Bool, u"Nowhere", true, HKEY_CURRENT_USER, 0, 1, 1, 1},
    {"bool without fallback writes the default", Reader::Bool, u"TwinInt", false, HKEY_CURRENT_USER, 0, 0, 0, 0},
    {"bool on the local machine", Reader::Bool, u"TwinInt", true, HKEY_LOCAL_MACHINE, 0, 0, 0, 0},
    {"int64: text is sign-extended", Reader::Int64, u"OwnMinus", true, HKEY_CURRENT_USER, 0, 5, -1, std::nullopt},
    {"int64: number is zero-extended", Reader::Int64, u"OwnAll", true, HKEY_CURRENT_USER, 0, 5, 0xFFFFFFFFll, std::nullopt},
    {"int64: twin text", Reader::Int64, u"TwinMinus", true, HKEY_CURRENT_USER, 1, 5, -1, 0xFFFFFFFFu},
    {"int64: low 32 bits written", Reader::Int64, u"Nowhere", true, HKEY_CURRENT_USER, 1, 0x100000005ll, 0x100000005ll, 5},
    {"unsigned from text -1", Reader::Unsigned, u"OwnMinus", true, HKEY_CURRENT_USER, 0, 5, 0xFFFFFFFFll, std::nullopt},
    {"unsigned missing, written", Reader::Unsigned, u"Nowhere", true, HKEY_CURRENT_USER, 1, 0x80000000ll, 0x80000000ll, 0x80000000u},
};

} // namespace

TEST_F(RegistryAccess, NumberReadsFallBackAndWriteBackByTheRules)
{
    for (const NumberCase &c : kNumberCases) {
        SCOPED_TRACE(c.what);
        // The case's value starts from the same store each time.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            // Only names that a case can write back need deleting. Without this, the 7 stored by
            // "twin, write-back" would be found as the user's own value in "fallback off", which
            // expects 99. The twins themselves lie under HKEY_USERS and are not touched. Results
            // are ignored because the names are usually absent.
            for (const char16_t *name : {u"Nowhere", u"TwinInt", u"TwinText", u"TwinMinus", u"TwinBad", u"TwinBin"})
                RegistryStore::forRoot(root)->deleteValue(kKey, name);
        }
        // Taken after the cleanup and before the read, so "left alone" covers both a value that
        // stayed the same and one that stayed absent.
        const auto before = stored(c.root, c.name);

        QVRegistryExW registry(c.fallback);
        // The root has to be set before the key is opened, because opening decides whether the
        // twin is used for that root.
        registry.registry->setRootKey(c.root);
        // Opened with creation because SetUp puts nothing under HKEY_LOCAL_MACHINE; the rows for
        // that root need a key to write into.
        ASSERT_TRUE(registry.openKey(kKey, true));
        int result = 0;
        int64_t got = 0;
        // Each reader takes a reference to its own type, with the default going in and the result
        // coming out through the same variable. Hence one local per branch, widened to 64 bits
        // afterwards.
        switch (c.reader) {
        case Reader::Bool: {
            bool value = c.start != 0;
            result = registry.readBool(c.name, value);
            got = value;
            break;
        }
        case Reader::Integer: {
            int value = int(c.start);
            result = registry.readInteger(c.name, value, c.flags);
            got = value;
            break;
        }
        case Reader::Int64: {
            int64_t value = c.start;
            result = registry.readInt64(c.name, value, c.flags);
            got = value;
            break;
        }
        case Reader::Unsigned: {
            unsigned value = unsigned(c.start);
            result = registry.readUnsigned(c.name, value, c.flags);
            // Widening from unsigned fills with zeros, so the text "-1" arrives as 4294967295 and
            // not as -1.
            got = value;
            break;
        }
        }
        registry.close();
        // The result is 1 even for refused and missing values. It does not tell whether anything
        // was found; it turns 0 when the write-back fails, as the read-only part of
        // TheTwinAndItsFlags shows.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(got, c.expected);
        const auto after = stored(c.root, c.name);
        if (c.written) {
            // Guards the dereference below. Being fatal, it also ends the loop, so later rows do
            // not run after such a failure.
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, RegistryValue::fromNumber32(*c.written));
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

struct StringCase {
    const char *what;
    const char16_t *name;
    bool fallback;
    int flags;
    // Counted in char16_t including the terminating NUL: a size of 5 turns "from twin" into
    // "from".
    int bufferSize; // 0: readString
    // Default text, placed in the string or buffer before the read.
    const char16_t *start;
    QString expected;
    std::optional<QString> written; // the text stored afterwards; nullopt: left alone
};

// Flag 1 asks for the write-back and flag 2 suppresses it for an empty result. TwinEmpty is
// therefore stored with flags 1 but not with 3, while "def" is stored with 3 as well. The buffer
// form writes back what fitted: TwinStr read with size 5 leaves "from" in the user's key. A value
// of the user's own keeps its full length, so OwnLong still has 300 characters after a read that
// returned 255.
TEST_F(RegistryAccess, StringReadsFallBackAndWriteBackByTheRules)
{
    const StringCase cases[] = {
        {"own", u"OwnStr", true, 1, 0, u"def", u"mine"_qs, std::nullopt},
        {"own expandable", u"OwnExpand", true, 1, 0, u"def", u"%HOME%"_qs, std::nullopt},
        {"own number is refused", u"OwnInt", true, 1, 0, u"def", u"def"_qs, std::nullopt},
        {"twin, no write-back", u"TwinStr", true, 0, 0, u"def", u"from twin"_qs, std::nullopt},
        {"twin, write-back", u"TwinStr", true, 1, 0, u"def", u"from twin"_qs, u"from twin"_qs},
        {"twin empty with flags 3 is not written", u"TwinEmpty", true, 3, 0, u"def", u""_qs, std::nullopt},
        {"twin empty with flags 1 is written", u"TwinEmpty", true, 1, 0, u"def", u""_qs, u""_qs},
        {"missing, flags 3, empty default", u"Nowhere", true, 3, 0, u"", u""_qs, std::nullopt},
        {"missing, flags 3, default", u"Nowhere", true, 3, 0, u"def", u"def"_qs, u"def"_qs},
        {"missing, flags 0", u"Nowhere", true, 0, 0, u"def", u"def"_qs, std::nullopt},
        {"fallback off", u"TwinStr", false, 1, 0, u"def", u"def"_qs, u"def"_qs},
        {"buffer cuts to size - 1", u"OwnLong", true, 1, 256, u"", QString(255, u'L'), QString(300, u'L')},
        {"buffer from the twin, written as cut", u"TwinStr", true, 1, 5, u"", u"from"_qs, u"from"_qs},
        {"buffer missing, flags 3, empty", u"Nowhere", true, 3, 16, u"", u""_qs, std::nullopt},
        {"buffer missing, flags 1", u"Nowhere", true, 1, 16, u"dflt", u"dflt"_qs, u"dflt"_qs},
    };
    for (const StringCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The names that these rows can write back; the same reset as for the numbers, limited to
        // the one root used here.
        for (const char16_t *name : {u"Nowhere", u"TwinStr", u"TwinEmpty"})
            RegistryStore::forRoot(HKEY_CURRENT_USER)->deleteValue(kKey, name);
        const auto before = stored(HKEY_CURRENT_USER, c.name);

        QVRegistryExW registry(c.fallback);
        ASSERT_TRUE(registry.openKey(kKey, false));
        QString got;
        int result;
        if (c.bufferSize == 0) {
            StrStoreW value(c.start);
            result = registry.readString(c.name, value, c.flags);
            got = value.toQString();
            // The length leaves out the terminator, and the buffer must remain terminated after a
            // read.
            EXPECT_EQ(value.buffer[value.length], 0);
        } else {
            // One element more than the size passed on, filled with a marker. With size 16 the
            // buffer has 17 elements, and index 16 must still hold '#' after the call.
            std::vector<char16_t> buffer(size_t(c.bufferSize) + 1, u'#');
            // The added 1 copies the terminator too; without it the default would run on into the
            // '#' filling.
            std::char_traits<char16_t>::copy(buffer.data(), c.start, std::char_traits<char16_t>::length(c.start) + 1);
            result = registry.readStringBuffer(c.name, buffer.data(), c.bufferSize, c.flags);
            // Without a length this reads up to the first NUL, so the comparison also depends on
            // the read having terminated the text.
            got = QString::fromUtf16(buffer.data());
            EXPECT_EQ(buffer[size_t(c.bufferSize)], u'#') << "wrote past the buffer";
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(got, c.expected);
        const auto after = stored(HKEY_CURRENT_USER, c.name);
        if (c.written) {
            ASSERT_TRUE(after);
            EXPECT_EQ(*after, RegistryValue::fromText(*c.written));
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

// Walks one object through several opens, so the order matters: each flag check depends on the
// open or reset just before it.
TEST_F(RegistryAccess, TheTwinAndItsFlags)
{
    EXPECT_EQ(defaultUserPath(u"\\Software\\Test"), u"\\.DEFAULT\\Software\\Test");
    EXPECT_EQ(defaultUserPath(u"Software\\Test"), u"\\.DEFAULT\\Software\\Test");

    // Building with the fallback on creates the second object at once. The twin has no twin of its
    // own, so the fallback is one step deep, and TwinInUse is not set before a key has been
    // opened.
    QVRegistryExW registry(true);
    ASSERT_NE(registry.twin, nullptr);
    EXPECT_EQ(registry.twin->twin, nullptr);
    EXPECT_EQ(registry.twin->registry->rootKey(), HKEY_USERS);
    EXPECT_EQ(registry.flags, QVRegistryExW::FallbackOn);

    // A missing key opened without creation: 1, and reads find the twin's values.
    for (const char16_t *path : {u"Software\\TwinOnly", u"\\Software\\TwinOnly"}) {
        ASSERT_TRUE(registry.openKey(path, false));
        EXPECT_EQ(registry.flags, QVRegistryExW::FallbackOn | QVRegistryExW::TwinInUse);
        // Both existence checks look only at the user's own key. They report false although the
        // read below finds the value through the twin.
        EXPECT_FALSE(registry.keyExists(path));
        EXPECT_FALSE(registry.valueExists(u"Value"));
        StrStoreW value(u"default");
        EXPECT_EQ(registry.readString(u"value", value, 0), 1);
        EXPECT_EQ(value.toQString(), u"only in the twin");
        // Nothing can be written into a key that is not there.
        EXPECT_EQ(registry.readString(u"value", value, 1), 0);
    }
    // Closing keeps bit 2; the next open decides it again.
    registry.close();
    EXPECT_EQ(registry.flags, QVRegistryExW::FallbackOn | QVRegistryExW::TwinInUse);
    registry.registry->setRootKey(HKEY_LOCAL_MACHINE);
    // The twin object still exists but does not apply to the local machine. Opening clears
    // TwinInUse, and the read below leaves the default in place.
    ASSERT_TRUE(registry.openKey(u"Software\\TwinOnly", true));
    EXPECT_EQ(registry.flags, QVRegistryExW::FallbackOn);
    StrStoreW value(u"default");
    registry.readString(u"Value", value, 0);
    EXPECT_EQ(value.toQString(), u"default");

    // Read-only opens succeed when either key is there.
    registry.reset(true);
    // A reset keeps the root key, so it must be set back to the current user before the fallback
    // can apply again.
    EXPECT_EQ(registry.registry->rootKey(), HKEY_LOCAL_MACHINE);
    registry.registry->setRootKey(HKEY_CURRENT_USER);
    EXPECT_TRUE(registry.openKeyReadOnly(u"Software\\TwinOnly"));
    EXPECT_TRUE(registry.openKeyReadOnly(u"Software\\Test"));
    EXPECT_FALSE(registry.openKeyReadOnly(u"Software\\Nowhere"));
    registry.reset(false);
    EXPECT_EQ(registry.twin, nullptr);
    EXPECT_EQ(registry.flags, QVRegistryExW::TwinInUse) << "bit 2 stays until the next open";
    // The same path opened a moment ago with the twin present; without it, only the user's own key
    // counts.
    EXPECT_FALSE(registry.openKeyReadOnly(u"Software\\TwinOnly"));
    EXPECT_TRUE(registry.openKeyReadOnly(u"Software\\Test"));
    EXPECT_EQ(registry.flags, 0u);
    // A key opened read-only takes no write-back: the read gives 0.
    bool flag = true;
    // readBool writes back a missing value without being asked. The key accepts no writes, so the
    // call reports 0 although the variable still holds its default.
    EXPECT_EQ(registry.readBool(u"NewFlag", flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(registry.writeInteger(u"NewFlag", 1), 0);
}

TEST_F(RegistryAccess, WritesDeletionsAndRenames)
{
    QVRegistryExW registry(false);
    // Creation makes all missing levels of the path in one call.
    ASSERT_TRUE(registry.openKey(u"Software\\W\\Deep", true));
    EXPECT_EQ(registry.writeBool(u"B", true), 1);
    EXPECT_EQ(registry.writeInteger(u"I", -2), 1);
    EXPECT_EQ(registry.writeString(u"S1", u"wide"), 1);
    EXPECT_EQ(registry.writeString(u"S2", StrStoreW(u"store")), 1);
    EXPECT_EQ(registry.writeString(u"S3", QStringLiteral("qt")), 1);
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"B", u"Software\\W\\Deep"), RegistryValue::fromNumber32(1));
    // Signed numbers are stored as their 32-bit pattern: -2 becomes 4294967294.
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"I", u"Software\\W\\Deep"), RegistryValue::fromNumber32(0xFFFFFFFEu));
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"S2", u"Software\\W\\Deep"), RegistryValue::fromText(u"store"));

    registry.renameValue(u"S1", u"Renamed");
    EXPECT_FALSE(registry.valueExists(u"S1"));
    // Value names are matched without regard to case.
    EXPECT_TRUE(registry.valueExists(u"renamed"));
    EXPECT_EQ(registry.deleteValue(u"Renamed"), 1);
    // Deleting a value that is already gone counts as success too.
    EXPECT_EQ(registry.deleteValue(u"Renamed"), 1);
    registry.close();

    // The key still holds B, I, S2 and S3 and therefore stays. The result is 1 all the same, so
    // only an existence check tells whether a key was removed.
    EXPECT_EQ(registry.deleteKeyIfEmpty(u"Software\\W\\Deep"), 1);
    EXPECT_TRUE(registry.keyExists(u"Software\\W\\Deep"));
    // A key with a subkey is not empty, even when neither holds a value:
    // the subkey and whatever lies below it stay.
    ASSERT_TRUE(registry.openKey(u"Software\\W\\Empty\\Child\\Leaf", true));
    EXPECT_EQ(registry.writeString(u"Kept", u"yes"), 1);
    registry.close();
    ASSERT_TRUE(registry.openKey(u"Software\\W\\Empty\\Bare", true));
    registry.close();
    // Child is held by Leaf, and Empty by both Child and Bare.
    EXPECT_EQ(registry.deleteKeyIfEmpty(u"Software\\W\\Empty\\Child"), 1);
    EXPECT_EQ(registry.deleteKeyIfEmpty(u"Software\\W\\Empty"), 1);
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"Kept", u"Software\\W\\Empty\\Child\\Leaf"),
              RegistryValue::fromText(u"yes"));
    // A key with neither goes, and its parent once it is the last subkey.
    EXPECT_EQ(registry.deleteKeyIfEmpty(u"Software\\W\\Empty\\Bare"), 1);
    EXPECT_FALSE(registry.keyExists(u"Software\\W\\Empty\\Bare"));
    // Unlike deleteKeyIfEmpty this removes the key with everything below it, including the value
    // in Leaf. Empty then has no subkey left, so the next call can remove it.
    EXPECT_EQ(registry.deleteKey(u"Software\\W\\Empty\\Child"), 1);
    EXPECT_EQ(registry.deleteKeyIfEmpty(u"Software\\W\\Empty"), 1);
    EXPECT_FALSE(registry.keyExists(u"Software\\W\\Empty"));
    EXPECT_EQ(registry.deleteKeyIfEmpty(u"Software\\W\\Absent"), 1);

    EXPECT_EQ(registry.deleteKey(u"Software\\W"), 1);
    EXPECT_FALSE(registry.keyExists(u"Software\\W\\Deep"));
    // An absent key gives 1 here as well.
    EXPECT_EQ(registry.deleteKey(u"Software\\W"), 1);
}

// These free functions take the root and path with every call and need no opened QVRegistryExW.
TEST_F(RegistryAccess, PlainHelpers)
{
    EXPECT_TRUE(deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Absent"));
    ASSERT_TRUE(writeRegistryString(u"Name", u"value", HKEY_CURRENT_USER, u"Software\\Plain\\Child"));
    // Five characters and the terminator at two bytes each make 12. The size must be given because
    // a plain literal would end at its first NUL byte.
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"Name", u"Software\\Plain\\Child")->data, QByteArray("v\0a\0l\0u\0e\0\0\0", 12));
    // With neither name nor text only the key is created.
    EXPECT_TRUE(writeRegistryString(nullptr, nullptr, HKEY_CURRENT_USER, u"Software\\OnlyKey"));
    EXPECT_TRUE(RegistryStore::forRoot(HKEY_CURRENT_USER)->keyExists(u"Software\\OnlyKey"));
    // A key with subkeys stays.
    EXPECT_FALSE(deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Plain"));
    // Children have to go first: this helper refuses a key with subkeys, where
    // QVRegistryExW::deleteKey takes the whole tree.
    EXPECT_TRUE(deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Plain\\Child"));
    EXPECT_TRUE(deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Plain"));
    EXPECT_FALSE(RegistryStore::forRoot(HKEY_CURRENT_USER)->keyExists(u"Software\\Plain"));
    // The defaults cannot be deleted.
    EXPECT_FALSE(deleteRegistryKey(HKEY_USERS, u".DEFAULT\\Software\\TwinOnly"));

    // Any type reads as text: its bytes as UTF-16 up to the first NUL.
    char16_t *text = readRegistryString(u"OwnBin", u"x", HKEY_CURRENT_USER, kKey, false);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"\x0001");
    qvFree(text);
    text = readRegistryString(u"OwnStr", u"x", HKEY_CURRENT_USER, kKey, true);
    EXPECT_EQ(std::u16string(text), u"mine");
    qvFree(text);
    // Without the write request a missing value gives null, not the default that was passed in.
    EXPECT_EQ(readRegistryString(u"Missing", u"x", HKEY_CURRENT_USER, kKey, false), nullptr);
    EXPECT_EQ(readRegistryString(u"Missing", u"x", HKEY_CURRENT_USER, u"Software\\NoKey", false), nullptr);
    // With the write request the default is stored, creating the key where needed, and handed
    // back.
    text = readRegistryString(u"Missing", u"written", HKEY_CURRENT_USER, u"Software\\NewKey", true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"written");
    qvFree(text);
    EXPECT_EQ(stored(HKEY_CURRENT_USER, u"Missing", u"Software\\NewKey"), RegistryValue::fromText(u"written"));

    // Here the variable itself carries the default. It is left as it was when the function returns
    // false, and with the write request it is what gets stored.
    StrStoreW value(u"kept");
    EXPECT_FALSE(getRegistryString(u"Absent", value, false, HKEY_CURRENT_USER, kKey));
    EXPECT_EQ(value.toQString(), u"kept");
    EXPECT_TRUE(getRegistryString(u"OwnStr", value, false, HKEY_CURRENT_USER, kKey));
    EXPECT_EQ(value.toQString(), u"mine");
    StrStoreW fallback(u"default text");
    EXPECT_TRUE(getRegistryString(u"Created", fallback, true, HKEY_LOCAL_MACHINE, u"SOFTWARE\\Viewer"));
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, u"Created", u"SOFTWARE\\Viewer"), RegistryValue::fromText(u"default text"));
}

TEST_F(RegistryAccess, TextToInteger)
{
    struct Case {
        const char16_t *text;
        std::optional<int32_t> value;
    };
    // Leading blanks and a sign are accepted, trailing blanks are not. Hexadecimal may use all 32
    // bits, so 0XFFFFFFFF wraps to -1, while $100000000 needs a 33rd bit and is refused; decimal
    // text must fit the signed range. U+0661 is a digit in Unicode, but only ASCII digits count.
    const Case cases[] = {
        {u"12", 12}, {u"  +7", 7}, {u"\t-2147483648", INT32_MIN}, {u"2147483647", INT32_MAX},
        {u"2147483648", std::nullopt}, {u"-2147483649", std::nullopt}, {u"$FF", 255}, {u"0x10", 16},
        {u"0XFFFFFFFF", -1}, {u"$100000000", std::nullopt}, {u"-$10", -16}, {u"", std::nullopt},
        {u"  ", std::nullopt}, {u"-", std::nullopt}, {u"12 ", std::nullopt}, {u"1.5", std::nullopt},
        {u"$", std::nullopt}, {u"0x", std::nullopt}, {u"$G", std::nullopt}, {u"\u0661", std::nullopt},
    };
    for (const Case &c : cases) {
        // No row expects 42, so a conversion that fails after touching the variable is noticed.
        int32_t value = 42;
        const bool ok = registryTextToInt(QStringView(c.text), value);
        EXPECT_EQ(ok, c.value.has_value()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(value, c.value.value_or(42)) << QString::fromUtf16(c.text).toStdString();
    }
}
