// The text form of registry keys and the read-only defaults of
// HKEY_USERS\.DEFAULT built from it.
#include "platform/RegistryFile.h"
#include "platform/RegistryStore.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using vandrel::RegistryStore;
using vandrel::RegistryValue;
using Result = RegistryStore::Result;
namespace fs = std::filesystem;

namespace {
// The root key is not part of these paths; it is chosen by the store they are asked of.
const char16_t *const kInterface = u".DEFAULT\\Software\\Orvane\\Vandrel Lite v6\\Editor\\Interface";
const char16_t *const kOptions = u".DEFAULT\\Software\\Orvane\\Vandrel Lite v6\\Editor\\Options";

// Copies the fixture into dir under the name that forRoot(HKEY_USERS) looks for. The mode is set
// after writing, so the umask has no say in it, and the tests depend on these bits.
fs::path installFixture(const fs::path &dir, mode_t mode)
{
    const fs::path file = dir / "default-user.reg";
    vandrel::test::writeBytes(file, vandrel::test::readBytes(vandrel::test::fixture("platform/registry/fixtures/default-user.reg")));
    fs::permissions(file, static_cast<fs::perms>(mode));
    return file;
}
} // namespace

// One text holds all the forms at once, along with a byte order mark, both line endings, both
// comment signs, spaces around an entry and a last line without a line feed. Keys and values must
// come back in the order of the file, since the checks go by index.
TEST(RegistryFile, ParsesEveryValueForm)
{
    QString error;
    const auto keys = vandrel::parseRegistryFile(
        u"\xFEFF; comment\r\n"
        u"# another\n"
        u"[HKEY_USERS\\.DEFAULT\\A]\n"
        u"  \"s\"=\"a \\\"b\\\" \\\\ c\\n\\t\\r\\0d\"  \n"
        u"@=\"\"\n"
        u"\"d\"=dword:c\n"
        u"\"q\"=qword:FFFFFFFFFFFFFFFF\n"
        u"\"h\"=hex:\n"
        u"\"h2\"=hex: 0a , FF\n"
        u"\"e\"=expand:\"%X%\"\n"
        u"[hkey_local_machine\\B\\C]\n"
        u"[HKEY_CURRENT_USER]",
        &error);
    ASSERT_TRUE(keys) << error.toStdString();
    ASSERT_EQ(keys->size(), 3u);
    const auto &a = (*keys)[0];
    EXPECT_EQ(a.root, HKEY_USERS);
    EXPECT_EQ(a.path, u".DEFAULT\\A");
    ASSERT_EQ(a.values.size(), 7u);
    EXPECT_EQ(a.values[0].first, u"s");
    // In the file the end of this text reads \0d: the escape is \0 alone, which gives a null
    // character, and the d after it is an ordinary letter.
    EXPECT_EQ(a.values[0].second, RegistryValue::fromText(u"a \"b\" \\ c\n\t\r"_qs + QChar(0) + u"d"_qs));
    // The @ sign names the default value, which is stored under the empty name.
    EXPECT_EQ(a.values[1].first, QString());
    EXPECT_EQ(a.values[1].second, RegistryValue::fromText(u""));
    // Numbers are hexadecimal even without a prefix, so dword:c is 12.
    EXPECT_EQ(a.values[2].second, RegistryValue::fromNumber32(12));
    EXPECT_EQ(a.values[3].second, RegistryValue::fromNumber64(~0ull));
    // Nothing after hex: is a valid empty value, unlike dword:, which needs at least one digit.
    EXPECT_EQ(a.values[4].second, RegistryValue::fromBinary(QByteArray()));
    // Spaces around the comma and capital digits are both accepted.
    EXPECT_EQ(a.values[5].second, RegistryValue::fromBinary(QByteArray("\x0a\xff", 2)));
    // The text keeps its percent signs: the parser records the type and expands nothing.
    EXPECT_EQ(a.values[6].second, RegistryValue::fromText(u"%X%", REG_EXPAND_SZ));
    // The section was written in small letters, so root names match without regard to case.
    EXPECT_EQ((*keys)[1].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ((*keys)[1].path, u"B\\C");
    EXPECT_EQ((*keys)[2].root, HKEY_CURRENT_USER);
    // A section that names a root key alone gives an empty path.
    EXPECT_EQ((*keys)[2].path, QString());
}

// A failed parse must return no keys, even when a valid section came before the error, and the
// message must match to the letter.
TEST(RegistryFile, ReportsTheLineOfAnError)
{
    struct Case {
        const char16_t *text;
        const char *error;
    };
    const Case cases[] = {
        {u"\"v\"=\"x\"", "line 1: a value comes before the first section"},
        {u"[HKEY_USERS\\A", "line 1: a section must end with \"]\""},
        {u"[HKEY_NOWHERE\\A]", "line 1: the section does not begin with a known root key"},
        {u"[HKEY_USERS\\A]\n\n\"v\"=\"open", "line 3: a quoted text is not closed"},
        {u"[HKEY_USERS\\A]\n\"v\"=\"bad \\q\"", "line 2: unknown escape in a quoted text"},
        {u"[HKEY_USERS\\A]\n\"v\"=dword:123456789", "line 2: a hexadecimal number was expected"},
        {u"[HKEY_USERS\\A]\n\"v\"=dword:", "line 2: a hexadecimal number was expected"},
        {u"[HKEY_USERS\\A]\n\"v\"=dword:12 34", "line 2: unexpected text after the value"},
        {u"[HKEY_USERS\\A]\n\"v\"=hex:1,,2", "line 2: a byte in hexadecimal was expected"},
        {u"[HKEY_USERS\\A]\n\"v\"=hex:123", "line 2: a byte in hexadecimal was expected"},
        {u"[HKEY_USERS\\A]\n\"v\"\"x\"", "line 2: \"=\" was expected after the value name"},
        {u"[HKEY_USERS\\A]\nv=\"x\"", "line 2: a quoted text was expected"},
        {u"[HKEY_USERS\\A]\n\"v\"=x", "line 2: a quoted text was expected"},
        {u"[HKEY_USERS\\A]\n\"v\"=\"x\" ; trailing", "line 2: unexpected text after the value"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(vandrel::parseRegistryFile(QStringView(c.text), &error)) << c.error;
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST(RegistryDefaults, TheDefaultsFileGivesHkeyUsers)
{
    vandrel::test::FreshEnvironment env;
    // The file has to be there before forRoot is called, since that call reads it.
    installFixture(env.registryDir(), 0644);
    auto store = RegistryStore::forRoot(HKEY_USERS);
    ASSERT_TRUE(store->isUsable());
    EXPECT_TRUE(store->isReadOnly());
    EXPECT_EQ(store->error(), QString());
    RegistryValue value;
    // The name is asked here as flags5 and further down as Flags5; both must find the same value.
    ASSERT_EQ(store->readValue(kInterface, u"flags5", value), Result::Ok);
    EXPECT_EQ(value.toNumber32(), 0x100u);
    ASSERT_EQ(store->readValue(kInterface, u"MainFormTop", value), Result::Ok);
    EXPECT_EQ(value, RegistryValue::fromText(u"12"));
    ASSERT_EQ(store->readValue(kInterface, u"", value), Result::Ok);
    EXPECT_EQ(value.toText(), u"the default value");
    // The name holds a quote, a semicolon and SQL words and must be looked up as plain text.
    ASSERT_EQ(store->readValue(kOptions, u"QUOTE\"D; drop table KEYS", value), Result::Ok);
    EXPECT_EQ(value, RegistryValue::fromBinary(QByteArray("\x01\x02\xff", 3)));
    ASSERT_EQ(store->readValue(kOptions, u"Big", value), Result::Ok);
    // This number needs 33 bits, so a value cut to 32 would come back as 0xffffffff.
    EXPECT_EQ(value.toNumber64(), 0x1ffffffffull);
    // A section without values still makes a key; its list of names is empty, not absent.
    EXPECT_TRUE(store->keyExists(u".DEFAULT\\Software\\Orvane\\Vandrel Lite v6\\Empty"));
    EXPECT_EQ(store->valueNames(u".DEFAULT\\Software\\Orvane\\Vandrel Lite v6\\Empty"), QStringList());

    // Nothing can be written to it.
    EXPECT_EQ(store->writeValue(kInterface, u"Flags5", RegistryValue::fromNumber32(1)), Result::Failed);
    EXPECT_EQ(store->deleteKey(kInterface), Result::Failed);
    EXPECT_EQ(store->createKey(u"New"), Result::Failed);
    EXPECT_EQ(store->createKey(kInterface), Result::Failed); // not even one that is there
    // Reads the value again to show that the refused write and delete changed nothing.
    ASSERT_EQ(store->readValue(kInterface, u"Flags5", value), Result::Ok);
    EXPECT_EQ(value.toNumber32(), 0x100u);
}

// Having no defaults is a normal state: the caller still gets a store it can ask, and no error is
// set.
TEST(RegistryDefaults, AMissingFileGivesAnEmptyStoreWithoutError)
{
    auto store = RegistryStore::forRoot(HKEY_USERS);
    EXPECT_TRUE(store->isUsable());
    EXPECT_EQ(store->error(), QString());
    EXPECT_FALSE(store->keyExists(u".DEFAULT"));
}

// A store of defaults without a usable file answers every question as the
// store made from an empty file does: only its root key exists, and it takes
// no writes.
TEST(RegistryDefaults, WithoutAUsableFileTheStoreAnswersAsAnEmptyFileDoes)
{
    vandrel::test::FreshEnvironment env;
    // Turns what a store replies into lines of text, so that two stores can be compared in one
    // step and a difference shows the path and the question. The write attempts are part of the
    // comparison.
    const auto answers = [](RegistryStore &store) {
        std::vector<std::string> lines;
        // Keeps a key without names, "[]", apart from a key that is not there, "none".
        const auto list = [](const std::optional<QStringList> &names) {
            return names ? "[" + names->join(u',').toStdString() + "]" : std::string("none");
        };
        // The last path is the key that the writable file below defines. Had that file been used,
        // the answers for it would differ from the reference.
        for (const char16_t *path : {u"", u"\\", u".DEFAULT", u".DEFAULT\\A"}) {
            const std::string at = QString::fromUtf16(path).toStdString() + ": ";
            RegistryValue value;
            lines.push_back(at + "exists " + std::to_string(store.keyExists(path)));
            lines.push_back(at + "keys " + list(store.subkeyNames(path)));
            lines.push_back(at + "values " + list(store.valueNames(path)));
            lines.push_back(at + "read " + std::to_string(int(store.readValue(path, u"v", value))));
            lines.push_back(at + "write " + std::to_string(int(store.writeValue(path, u"v", RegistryValue::fromText(QStringLiteral("x"))))));
            lines.push_back(at + "create " + std::to_string(int(store.createKey(path))));
            lines.push_back(at + "delete " + std::to_string(int(store.deleteValue(path, u"v"))));
        }
        lines.push_back("usable " + std::to_string(store.isUsable()) + " read-only " + std::to_string(store.isReadOnly()));
        return lines;
    };
    const fs::path empty = env.registryDir() / "empty.reg";
    vandrel::test::writeBytes(empty, "");
    // The mode must be one that is accepted, or the reference would itself come from a refused
    // file.
    fs::permissions(empty, static_cast<fs::perms>(0644));
    const auto reference = answers(*RegistryStore::openDefaultsFile(QString::fromStdString(empty.string()), true));

    const fs::path open = env.registryDir() / "writable.reg";
    vandrel::test::writeBytes(open, "[HKEY_USERS\\.DEFAULT\\A]\n\"v\"=\"x\"\n");
    fs::permissions(open, static_cast<fs::perms>(0666));
    const std::pair<const char *, fs::path> sources[] = {
        {"no file", env.registryDir() / "none.reg"},
        {"a file others may write", open},
    };
    for (const auto &[what, file] : sources) {
        SCOPED_TRACE(what);
        auto store = RegistryStore::openDefaultsFile(QString::fromStdString(file.string()), true);
        EXPECT_EQ(answers(*store), reference);
    }
}

// Only a file that nobody but its trusted owner can change is used.
TEST(RegistryDefaults, UsedOnlyWhenItsOwnerIsTrustedAndNobodyElseCanWrite)
{
    struct Case {
        const char *what;
        mode_t mode;
        bool otherOwner;  // owned by neither root nor this user
        // Whether a file owned by the user running the test counts as trusted. A file owned by
        // root is accepted either way, which is why the last case expects it to be used when the
        // test runs as root.
        bool acceptOwnUser;
        bool used;
    };
    const bool root = ::geteuid() == 0;
    // Write permission for the group or for others is enough to refuse the file: 0664 and 0646
    // each add just one of them to 0644.
    const Case cases[] = {
        {"owner-only writable", 0644, false, true, true},
        {"read-only", 0444, false, true, true},
        {"group-writable", 0664, false, true, false},
        {"writable by others", 0646, false, true, false},
        {"owned by another user", 0644, true, true, false},
        {"own user outside the moved store", 0644, false, false, root},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vandrel::test::FreshEnvironment env;
        const fs::path file = installFixture(env.registryDir(), c.mode);
        if (c.otherOwner) {
            // Only root can give a file away, so without it this one case is left out and the
            // others still run.
            if (!root) {
                GTEST_LOG_(INFO) << "not root: cannot give the file to another user";
                continue;
            }
            // The owner is a bare number, so no account with it has to exist.
            ASSERT_EQ(::chown(file.c_str(), 12345, 12345), 0);
        }
        auto store = RegistryStore::openDefaultsFile(QString::fromStdString(file.string()), c.acceptOwnUser);
        // A refused file leaves an empty store that still answers; the reason is found in error().
        ASSERT_TRUE(store->isUsable());
        EXPECT_EQ(store->keyExists(kInterface), c.used);
        if (c.used) {
            EXPECT_EQ(store->error(), QString());
        } else {
            const std::string error = store->error().toStdString();
            EXPECT_NE(error.find("is not used"), std::string::npos) << error;
            EXPECT_NE(error.find("writable by nobody else"), std::string::npos) << error;
        }
    }
}

TEST(RegistryDefaults, TheOpenedFileIsCheckedNotTheName)
{
    vandrel::test::FreshEnvironment env;
    // A link to a file others can write does not make that file trusted.
    const fs::path target = installFixture(env.root() / "tmp", 0666);
    // The checks must look at the file the link leads to, because the link's own permissions say
    // nothing about who can write the target.
    fs::create_symlink(target, env.registryDir() / "default-user.reg");
    auto store = RegistryStore::forRoot(HKEY_USERS);
    EXPECT_FALSE(store->keyExists(kInterface));
    EXPECT_NE(store->error().toStdString().find("is not used"), std::string::npos);

    // Neither is a folder in its place.
    store.reset();
    // This removes the link and not its target, which frees the name for the folder.
    fs::remove(env.registryDir() / "default-user.reg");
    fs::create_directory(env.registryDir() / "default-user.reg");
    store = RegistryStore::forRoot(HKEY_USERS);
    EXPECT_TRUE(store->isUsable());
    EXPECT_NE(store->error().toStdString().find("not a regular file"), std::string::npos)
        << store->error().toStdString();
}

TEST(RegistryDefaults, AMalformedFileIsNotUsedAtAll)
{
    const char *const texts[] = {
        "[HKEY_USERS\\.DEFAULT\\A]\n\"good\"=\"x\"\n\"bad\"=dword:zz\n",
        "[HKEY_LOCAL_MACHINE\\A]\n\"v\"=\"x\"\n",
        "[HKEY_USERS\\.DEFAULT\\A]\n\"v\"=\"\xff\xfe\"\n",
    };
    // Matched to the texts by index. The bytes ff and fe in the last text occur nowhere in valid
    // UTF-8.
    const char *const errors[] = {"line 3", "outside HKEY_USERS", "not UTF-8"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        vandrel::test::FreshEnvironment env;
        const fs::path file = env.registryDir() / "default-user.reg";
        vandrel::test::writeBytes(file, texts[i]);
        fs::permissions(file, static_cast<fs::perms>(0644));
        auto store = RegistryStore::forRoot(HKEY_USERS);
        EXPECT_FALSE(store->keyExists(u".DEFAULT\\A"));
        // The second text defines A under another root; it must not turn up as a key of
        // HKEY_USERS.
        EXPECT_FALSE(store->keyExists(u"A"));
        EXPECT_NE(store->error().toStdString().find(errors[i]), std::string::npos) << store->error().toStdString();
        // The rejected file is left as it was, neither repaired nor removed.
        EXPECT_EQ(vandrel::test::readBytes(file), texts[i]);
    }
}

// The defaults store is kept between uses while the file reads the same,
// and made again from whatever another program left there otherwise.
TEST(RegistryDefaults, KeptWhileTheFileReadsTheSame)
{
    // Both texts have the same length, so a comparison by size alone would miss the change and go
    // on giving "one".
    const std::string one = "[HKEY_USERS\\.DEFAULT\\A]\n\"v\"=\"one\"\n";
    const std::string two = "[HKEY_USERS\\.DEFAULT\\A]\n\"v\"=\"two\"\n"; // same size, same file
    struct Case {
        const char *what;
        // Runs between two calls of forRoot, with the first store already released.
        std::function<void(const fs::path &file)> change;
        // Whether the second call must return the very same store.
        bool kept;
        const char16_t *value; // nullptr: no value
        const char *error;     // in error(), or "" for none
    };
    const Case cases[] = {
        {"left alone", [](const fs::path &) {}, true, u"one", ""},
        {"rewritten in place", [&](const fs::path &file) { vandrel::test::writeBytes(file, two); }, false, u"two", ""},
        {"removed", [](const fs::path &file) { fs::remove(file); }, false, nullptr, ""},
        {"made writable by others", [](const fs::path &file) { fs::permissions(file, static_cast<fs::perms>(0666)); },
         false, nullptr, "writable by nobody else"},
        {"replaced by a malformed file",
         [](const fs::path &file) {
             // The new file is written under another name, given its mode and then renamed over
             // the old one, so the name never leads to a half-written file or one with the wrong
             // mode.
             vandrel::test::writeBytes(file.string() + ".new", "[HKEY_USERS\\.DEFAULT\\A]\n\"v\"=dword:zz\n");
             fs::permissions(file.string() + ".new", static_cast<fs::perms>(0644));
             fs::rename(file.string() + ".new", file);
         },
         false, nullptr, "line 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vandrel::test::FreshEnvironment env;
        const fs::path file = env.registryDir() / "default-user.reg";
        vandrel::test::writeBytes(file, one);
        fs::permissions(file, static_cast<fs::perms>(0644));
        // The pointer serves only for the comparison below and must not be followed, since the
        // store may be gone after the next forRoot.
        const RegistryStore *first = RegistryStore::forRoot(HKEY_USERS).get(); // let go at once
        c.change(file);
        // This call alone has to notice the change; nothing tells the store about it.
        const auto store = RegistryStore::forRoot(HKEY_USERS);
        EXPECT_EQ(store.get() == first, c.kept);
        RegistryValue value;
        const Result read = store->readValue(u".DEFAULT\\A", u"v", value);
        if (c.value) {
            ASSERT_EQ(read, Result::Ok);
            EXPECT_EQ(value.toText(), QString::fromUtf16(c.value));
        } else {
            // A removed or refused file makes the read report Missing and not Failed, because the
            // store itself still works.
            EXPECT_EQ(read, Result::Missing);
        }
        const std::string error = store->error().toStdString();
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }
        // And kept from now on.
        EXPECT_EQ(RegistryStore::forRoot(HKEY_USERS), store);
    }
}
