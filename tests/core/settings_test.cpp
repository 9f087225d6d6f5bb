// Settings through a fresh registry store: the first run, a round trip of
// every value, and what bad stored values become.
#include "test_env.h"

#include "core/MessageSink.h"
#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "platform/Registry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

using namespace vandrel::settings;

namespace {

// Turns names into readable trace text. The length is passed along, so the view needs no closing
// null.
std::string utf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

// What a field holds, whatever its kind.
using FieldValue = std::variant<int64_t, QString>;

// The field comes as an untyped pointer, so the row's kind alone decides the cast; a row with the
// wrong kind would read the field as another type. Unsigned values widen without a sign, so
// 0xA0000000 stays positive.
FieldValue read(const Value &value, prgclass &program)
{
    void *field = value.field(program);
    switch (value.kind) {
    case Kind::Int: return int64_t(*static_cast<int *>(field));
    case Kind::Unsigned: return int64_t(*static_cast<uint32_t *>(field));
    case Kind::Text: return static_cast<StrStoreW *>(field)->toQString();
    }
    return int64_t(0);
}

// The counterpart of read(). The content must hold the alternative that fits the kind, a number
// for Int and Unsigned or a string for Text, or std::get throws.
void write(const Value &value, prgclass &program, const FieldValue &content)
{
    void *field = value.field(program);
    switch (value.kind) {
    case Kind::Int: *static_cast<int *>(field) = int(std::get<int64_t>(content)); break;
    case Kind::Unsigned: *static_cast<uint32_t *>(field) = uint32_t(std::get<int64_t>(content)); break;
    case Kind::Text: *static_cast<StrStoreW *>(field) = StrStoreW(std::get<QString>(content)); break;
    }
}

// A value no default has: distinct per row.
FieldValue sample(const Value &value, int row)
{
    // Row 2, for example, gives 1002 or 0xA0000006. The unsigned values have the top bit set, to
    // show that it survives storage, and the texts carry an accented letter, a space, quotes and a
    // semicolon, to show any fault in escaping.
    switch (value.kind) {
    case Kind::Int: return int64_t(1000 + row);
    case Kind::Unsigned: return int64_t(0xA0000000u + uint32_t(row) * 3u);
    case Kind::Text:
        return QStringLiteral("/v\u00e9/") + QString::fromUtf16(value.name.data(), qsizetype(value.name.size())) +
               QStringLiteral(" \"'; DROP");
    }
    return int64_t(0);
}

// Text for failure messages only; the comparisons use the values themselves.
std::string show(const FieldValue &v)
{
    if (std::holds_alternative<int64_t>(v))
        return std::to_string(std::get<int64_t>(v));
    return std::get<QString>(v).toStdString();
}

// Owns one program object for the length of a scope. LoadConfiguration and SaveConfiguration take
// no program argument, so the tests build one of these before they call them.
class Program {
public:
    Program() { program_ = std::make_unique<prgclass>(prgptr); }
    ~Program() { program_.reset(); }
    prgclass &operator*() { return *program_; }
    prgclass *operator->() { return program_.get(); }

private:
    std::unique_ptr<prgclass> program_;
};

// Raw access to the user's store, for planting and inspecting values.
std::optional<vandrel::RegistryValue> stored(const char16_t *key, const char16_t *name)
{
    // Opens the key with false where plant() passes true, so looking does not create it. A missing
    // key and a missing value both give nullopt.
    vandrel::Registry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    if (registry.openKey(QStringView(key), false) != vandrel::Registry::Result::Ok)
        return std::nullopt;
    vandrel::RegistryValue value;
    if (registry.readValue(QStringView(name), value) != vandrel::Registry::Result::Ok)
        return std::nullopt;
    return value;
}

// A failed ASSERT here leaves only this function; the test that called it goes on with the failure
// recorded.
void plant(const char16_t *key, const char16_t *name, const vandrel::RegistryValue &value)
{
    vandrel::Registry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    ASSERT_EQ(registry.openKey(QStringView(key), true), vandrel::Registry::Result::Ok);
    ASSERT_EQ(registry.writeValue(QStringView(name), value), vandrel::Registry::Result::Ok);
}

} // namespace

TEST(Settings, FirstRunWritesEveryDefault)
{
    Program program;
    ASSERT_TRUE(LoadConfiguration());
    EXPECT_TRUE(program->vol->flags & RunFlag::FirstRunAfterInstall);
    EXPECT_FALSE(program->iface->Flags3 & 0x2000u); // large icons off
    // Loading has already stored 0 here. That is what makes the second start below an ordinary
    // one, with no save in between.
    EXPECT_EQ(stored(kProductKey, u"FirstTimeAfterInstallEditorV150"), vandrel::RegistryValue::fromNumber32(0));
    for (const Value &value : valueTable(*program)) {
        SCOPED_TRACE(utf8(value.name));
        const auto found = stored(value.key, value.name.c_str());
        // Loading alone writes the absent defaults back. Rows marked Load::N are the exception:
        // they keep their default in memory and leave no trace in the store.
        EXPECT_EQ(found.has_value(), value.load != Load::N);
    }
    // The font is not among the table's plain fields, so its family and size are checked by hand,
    // in memory and in the store.
    EXPECT_EQ(program->config->EditorFont.family(), QStringLiteral("monospace"));
    EXPECT_EQ(program->config->EditorFont.pointSize(), 10);
    EXPECT_EQ(stored(kInterfaceKey, u"EditorFontName"), vandrel::RegistryValue::fromText(u"monospace"));
    EXPECT_EQ(stored(kInterfaceKey, u"EditorFontSize"), vandrel::RegistryValue::fromNumber32(10));
    EXPECT_TRUE(program->vol->boundsValid);
    // The second start is not a first run.
    Program second;
    ASSERT_TRUE(LoadConfiguration());
    EXPECT_FALSE(second->vol->flags & RunFlag::FirstRunAfterInstall);
}

TEST(Settings, EveryValueRoundTripsThroughAFreshStore)
{
    // Declared outside the block below because it must outlive the first program. That one is gone
    // before the second loads, so the values can reach it only through the store.
    std::vector<std::pair<std::u16string, FieldValue>> written;
    {
        Program program;
        ASSERT_TRUE(LoadConfiguration());
        int row = 0;
        for (const Value &value : valueTable(*program)) {
            FieldValue content = sample(value, row++);
            // Loading always sets bit 0x2000000 of this value. The usual sample starts from
            // 0xA0000000, which lacks the bit, and so would not come back as written.
            if (value.name == u"Flags2V45")
                content = int64_t(0x12345678u | 0x2000000u);
            write(value, *program, content);
            written.emplace_back(std::u16string(value.key) + u"|" + value.name, content);
        }
        // The table loop does not set the font, so it gets values that differ from the defaults
        // here.
        program->config->EditorFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
        program->config->EditorFont.setPointSize(13);
        // Set and clear bits alternate, so a style stored under its neighbour's bit would show.
        setFontStyleBits(program->config->EditorFont, 0b0101);
        ASSERT_TRUE(SaveConfiguration());
        // Values the program never saves are written as another program would.
        for (const Value &value : valueTable(*program)) {
            // Saving covers the other rows; planting those as well would hide a value that
            // SaveConfiguration failed to write.
            if (value.saved)
                continue;
            // The field still holds the sample from the loop above, so what is planted equals what
            // `written` expects.
            const FieldValue content = read(value, *program);
            plant(value.key, value.name.c_str(),
                  value.kind == Kind::Text ? vandrel::RegistryValue::fromText(std::get<QString>(content))
                                           : vandrel::RegistryValue::fromNumber32(uint32_t(std::get<int64_t>(content))));
        }
    }
    Program program;
    ASSERT_TRUE(LoadConfiguration());
    std::size_t i = 0;
    for (const Value &value : valueTable(*program)) {
        SCOPED_TRACE(utf8(value.name));
        // Results are matched by position, which relies on valueTable giving the same rows in the
        // same order for both programs. The assertion also stops the loop before it could read
        // past the end.
        ASSERT_LT(i, written.size());
        EXPECT_EQ(read(value, *program), written[i].second) << show(read(value, *program));
        ++i;
    }
    EXPECT_EQ(program->config->EditorFont.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(program->config->EditorFont.pointSize(), 13);
    EXPECT_EQ(fontStyleBits(program->config->EditorFont), 0b0101);
    // The window bounds are filled from the loaded fields, left first and height fourth. As the
    // samples differ from row to row, a mixed-up order would fail.
    EXPECT_EQ(program->vol->mainBounds[0], program->iface->MainFormLeft);
    EXPECT_EQ(program->vol->mainBounds[3], program->iface->MainFormHeight);
}

TEST(Settings, BadStoredValuesTable)
{
    using vandrel::RegistryValue;
    struct Case {
        std::string what;
        const char16_t *key;
        const char16_t *name;
        std::optional<RegistryValue> planted; // nullopt: absent
        std::function<FieldValue(prgclass &)> field;
        FieldValue expected;
        // What the store holds afterwards (nullopt: nothing).
        std::optional<RegistryValue> storedAfter;
    };
    // The getters take the program as an argument because each case builds its own; none exists
    // yet when the table is made.
    auto margin = [](prgclass &p) -> FieldValue { return int64_t(p.config->RightMargin); };
    auto flags3 = [](prgclass &p) -> FieldValue { return int64_t(p.iface->Flags3); };
    auto maxLine = [](prgclass &p) -> FieldValue { return int64_t(p.iface->EditorMaxLineLengthToParse); };
    auto days = [](prgclass &p) -> FieldValue { return int64_t(p.iface->QuickUpdateCheckDays); };
    auto tab = [](prgclass &p) -> FieldValue { return int64_t(p.config->TabWidth); };
    auto lastOpen = [](prgclass &p) -> FieldValue { return p.iface->LastOpenFileFolder.toQString(); };
    auto runs = [](prgclass &p) -> FieldValue { return int64_t(p.vol->ProgramRuns); };
    auto fontSize = [](prgclass &p) -> FieldValue { return int64_t(p.config->EditorFont.pointSize()); };
    auto flags2 = [](prgclass &p) -> FieldValue { return int64_t(p.iface->Flags2V45); };
    auto action = [](prgclass &p) -> FieldValue { return int64_t(p.config->DocChangeAction); };
    auto extension = [](prgclass &p) -> FieldValue { return p.config->DefaultFileExtension.toQString(); };
    auto folder = [](prgclass &p) -> FieldValue { return p.globalConfig.programFolder.toQString(); };
    // Looks at the first inserter only, which is the one this setting's path ends up in.
    auto tagConfig = [](prgclass &p) -> FieldValue { return p.vol->inserters->at(0)->configPath.toQString(); };
    auto dataFolder = [](prgclass &p) -> FieldValue {
        return p.globalConfig.dataFolder.toQString() + QStringLiteral("/taginsertercfg.txt");
    };
    // Does not change between cases, so it is read once. The data folder does depend on the loaded
    // program and is worked out inside the loop.
    const QString exeFolder = executableFolder().toQString();

    // Loading corrects the field and leaves the store alone: a planted 100 gives a line length of
    // 256 in memory and stays 100 in the store. Only an absent value may be written back, as the
    // tab width is and the last folder is not. Numbers in text are accepted with a leading space
    // or in hexadecimal (0x20 gives 32), but "12junk" counts as no number at all and gives the
    // default, not 12.
    const std::vector<Case> cases = {
        {"text where a number is expected", kInterfaceKey, u"RightMargin", RegistryValue::fromText(u"wide"), margin,
         int64_t(80), RegistryValue::fromText(u"wide")},
        {"a number stored as text", kInterfaceKey, u"RightMargin", RegistryValue::fromText(u" 120"), margin,
         int64_t(120), RegistryValue::fromText(u" 120")},
        {"a hexadecimal text", kInterfaceKey, u"RightMargin", RegistryValue::fromText(u"0x20"), margin, int64_t(32),
         RegistryValue::fromText(u"0x20")},
        {"binary where a number is expected", kInterfaceKey, u"RightMargin",
         RegistryValue::fromBinary(QByteArray("\x01\x02", 2)), margin, int64_t(80),
         RegistryValue::fromBinary(QByteArray("\x01\x02", 2))},
        {"trailing junk after digits", kInterfaceKey, u"Flags3", RegistryValue::fromText(u"12junk"), flags3,
         int64_t(0x3fffcbf1), RegistryValue::fromText(u"12junk")},
        {"line length below the minimum", kInterfaceKey, u"EditorMaxLineLengthToParse",
         RegistryValue::fromNumber32(100), maxLine, int64_t(256), RegistryValue::fromNumber32(100)},
        {"line length zero", kInterfaceKey, u"EditorMaxLineLengthToParse", RegistryValue::fromNumber32(0), maxLine,
         int64_t(256), RegistryValue::fromNumber32(0)},
        {"line length at the minimum", kInterfaceKey, u"EditorMaxLineLengthToParse", RegistryValue::fromNumber32(256),
         maxLine, int64_t(256), RegistryValue::fromNumber32(256)},
        {"negative update-check days", kInterfaceKey, u"QuickUpdateCheckDays",
         RegistryValue::fromNumber32(uint32_t(-3)), days, int64_t(0), RegistryValue::fromNumber32(uint32_t(-3))},
        {"absent tab width: default, written back", kInterfaceKey, u"TabWidth", std::nullopt, tab, int64_t(4),
         RegistryValue::fromNumber32(4)},
        {"absent last folder: empty, not written", kInterfaceKey, u"LastOpenFileFolder", std::nullopt, lastOpen,
         QString(), std::nullopt},
        {"program runs as text", kEditorKey, u"ProgramRuns", RegistryValue::fromText(u"7"), runs, int64_t(7),
         RegistryValue::fromText(u"7")},
        {"font size not a number", kInterfaceKey, u"EditorFontSize", RegistryValue::fromText(u"big"), fontSize,
         int64_t(10), RegistryValue::fromText(u"big")},
        {"jump-to-error bit cannot be turned off", kInterfaceKey, u"Flags2V45", RegistryValue::fromNumber32(0),
         flags2, int64_t(0x2000000), RegistryValue::fromNumber32(0)},
        {"an unknown change action is kept", kOptionsKey, u"DocChangeAction", RegistryValue::fromNumber32(9), action,
         int64_t(9), RegistryValue::fromNumber32(9)},
        {"a number where text is expected", kOptionsKey, u"DefaultFileExtension", RegistryValue::fromNumber32(5),
         extension, QStringLiteral("html"), RegistryValue::fromNumber32(5)},
        {"empty program folder keeps the executable's", kProductKey, u"InstallDirV150",
         RegistryValue::fromText(u""), folder, exeFolder, RegistryValue::fromText(u"")},
        {"program folder with a trailing slash", kProductKey, u"InstallDirV150",
         RegistryValue::fromText(u"/opt/vandrel/"), folder, QStringLiteral("/opt/vandrel"),
         RegistryValue::fromText(u"/opt/vandrel/")},
        {"empty inserter path gets the default", kOptionsKey, u"TagInserterConfigFileV150",
         RegistryValue::fromText(u""), tagConfig, QString(), // replaced below: the data folder's default file
         RegistryValue::fromText(u"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each case, so no planted value reaches the next. It is declared before
        // the program and therefore outlives it.
        vandrel::test::FreshEnvironment fresh;
        if (c.planted)
            plant(c.key, c.name, *c.planted);
        Program program;
        ASSERT_TRUE(LoadConfiguration());
        FieldValue expected = c.expected;
        // The row is found by its description, so the two texts must stay the same. Its expected
        // path is known only once the configuration is loaded.
        if (std::string(c.what) == "empty inserter path gets the default")
            expected = dataFolder(*program);
        EXPECT_EQ(c.field(*program), expected) << show(c.field(*program));
        // Checked after loading and without a save, so a change seen here was made by
        // LoadConfiguration.
        EXPECT_EQ(stored(c.key, c.name), c.storedAfter);
    }
}

TEST(Settings, LineLengthMinimumIsWrittenOnlyAtTheNextSave)
{
    // Both values are out of range and both are corrected in memory by loading. They differ at the
    // save: the line length goes out as 256, while the days stay at -3 in the store.
    plant(kInterfaceKey, u"EditorMaxLineLengthToParse", vandrel::RegistryValue::fromNumber32(100));
    plant(kInterfaceKey, u"QuickUpdateCheckDays", vandrel::RegistryValue::fromNumber32(uint32_t(-3)));
    Program program;
    ASSERT_TRUE(LoadConfiguration());
    ASSERT_TRUE(SaveConfiguration());
    EXPECT_EQ(stored(kInterfaceKey, u"EditorMaxLineLengthToParse"), vandrel::RegistryValue::fromNumber32(256));
    // Never written by the program.
    EXPECT_EQ(stored(kInterfaceKey, u"QuickUpdateCheckDays"), vandrel::RegistryValue::fromNumber32(uint32_t(-3)));
}

TEST(Settings, DataFolderFollowsAppDataFolderSetting)
{
    struct Case {
        std::optional<std::u16string> setting;
        bool useAppData;
    };
    // Only the word "none", in capitals or not, turns the application data folder off. A trailing
    // space already makes it another text, and a path such as "/elsewhere" is not used as the
    // folder: it counts like an absent setting.
    for (const Case &c : std::vector<Case>{{std::nullopt, true}, {u"NONE", false}, {u"none", false},
                                           {u"none ", true}, {u"/elsewhere", true}}) {
        SCOPED_TRACE(c.setting ? utf8(*c.setting) : std::string("absent"));
        vandrel::test::FreshEnvironment fresh;
        // Must come before the program is built, because the constructor already reads this
        // setting; the check of useAppDataFolder stands before LoadConfiguration.
        if (c.setting)
            plant(kProductKey, u"AppDataFolder", vandrel::RegistryValue::fromText(QString::fromStdU16String(*c.setting)));
        Program program;
        EXPECT_EQ(program->globalConfig.useAppDataFolder, c.useAppData);
        ASSERT_TRUE(LoadConfiguration());
        // The home folder lies inside the fresh environment, so the expected path differs from
        // case to case. With the setting off, the data folder is the program folder.
        const QString expected =
            c.useAppData ? QString::fromStdString((fresh.root() / "home/.local/share/Orvane/Vandrel Lite/15.0").string())
                         : program->globalConfig.programFolder.toQString();
        EXPECT_EQ(program->globalConfig.dataFolder.toQString(), expected);
        EXPECT_EQ(program->vol->userTemplateFolder.toQString(),
                  c.useAppData ? expected + QStringLiteral("/NewTemplates") : QStringLiteral("/NewTemplates"));
    }
}

namespace {
// Holds the title of the latest box only; the counter beside it tells whether a new one came.
QString g_boxTitle;
int g_boxes = 0;
// Notes the title and returns at once, so the deletion never waits for an answer.
int captureBox(void *, const char16_t *, const char16_t *title, unsigned, const char16_t *, QVTDInfo *)
{
    g_boxTitle = QString::fromUtf16(title);
    ++g_boxes;
    return 1;
}
} // namespace

TEST(Settings, DeleteOpenFromWebCredentials)
{
    // No Secret Service answers here: nothing can have been stored there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vandrel-no-bus");
    qunsetenv("DISPLAY");
    // These must stay alive as long as the application object, which keeps referring to them; as
    // earlier locals they are destroyed after it.
    int argc = 1;
    char name[] = "settings_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    vandrel::setMessageBoxHandler(&captureBox);
    // One value in each key is enough, since the checks below ask only whether the keys exist.
    auto plantBoth = [] {
        plant(kWebUserNamesKey, u"String0", vandrel::RegistryValue::fromText(u"alice"));
        plant(kWebPasswordsKey, u"NumberOfStrings", vandrel::RegistryValue::fromNumber32(0));
    };
    vandrel::Registry registry;
    registry.setRootKey(HKEY_CURRENT_USER);
    Program program;

    plantBoth();
    g_boxes = 0;
    // With 2 only the passwords go and the user names stay; with 1, as in the next call, both go.
    // The last argument decides whether a box reports the result.
    DeleteOpenFromWebCredentials(nullptr, 2, 0);
    EXPECT_TRUE(registry.keyExists(QStringView(kWebUserNamesKey)));
    EXPECT_FALSE(registry.keyExists(QStringView(kWebPasswordsKey)));
    EXPECT_EQ(g_boxes, 0);

    // Puts the password key back, so that the next call has both keys to delete.
    plantBoth();
    DeleteOpenFromWebCredentials(nullptr, 1, 1);
    EXPECT_FALSE(registry.keyExists(QStringView(kWebUserNamesKey)));
    EXPECT_FALSE(registry.keyExists(QStringView(kWebPasswordsKey)));
    EXPECT_EQ(g_boxes, 1);
    EXPECT_EQ(g_boxTitle, QStringLiteral("Vandrel: Success"));

    // Absent keys count as deleted.
    DeleteOpenFromWebCredentials(nullptr, 1, 1);
    // The counter is not reset after the previous call, so 2 means that exactly one more box came.
    EXPECT_EQ(g_boxes, 2);
    EXPECT_EQ(g_boxTitle, QStringLiteral("Vandrel: Success"));
    // The handler outlives the test unless it is taken out, and later tests must not add to these
    // counters.
    vandrel::setMessageBoxHandler(nullptr);
}
