// The SQLite stores behind HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
#include "platform/RegistryStore.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using vandrel::RegistryStore;
using vandrel::RegistryValue;
using Result = RegistryStore::Result;
namespace fs = std::filesystem;

// POSIX leaves this declaration to the program. posix_spawn below gets it, so the writer processes
// inherit this process's environment.
extern char **environ;

namespace {

// An unusable store is reported with its own error text but still returned, since an ASSERT macro
// cannot leave a function that returns a value. The caller must hold the pointer for as long as it
// wants this same store, unless a read burst is open.
std::shared_ptr<RegistryStore> userStore()
{
    auto store = RegistryStore::forRoot(HKEY_CURRENT_USER);
    EXPECT_TRUE(store->isUsable()) << store->error().toStdString();
    return store;
}

QString text(const RegistryValue &value)
{
    return value.toText();
}

// The mask drops the file type bits and keeps the permission bits with setuid, setgid and sticky,
// so 0600 matches only when no extra bit is set. If stat fails, the zeroed struct gives 0.
mode_t modeOf(const fs::path &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace

TEST(RegistryStore, ValuesKeepTheirTypeAndBytes)
{
    auto store = userStore();
    // Edge cases for storage: empty text next to empty binary, the largest 32-bit number, bytes
    // that begin with NUL (hence the explicit length 3), and a lone surrogate, which is not valid
    // UTF-16 and would not survive a conversion to UTF-8 and back.
    const RegistryValue values[] = {
        RegistryValue::fromText(u"plain text"),
        RegistryValue::fromText(u"", REG_SZ),
        RegistryValue::fromText(u"%HOME%/bin", REG_EXPAND_SZ),
        RegistryValue::fromNumber32(0xFFFFFFFFu),
        RegistryValue::fromNumber64(0x123456789ABCDEF0ull),
        RegistryValue::fromBinary(QByteArray("\x00\x01\xFF", 3)),
        RegistryValue::fromBinary(QByteArray()),
        RegistryValue::fromText(QString(QChar(0xD800)) + u"lone surrogate"_qs),
    };
    int i = 0;
    for (const RegistryValue &value : values) {
        const QString name = QStringLiteral("v") + QString::number(i++);
        ASSERT_EQ(store->writeValue(u"Software\\Test", name, value), Result::Ok);
        RegistryValue back;
        ASSERT_EQ(store->readValue(u"Software\\Test", name, back), Result::Ok) << name.toStdString();
        EXPECT_EQ(back, value) << name.toStdString();
    }
    // Text data is UTF-16, low byte first, with its terminator: two letters and the NUL make 3
    // units, so 6 bytes.
    EXPECT_EQ(RegistryValue::fromText(u"ab").data, QByteArray("a\0b\0\0\0", 6));
    EXPECT_EQ(RegistryValue::fromNumber32(0x0C).toNumber32(), 12u);
}

TEST(RegistryStore, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    auto store = userStore();
    ASSERT_EQ(store->writeValue(u"Software\\Orvane\\Editor", u"FontName", RegistryValue::fromText(u"Mono")),
              Result::Ok);
    RegistryValue back;
    EXPECT_EQ(store->readValue(u"SOFTWARE\\orvane\\EDITOR", u"fontname", back), Result::Ok);
    EXPECT_EQ(text(back), u"Mono");
    // Writing under another spelling replaces the value, keeps the first spelling.
    ASSERT_EQ(store->writeValue(u"software\\ORVANE\\editor", u"FONTNAME", RegistryValue::fromText(u"Serif")),
              Result::Ok);
    // One name in the list proves that the second write hit the same row of data, and its spelling
    // is that of the first write.
    EXPECT_EQ(store->valueNames(u"Software\\Orvane\\Editor"), QStringList{u"FontName"_qs});
    EXPECT_EQ(store->subkeyNames(u"Software"), QStringList{u"Orvane"_qs});
    ASSERT_EQ(store->readValue(u"Software\\Orvane\\Editor", u"FontName", back), Result::Ok);
    EXPECT_EQ(text(back), u"Serif");
    // Non-ASCII letters fold too.
    ASSERT_EQ(store->writeValue(u"Software\\Ärger", u"Größe", RegistryValue::fromNumber32(1)), Result::Ok);
    // Folding goes letter by letter: ß does not become SS, so the six letters of GRÖSSE name
    // another value than the five of Größe. The next line changes only the case of the other
    // letters and finds it.
    EXPECT_EQ(store->readValue(u"software\\äRGER", u"GRÖSSE", back), Result::Missing);
    EXPECT_EQ(store->readValue(u"software\\äRGER", u"GRÖßE", back), Result::Ok);
}

TEST(RegistryStore, DefaultValueKeysWithoutValuesAndLeadingBackslash)
{
    auto store = userStore();
    // The empty name stands for a key's default value. The path is written with a leading
    // backslash and read without one, so both forms must lead to the same key.
    ASSERT_EQ(store->writeValue(u"\\Software\\Viewer", u"", RegistryValue::fromText(u"default")), Result::Ok);
    RegistryValue back;
    ASSERT_EQ(store->readValue(u"Software\\Viewer", u"", back), Result::Ok);
    EXPECT_EQ(text(back), u"default");
    // The default value is listed like the others, under its empty name: the list has one entry
    // and is not empty.
    EXPECT_EQ(store->valueNames(u"Software\\Viewer"), QStringList{QString()});

    EXPECT_FALSE(store->keyExists(u"Software\\Empty"));
    // Creating a deep key also makes the missing keys above it, so Software\Empty exists
    // afterwards although only Deeper was asked for.
    ASSERT_EQ(store->createKey(u"Software\\Empty\\Deeper"), Result::Ok);
    EXPECT_TRUE(store->keyExists(u"Software\\Empty"));
    EXPECT_TRUE(store->keyExists(u"Software\\Empty\\Deeper"));
    EXPECT_EQ(store->valueNames(u"Software\\Empty\\Deeper"), QStringList());
    // A missing key gives nullopt, while a key that is there without values gives an empty list as
    // just above. Callers can tell the two apart.
    EXPECT_EQ(store->valueNames(u"Software\\Nowhere"), std::nullopt);
    EXPECT_EQ(store->readValue(u"Software\\Empty", u"x", back), Result::Missing);
}

TEST(RegistryStore, DeletingAKeyTakesEverythingBelowIt)
{
    auto store = userStore();
    for (const char16_t *path : {u"A\\B", u"A\\B\\C", u"A\\B\\C\\D", u"A\\Other"})
        ASSERT_EQ(store->writeValue(path, u"v", RegistryValue::fromNumber32(1)), Result::Ok);
    // The path is given in another case than the one written, so the search for the subtree must
    // fold case as well. A\Other shares only the parent and has to survive.
    EXPECT_EQ(store->deleteKey(u"a\\b"), Result::Ok);
    EXPECT_FALSE(store->keyExists(u"A\\B"));
    EXPECT_FALSE(store->keyExists(u"A\\B\\C\\D"));
    EXPECT_TRUE(store->keyExists(u"A\\Other"));
    EXPECT_EQ(store->subkeyNames(u"A"), QStringList{u"Other"_qs});
    EXPECT_EQ(store->deleteKey(u"A\\B"), Result::Missing);
    // A path of only a backslash names the root itself. Deleting that is refused with Failed, not
    // reported as Missing.
    EXPECT_EQ(store->deleteKey(u"\\"), Result::Failed);
    // Recreated keys start empty: no value of the deleted key comes back.
    ASSERT_EQ(store->createKey(u"A\\B\\C"), Result::Ok);
    EXPECT_EQ(store->valueNames(u"A\\B\\C"), QStringList());
}

TEST(RegistryStore, DeleteAndRenameValues)
{
    auto store = userStore();
    ASSERT_EQ(store->writeValue(u"K", u"Old", RegistryValue::fromText(u"x")), Result::Ok);
    ASSERT_EQ(store->writeValue(u"K", u"New", RegistryValue::fromText(u"replaced")), Result::Ok);
    // Renaming onto a name already in use replaces that value: New held "replaced" and afterwards
    // holds "x", which came from Old. The old name is matched without case.
    EXPECT_EQ(store->renameValue(u"K", u"old", u"New"), Result::Ok);
    EXPECT_EQ(store->valueNames(u"K"), QStringList{u"New"_qs});
    RegistryValue back;
    ASSERT_EQ(store->readValue(u"K", u"new", back), Result::Ok);
    EXPECT_EQ(text(back), u"x");
    EXPECT_EQ(store->renameValue(u"K", u"Old", u"Other"), Result::Missing);
    EXPECT_EQ(store->deleteValue(u"K", u"NEW"), Result::Ok);
    EXPECT_EQ(store->deleteValue(u"K", u"New"), Result::Missing);
    // A missing key and a missing value give the same result here, so a caller cannot tell from it
    // which of the two was absent.
    EXPECT_EQ(store->deleteValue(u"Absent", u"New"), Result::Missing);
}

TEST(RegistryStore, NamesAreDataNeverSql)
{
    auto store = userStore();
    const QString names[] = {
        u"it's \"quoted\""_qs,
        u"a;b;c"_qs,
        u"x'); DROP TABLE vals; --"_qs,
        u"SELECT * FROM keys WHERE 1=1"_qs,
        u"%_*?[]"_qs,
        u"\u00e9\u4e2d\U0001F600"_qs,
    };
    for (const QString &name : names) {
        // Each name serves as two path parts, as the value name and as the text, so it passes
        // through key and value handling alike. None contains a backslash, which would split the
        // path further.
        const QString path = u"Software\\"_qs + name + u"\\"_qs + name;
        ASSERT_EQ(store->writeValue(path, name, RegistryValue::fromText(name)), Result::Ok) << name.toStdString();
    }
    // Reading starts only after all the writes, so a name that overwrote or damaged another one's
    // entry would show up here.
    for (const QString &name : names) {
        const QString path = u"Software\\"_qs + name + u"\\"_qs + name;
        RegistryValue back;
        ASSERT_EQ(store->readValue(path, name, back), Result::Ok) << name.toStdString();
        EXPECT_EQ(text(back), name);
        EXPECT_EQ(store->valueNames(path), QStringList{name});
    }
    // Each of the six names added exactly one key directly below Software; two names taken for the
    // same key would lower the count.
    EXPECT_EQ(store->subkeyNames(u"Software")->size(), std::size(names));
    // "%" and "_" are not patterns: a similar name is another value.
    RegistryValue back;
    // The name asked for differs from the stored "%_*?[]" only in having x where the underscore
    // was. An SQL LIKE match would accept that, an exact comparison does not.
    EXPECT_EQ(store->readValue(u"Software\\%_*?[]\\%_*?[]", u"%x*?[]", back), Result::Missing);
}

TEST(RegistryStore, CreatedPrivateInTheConfigFolder)
{
    vandrel::test::FreshEnvironment env;
    // Without this variable the stores fall back to the config folder below the home folder, which
    // is the case tested here.
    unsetenv("VANDREL_REGISTRY_DIR");
    const fs::path config = env.root() / "home/.config";
    const auto where = RegistryStore::locations();
    EXPECT_FALSE(where.moved);
    EXPECT_EQ(where.userStore.toStdString(), (config / "vandrel/registry.sqlite").string());
    EXPECT_EQ(where.machineStore.toStdString(), (config / "vandrel/machine.sqlite").string());

    auto store = RegistryStore::forRoot(HKEY_CURRENT_USER);
    ASSERT_TRUE(store->isUsable()) << store->error().toStdString();
    ASSERT_EQ(store->writeValue(u"K", u"secretish", RegistryValue::fromText(u"x")), Result::Ok);
    EXPECT_EQ(modeOf(config / "vandrel"), 0700u);
    EXPECT_EQ(modeOf(config / "vandrel/registry.sqlite"), 0600u);
    // SQLite puts fresh writes into this side file first, so it holds the same private data as the
    // store and needs the same mode. It is looked at after a write and while the store is still
    // open, because closing the last connection normally removes it.
    EXPECT_EQ(modeOf(config / "vandrel/registry.sqlite-wal"), 0600u);

    auto machine = RegistryStore::forRoot(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine->isUsable()) << machine->error().toStdString();
    ASSERT_EQ(machine->writeValue(u"SOFTWARE\\Viewer", u"", RegistryValue::fromText(u"m")), Result::Ok);
    EXPECT_EQ(modeOf(config / "vandrel/machine.sqlite"), 0600u);
    RegistryValue back;
    // The same path and name were just written to the machine store; the user store must not see
    // them, as each root has its own file.
    EXPECT_EQ(store->readValue(u"SOFTWARE\\Viewer", u"", back), Result::Missing);
}

TEST(RegistryStore, MovedStoresAndOneStorePerFile)
{
    vandrel::test::FreshEnvironment env;
    const auto where = RegistryStore::locations();
    // Here the environment is used as it comes, without the unsetenv of the test before, so the
    // folder variable is in force and all three files lie directly in registryDir().
    EXPECT_TRUE(where.moved);
    EXPECT_EQ(where.userStore.toStdString(), (env.registryDir() / "registry.sqlite").string());
    EXPECT_EQ(where.machineStore.toStdString(), (env.registryDir() / "machine.sqlite").string());
    EXPECT_EQ(where.defaultUserFile.toStdString(), (env.registryDir() / "default-user.reg").string());
    auto first = RegistryStore::forRoot(HKEY_CURRENT_USER);
    // While somebody holds the store, asking for the same root returns the same object, not a
    // second connection. The other root has its own.
    EXPECT_EQ(RegistryStore::forRoot(HKEY_CURRENT_USER), first);
    EXPECT_NE(RegistryStore::forRoot(HKEY_LOCAL_MACHINE), first);
    EXPECT_EQ(modeOf(env.registryDir() / "registry.sqlite"), 0600u);
}

TEST(RegistryStore, AWriteIsSeenByAnotherConnectionAtOnce)
{
    const QString file = RegistryStore::locations().userStore;
    // Unlike forRoot, openDatabase gives a store of its own with each call, so one process can
    // play two programs on the same file.
    auto one = RegistryStore::openDatabase(file);
    auto two = RegistryStore::openDatabase(file);
    ASSERT_TRUE(one->isUsable() && two->isUsable());
    RegistryValue back;
    // This read comes first on purpose: the second connection has already looked for the key and
    // found nothing, and that result must not outlast the write that follows.
    ASSERT_EQ(two->readValue(u"K", u"v", back), Result::Missing);
    ASSERT_EQ(one->writeValue(u"K", u"v", RegistryValue::fromNumber32(7)), Result::Ok);
    ASSERT_EQ(two->readValue(u"K", u"v", back), Result::Ok);
    EXPECT_EQ(back.toNumber32(), 7u);
    ASSERT_EQ(two->deleteKey(u"K"), Result::Ok);
    EXPECT_FALSE(one->keyExists(u"K"));
}

TEST(RegistryStore, KeysChangedThroughAnotherConnectionAreFoundAgain)
{
    const QString file = RegistryStore::locations().userStore;
    auto one = RegistryStore::openDatabase(file);
    auto two = RegistryStore::openDatabase(file);
    ASSERT_TRUE(one->isUsable() && two->isUsable());
    // One way in which a key can change after it was looked up, with what must then be seen. The
    // value is compared only when the read is expected to succeed.
    struct Case {
        const char *what;
        std::function<void()> change; // after "one" has read A\B\C's value v = 1
        Result read;
        std::uint32_t value;
        bool keyThere;
    };
    const Case cases[] = {
        {"made again with another value elsewhere",
         [&] {
             two->deleteKey(u"A\\B");
             // This write falls between the deletion and the new A\B\C, so the key need not come
             // back where it was. A connection that trusted an old lookup could land on another
             // key or on nothing; the right answer is 2.
             two->writeValue(u"Other", u"x", RegistryValue::fromNumber32(9));
             two->writeValue(u"A\\B\\C", u"v", RegistryValue::fromNumber32(2));
         },
         Result::Ok, 2, true},
        {"deleted elsewhere", [&] { two->deleteKey(u"A"); }, Result::Missing, 0, false},
        {"deleted here, then made again elsewhere",
         [&] {
             // The deleting connection and the one that makes the key again differ, so the first
             // has to forget its own deletion too and find 3.
             one->deleteKey(u"A\\B");
             two->writeValue(u"Z\\Y", u"w", RegistryValue::fromNumber32(5));
             two->writeValue(u"A\\B\\C", u"v", RegistryValue::fromNumber32(3));
         },
         Result::Ok, 3, true},
        {"deleted and made again here",
         [&] {
             one->deleteKey(u"A\\B\\C");
             // A\B\D gets a value of the same name v before A\B\C returns. If the two keys were
             // mixed up, the read would give 8 and not 4.
             one->writeValue(u"A\\B\\D", u"v", RegistryValue::fromNumber32(8));
             one->writeValue(u"A\\B\\C", u"v", RegistryValue::fromNumber32(4));
         },
         Result::Ok, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(one->deleteKey(u"A"), one->keyExists(u"A") ? Result::Ok : Result::Missing);
        ASSERT_EQ(one->writeValue(u"A\\B\\C", u"v", RegistryValue::fromNumber32(1)), Result::Ok);
        RegistryValue back;
        // This lookup gives the connection something to remember about the key. Without it the
        // changes below would test nothing but a first read.
        ASSERT_EQ(one->readValue(u"A\\B\\C", u"v", back), Result::Ok);
        c.change();
        EXPECT_EQ(one->readValue(u"A\\B\\C", u"v", back), c.read);
        if (c.read == Result::Ok) {
            EXPECT_EQ(back.toNumber32(), c.value);
        }
        EXPECT_EQ(one->keyExists(u"A\\B\\C"), c.keyThere);
        EXPECT_EQ(two->keyExists(u"A\\B\\C"), c.keyThere);
    }
}

// A number stored at K\\v, or -1 when there is none.
long long storedNumber(RegistryStore &store, const char16_t *name = u"v")
{
    RegistryValue back;
    // Stored numbers are unsigned 32-bit and the result is wider, so -1 cannot be mistaken for
    // one. It also stands for a failed read, and a value that is no 32-bit number counts as 0.
    return store.readValue(u"K", name, back) == Result::Ok ? static_cast<long long>(back.toNumber32().value_or(0)) : -1;
}

TEST(RegistryStore, ReadsInABurstSeeOneStateUntilAWriteOrItsEnd)
{
    auto one = userStore(); // the process's shared store
    auto two = RegistryStore::openDatabase(RegistryStore::locations().userStore); // as another program
    ASSERT_TRUE(two->isUsable());
    // ASSERT_EQ returns only from this lambda, so a failed write is recorded while the test goes
    // on.
    auto put = [](RegistryStore &store, const char16_t *name, std::uint32_t number) {
        ASSERT_EQ(store.writeValue(u"K", name, RegistryValue::fromNumber32(number)), Result::Ok);
    };
    put(*one, u"v", 1);
    {
        vandrel::RegistryReadBurst burst;
        // The first read in the burst fixes the state that later reads see: v is 1 and w does not
        // exist, whatever the other connection writes in the next lines.
        EXPECT_EQ(storedNumber(*one), 1);
        put(*two, u"v", 2);
        put(*two, u"w", 20);
        EXPECT_EQ(storedNumber(*one), 1);
        EXPECT_EQ(storedNumber(*one, u"w"), -1);
        EXPECT_EQ(storedNumber(*two), 2); // the other program sees its own writes
        // A write of ours brings the next read up to date.
        put(*one, u"x", 5);
        EXPECT_EQ(storedNumber(*one), 2);
        EXPECT_EQ(storedNumber(*one, u"w"), 20);
        // The read after our write has fixed a new state with v = 2, so this 3 stays hidden from
        // the burst until something ends that state.
        put(*two, u"v", 3);
        EXPECT_EQ(storedNumber(*one), 2);
        // Another thread sees the store as it is, and so does the burst after it.
        long long fromThread = 0;
        // The thread is joined at once, so the two threads never use the store at the same time.
        // The burst belongs to the thread that opened it, which is why this read gets 3 and not 2.
        std::thread([&] { fromThread = storedNumber(*one); }).join();
        EXPECT_EQ(fromThread, 3);
        EXPECT_EQ(storedNumber(*one), 3);
        {
            vandrel::RegistryReadBurst inner;
            put(*two, u"v", 4);
            // An inner burst joins the state already held: the 4 is stored, but reads still give
            // 3. Its end must not end the outer one.
            EXPECT_EQ(storedNumber(*one), 3);
        }
        EXPECT_EQ(storedNumber(*one), 3); // the outer burst goes on
        EXPECT_EQ(storedNumber(*two), 4);
    }
    // With the outer burst gone, the next read is up to date again.
    EXPECT_EQ(storedNumber(*one), 4);
    put(*one, u"v", 6);
    EXPECT_EQ(storedNumber(*two), 6); // a store outside the shared ones leaves its burst at its next use
    put(*two, u"v", 7);
    EXPECT_EQ(storedNumber(*one), 7);
    // Other tests here start out from a missing K\v, so the key is not left behind.
    EXPECT_EQ(one->deleteKey(u"K"), Result::Ok);
}

// Opening a key that is there for writing writes nothing: a burst keeps its
// state of the store. A key missing from that state is made at once, and
// keys made, deleted and made again are found where they now are by every
// connection.
TEST(RegistryStore, KeysOpenedForWritingInABurst)
{
    auto one = userStore();
    auto two = RegistryStore::openDatabase(RegistryStore::locations().userStore); // as another program
    ASSERT_TRUE(two->isUsable());
    ASSERT_EQ(one->writeValue(u"K\\Sub", u"v", RegistryValue::fromNumber32(1)), Result::Ok);
    {
        vandrel::RegistryReadBurst burst;
        // K exists because of its subkey but has no value v yet. This read fixes the burst's state
        // before the other connection writes 2.
        EXPECT_EQ(storedNumber(*one), -1);
        ASSERT_EQ(two->writeValue(u"K", u"v", RegistryValue::fromNumber32(2)), Result::Ok);
        // The key is there already, only spelled in another case, so nothing is written and the 2
        // stays unseen. Were this a real write, the next line would read 2.
        ASSERT_EQ(one->createKey(u"k\\SUB"), Result::Ok);
        EXPECT_EQ(storedNumber(*one), -1); // still the burst's state
        ASSERT_EQ(one->createKey(u"K\\New\\Deeper"), Result::Ok);
        EXPECT_TRUE(two->keyExists(u"K\\New\\Deeper"));
        EXPECT_EQ(storedNumber(*one), 2); // a write brought it up to date
        // Deleted meanwhile: a value written there makes it again.
        ASSERT_EQ(two->deleteKey(u"K\\New"), Result::Ok);
        // The read of 2 fixed a state in which this key still exists, so the deletion by the other
        // connection is not seen here. The value written next has to bring the key back and not
        // hang on a key that is gone.
        ASSERT_EQ(one->createKey(u"K\\New\\Deeper"), Result::Ok);
        ASSERT_EQ(one->writeValue(u"K\\New\\Deeper", u"w", RegistryValue::fromNumber32(3)), Result::Ok);
    }
    RegistryValue back;
    ASSERT_EQ(two->readValue(u"K\\New\\Deeper", u"w", back), Result::Ok);
    EXPECT_EQ(back.toNumber32(), 3u);
    EXPECT_TRUE(two->keyExists(u"K\\Sub"));
    EXPECT_EQ(one->deleteKey(u"K"), Result::Ok);
    EXPECT_FALSE(two->keyExists(u"K\\Sub"));
    // The whole tree was just deleted through this same connection, so anything it remembers about
    // K or K\Sub must be gone, or the key would not be made for the other connection to see.
    ASSERT_EQ(one->createKey(u"K\\Sub"), Result::Ok);
    EXPECT_TRUE(two->keyExists(u"K\\Sub"));
    EXPECT_EQ(one->deleteKey(u"K"), Result::Ok);
}

// Settings keys opened and closed one after another in a burst share one
// connection, and with it the burst's one state of the store.
TEST(RegistryStore, AStoreAskedForInABurstStaysOpenUntilItsEnd)
{
    auto other = RegistryStore::openDatabase(RegistryStore::locations().userStore); // as another program
    ASSERT_TRUE(other->isUsable());
    ASSERT_EQ(other->writeValue(u"K", u"v", RegistryValue::fromNumber32(1)), Result::Ok);
    // A weak pointer watches the store without keeping it open, so whether it has expired tells if
    // anybody else still owns it.
    std::weak_ptr<RegistryStore> asked;
    {
        vandrel::RegistryReadBurst burst;
        // The returned pointer is a temporary that dies at the end of this statement. From then on
        // only the burst can be keeping the store open.
        asked = userStore(); // and let go at once
        ASSERT_FALSE(asked.expired());
        EXPECT_EQ(storedNumber(*userStore()), 1);
        ASSERT_EQ(other->writeValue(u"K", u"v", RegistryValue::fromNumber32(2)), Result::Ok);
        EXPECT_EQ(userStore(), asked.lock());
        EXPECT_EQ(storedNumber(*userStore()), 1);
    }
    // The end of the burst releases the last owner, so the shared lookup itself does not keep
    // stores alive. The next userStore() opens a new one and reads 2.
    EXPECT_TRUE(asked.expired());
    EXPECT_EQ(storedNumber(*userStore()), 2);
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing)
{
    const QString file = RegistryStore::locations().userStore;
    // The store is made, and closed again at the end of this statement, before the writers start,
    // so they compete in writing values and not in creating the file.
    ASSERT_TRUE(RegistryStore::openDatabase(file)->isUsable());
    constexpr int kCount = 1000;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end of the pipe becomes each writer's standard input, where it waits before opening
    // the store.
    posix_spawn_file_actions_adddup2(&actions, gate[0], 0);
    // A writer must not keep its own copy of the write end: as long as one is open anywhere,
    // reading never meets the end of the pipe and both would wait forever.
    posix_spawn_file_actions_addclose(&actions, gate[1]);
    pid_t writers[2];
    const std::string fileArg = file.toStdString();
    const std::string countArg = std::to_string(kCount);
    const char *prefixes[2] = {"first", "second"};
    for (int i = 0; i < 2; ++i) {
        char *argv[] = {const_cast<char *>(REGISTRY_WRITER), const_cast<char *>(fileArg.c_str()),
                        const_cast<char *>(prefixes[i]), const_cast<char *>(countArg.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&writers[i], REGISTRY_WRITER, &actions, nullptr, argv, environ), 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(gate[0]);
    // Both are waiting on the gate; closing it lets them go together.
    ::close(gate[1]);
    // Both children are waited for before the store is read. A writer exits with 3 if the gate
    // cannot be read, 4 if the store is unusable and 5 at its first failed write.
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    auto store = RegistryStore::openDatabase(file);
    const auto names = store->valueNames(u"Shared");
    ASSERT_TRUE(names);
    // The prefixes keep the names apart (first0 to first999, second0 to second999), so 2000
    // distinct names must be there. The loop below then checks that each still has its own number.
    EXPECT_EQ(names->size(), 2 * kCount);
    for (const char *prefix : prefixes) {
        for (int i = 0; i < kCount; ++i) {
            RegistryValue back;
            ASSERT_EQ(store->readValue(u"Shared", QString::fromLatin1(prefix) + QString::number(i), back), Result::Ok);
            ASSERT_EQ(back.toNumber32(), static_cast<std::uint32_t>(i));
        }
    }
}

// A store that cannot be used is reported and left exactly as it is.
struct BadStore {
    const char *what;
    // Makes the contents of the bad file, using the scratch folder for any database it has to
    // build first, so that the real store path stays untouched until the test writes to it.
    std::string (*bytes)(const fs::path &scratch);
    const char *expectedWords;
};

std::string garbage(const fs::path &)
{
    // 27 bytes of text and 5000 of filler: long enough to hold a SQLite header, but without the
    // signature such a file begins with.
    return std::string("this is no database at all\n", 27) + std::string(5000, '\x5a');
}

std::string foreignDatabase(const fs::path &scratch)
{
    // A sound SQLite file with somebody else's table: it opens without trouble, so only a check of
    // what is inside can turn it down.
    const fs::path file = scratch / "foreign.sqlite";
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES (1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return vandrel::test::readBytes(file);
}

// Builds a real store and then flips bits in every seventh byte from 4096 on. Each of the 400
// values carries 402 bytes (200 letters and a terminator in UTF-16), about 160 KB, so there are
// many pages to hit. The inner block closes the store first, which moves what is still in the side
// file into the main one.
std::string damagedStore(const fs::path &scratch)
{
    const QString file = QString::fromStdString((scratch / "damaged.sqlite").string());
    {
        auto store = RegistryStore::openDatabase(file);
        for (int i = 0; i < 400; ++i)
            store->writeValue(u"Many\\Keys\\"_qs + QString::number(i), u"value", RegistryValue::fromText(QString(200, u'x')));
    }
    std::string bytes = vandrel::test::readBytes(file.toStdString());
    // Keep the header page, spoil the rest.
    for (size_t i = 4096; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    return bytes;
}

std::string truncatedStore(const fs::path &scratch)
{
    std::string bytes = damagedStore(scratch);
    // A SQLite header is exactly 100 bytes, so the signature is intact while the rest of the first
    // page is gone.
    return bytes.substr(0, 100);
}

TEST(RegistryStore, ABadStoreIsReportedAndKeptByteForByte)
{
    const BadStore cases[] = {
        {"garbage", garbage, "not a database"},
        {"foreign database", foreignDatabase, "not a settings store of this program"},
        {"damaged pages", damagedStore, "damaged"},
        {"truncated header", truncatedStore, "cannot be used"},
    };
    for (const BadStore &bad : cases) {
        SCOPED_TRACE(bad.what);
        // Each case gets its own folders, so no store file or open store is carried over from the
        // case before.
        vandrel::test::FreshEnvironment env;
        const fs::path scratch = env.root() / "tmp";
        const std::string bytes = bad.bytes(scratch);
        const fs::path file = env.registryDir() / "registry.sqlite";
        vandrel::test::writeBytes(file, bytes);
        // The time stamp also catches a rewrite that would put back the very same bytes.
        const auto before = fs::last_write_time(file);

        auto store = RegistryStore::forRoot(HKEY_CURRENT_USER);
        EXPECT_FALSE(store->isUsable());
        const std::string error = store->error().toStdString();
        // The message has to give the reason, the path of the file and the assurance that the file
        // was not touched.
        EXPECT_NE(error.find(bad.expectedWords), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
        RegistryValue back;
        EXPECT_EQ(store->writeValue(u"K", u"v", RegistryValue::fromNumber32(1)), Result::Failed);
        // Failed, not Missing: a caller must be able to tell an unusable store from a setting that
        // was never made.
        EXPECT_EQ(store->readValue(u"K", u"v", back), Result::Failed);
        EXPECT_EQ(store->createKey(u"K"), Result::Failed);
        // Asking again does not replace it either.
        EXPECT_FALSE(RegistryStore::forRoot(HKEY_CURRENT_USER)->isUsable());
        // The store is let go before the comparison, so that anything written on closing would be
        // noticed too.
        store.reset();
        EXPECT_EQ(vandrel::test::firstDifference(bytes, vandrel::test::readBytes(file)), "");
        EXPECT_EQ(fs::last_write_time(file), before);
    }
}

TEST(RegistryStore, AnUnreadableStoreIsReportedAndKept)
{
    vandrel::test::FreshEnvironment env;
    // A folder where the store should be: nothing can open it as a file.
    const fs::path file = env.registryDir() / "registry.sqlite";
    // The subfolder makes the folder non-empty, and finding it again below shows that nothing was
    // cleared away to make room for a new store.
    fs::create_directories(file / "inside");
    auto store = RegistryStore::forRoot(HKEY_CURRENT_USER);
    EXPECT_FALSE(store->isUsable());
    EXPECT_NE(store->error().toStdString().find("cannot be used"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(file / "inside"));

    // A store folder that cannot be made.
    vandrel::test::writeBytes(env.root() / "blocker", "x");
    // The parent of this path is a regular file, so no folder can be made there. The variable is
    // changed after the first forRoot, so the next call has to work out the location anew.
    setenv("VANDREL_REGISTRY_DIR", (env.root() / "blocker/registry").c_str(), 1);
    store = RegistryStore::forRoot(HKEY_CURRENT_USER);
    EXPECT_FALSE(store->isUsable());
    EXPECT_NE(store->error().toStdString().find("cannot make the folder"), std::string::npos)
        << store->error().toStdString();
    EXPECT_EQ(vandrel::test::readBytes(env.root() / "blocker"), "x");
}
