// The parts of the program object: run-time state, user-interface state,
// editor options and the object itself.
#include "test_env.h"

#include "core/AutoEndTags.h"
#include "core/Colors.h"
#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "foundation/QVRegistryExW.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Builds the program's state objects directly and checks their public fields, with no window
// involved. A volatileclass is handed to each interfaceclass, whose constructor merges the file
// filters with those in the registry, writes them back, and on a failed save queues a quit command
// in that volatileclass. Message boxes raised along the way go to captureBox, which records them
// in the shared g_box. A test that counts boxes therefore installs the handler and clears g_box
// before it constructs anything, and removes the handler at the end.
struct CapturedBox {
    QString content, title, instruction;
    unsigned style = 0;
    int calls = 0;
};
CapturedBox g_box;

// fromUtf16 copies each text, so g_box stays readable after the caller's buffers are gone. The
// function returns 1 at once, so a test never waits for a click.
int captureBox(void *, const char16_t *content, const char16_t *title, unsigned style, const char16_t *instruction,
               QVTDInfo *)
{
    g_box.content = QString::fromUtf16(content);
    g_box.title = QString::fromUtf16(title);
    g_box.instruction = QString::fromUtf16(instruction);
    g_box.style = style;
    ++g_box.calls;
    return 1;
}

// Turns the list into a QStringList, so that order, length and contents can be compared in a
// single expectation.
QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    list.toStringArray(out);
    return out;
}

} // namespace

TEST(AutoEndTags, ListAndLookup)
{
    PointerArrayManagerT<etcclass> list;
    FillAutoEndTagList(list);
    // An assertion, not an expectation, because at(110) below needs all 111 entries to exist.
    ASSERT_EQ(list.extent(), 111u);
    EXPECT_EQ(list.at(0)->name.toQString(), QStringLiteral("a"));
    EXPECT_EQ(list.at(110)->name.toQString(), QStringLiteral("xmp"));
    // The lookup ignores letter case: three spellings lead to the one entry, whose name is stored
    // in lower case.
    for (const char16_t *name : {u"ABBR", u"Abbr", u"abbr"}) {
        etcclass *found = FindAutoEndTag(&list, name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name.toQString(), QStringLiteral("abbr"));
    }
    // br and img are void elements in HTML. They take no end tag, so the list must not hold them.
    EXPECT_EQ(FindAutoEndTag(&list, u"br"), nullptr);
    EXPECT_EQ(FindAutoEndTag(&list, u"img"), nullptr);
    // A null name and a null list both count as not found, so callers may pass either without
    // checking first.
    EXPECT_EQ(FindAutoEndTag(&list, nullptr), nullptr);
    EXPECT_EQ(FindAutoEndTag(nullptr, u"a"), nullptr);
    FillAutoEndTagList(list); // filling again empties first
    EXPECT_EQ(list.extent(), 111u);
}

TEST(RunTimeState, NotValidatedTexts)
{
    EXPECT_EQ(QString::fromUtf16(notValidatedText(1)),
              QStringLiteral("You must first validate the document (F6 or click here) to see the messages."));
    EXPECT_EQ(QString::fromUtf16(notValidatedText(2)),
              QStringLiteral("You must first validate the document (F6 or click here) to extract the links."));
    EXPECT_EQ(QString::fromUtf16(notValidatedText(3)),
              QStringLiteral("You must first validate the document (F6 or click here) to see the structure."));
    // Only 1 to 3 select a text. The numbers just outside, 0 and 4, give an empty string instead
    // of reading past the choices.
    EXPECT_EQ(QString::fromUtf16(notValidatedText(0)), QString());
    EXPECT_EQ(QString::fromUtf16(notValidatedText(4)), QString());
}

TEST(RunTimeState, DefaultsAndInserters)
{
    volatileclass vol;
    EXPECT_EQ(vol.flags, 0x10u);
    EXPECT_EQ(vol.configHandle, -1);
    EXPECT_EQ(vol.fullScreenActive, -1);
    EXPECT_EQ(vol.commandQueue.maxCount, -1);
    ASSERT_NE(vol.inserters, nullptr);
    // Stops the test here if the count is off, since the loop below indexes five entries.
    ASSERT_EQ(vol.inserters->extent(), 5u);
    struct Row {
        int bit;
        const char *registry;
        int top, left;
    };
    // Rows stand in list order, which is not the order of the bits: 0x1000 comes last, after
    // 0x4000. Each window is offset from the one before by 50 down and 10 right, so row 3 sits at
    // top 100 + 3 * 50 = 250 and left 10 + 3 * 10 = 40.
    const Row rows[] = {{0x1, "TagInserter", 100, 10},
                        {0x2, "CSSInserter", 150, 20},
                        {0x2000, "UserInserter", 200, 30},
                        {0x4000, "JavaScriptInserter", 250, 40},
                        {0x1000, "PHPInserter", 300, 50}};
    for (uint32_t i = 0; i < 5; ++i) {
        const inserterclass *inserter = vol.inserters->at(i);
        EXPECT_EQ(inserter->typeBit, rows[i].bit);
        EXPECT_EQ(inserter->registryName.toQString(), QString::fromLatin1(rows[i].registry));
        EXPECT_EQ(inserter->top, rows[i].top);
        EXPECT_EQ(inserter->left, rows[i].left);
        EXPECT_EQ(inserter->width, 300);
        EXPECT_TRUE(inserter->configPath.isEmpty());
    }
    EXPECT_GE(vol.osVersion.major, 1);
}

TEST(RunTimeState, RequestQuitLeavesOnlyQuitInTheQueue)
{
    volatileclass vol;
    // Two commands are left waiting, so the test can tell emptying the queue from merely appending
    // to it.
    vol.commandQueue.addStringEx2(u"-o a.html", StringArrayStoreW::WideText, nullptr, 0x60);
    vol.commandQueue.addStringEx2(u"-b2", StringArrayStoreW::WideText, nullptr, 0x60);
    vol.requestQuit();
    EXPECT_EQ(texts(vol.commandQueue), QStringList{QStringLiteral("-Quit")});
    // The quit request also raises this flag. The filter tests below read it as the sign that a
    // quit was asked for.
    EXPECT_TRUE(vol.flags & RunFlag::EngineNotLoaded);
}

TEST(RunTimeState, TemporaryFolder)
{
    // TMPDIR must be set when this test runs, because a std::string cannot be built from a null
    // pointer.
    const std::string tmp = std::getenv("TMPDIR");
    std::filesystem::create_directories(tmp);
    vandrel::setMessageBoxHandler(&captureBox);
    g_box = {};
    // The slash is added to show that the constructor strips it: "/x/" has to come out as "/x".
    setenv("TMPDIR", (tmp + "/").c_str(), 1);
    {
        volatileclass vol;
        EXPECT_EQ(vol.tempFolder.toQString(), QString::fromStdString(tmp));
        EXPECT_EQ(g_box.calls, 0);
    }
    // This subfolder is never created, so the constructor has to warn, yet it still keeps the
    // path, again without its slash.
    setenv("TMPDIR", (tmp + "/missing/").c_str(), 1);
    {
        volatileclass vol;
        EXPECT_EQ(vol.tempFolder.toQString(), QString::fromStdString(tmp + "/missing"));
        // g_box was not cleared between the blocks, so one call in total means the existing folder
        // raised none and the missing one a single box.
        EXPECT_EQ(g_box.calls, 1);
        EXPECT_EQ(g_box.instruction,
                  QStringLiteral("The temporary folder \"") + QString::fromStdString(tmp + "/missing") +
                      QStringLiteral("\" does not exist."));
        EXPECT_EQ(g_box.content, QStringLiteral("This may cause miscellaneous problems and should be fixed."));
        EXPECT_EQ(g_box.title, QStringLiteral("Vandrel: Temporary Folder Does Not Exist"));
        // Only the low byte is compared, which leaves higher style bits free. 0x10 means a lone OK
        // button with the error icon.
        EXPECT_EQ(g_box.style & 0xFFu, 0x10u);
    }
    // The handler outlives the test, so without this later boxes would still land in g_box.
    vandrel::setMessageBoxHandler(nullptr);
}

TEST(InterfaceState, MainBoundsByScreen)
{
    struct Case {
        int sw, sh, ww, wh;
        int left, top, width, height;
    };
    // On the larger screens the window fills the work area less 20 on each side: 1024 - 40 = 984
    // and 738 - 40 = 698. At 800x600 the incoming values stay. The 800x800 row shows that the axes
    // are decided separately: left and width stay at 10 and 780, while top and height become 20
    // and 800 - 40 = 760.
    for (const Case &c : std::vector<Case>{{1024, 768, 1024, 738, 20, 20, 984, 698},
                                           {800, 600, 800, 570, 10, 10, 780, 580},
                                           {800, 800, 800, 800, 10, 20, 780, 760},
                                           {1920, 1080, 1920, 1040, 20, 20, 1880, 1000}}) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
        // These are both input and output, so each case starts again from the same defaults.
        int left = 10, top = 10, width = 780, height = 580;
        mainBoundsForScreen(c.sw, c.sh, c.ww, c.wh, left, top, width, height);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(InterfaceState, FiltersOnTheFirstRun)
{
    QVRegistryExW registry(true);
    // Declared before iface because the interfaceclass constructor is given its address and may
    // queue a quit in it.
    volatileclass vol;
    interfaceclass iface(&registry, &vol);
    const QStringList filters = texts(iface.fileFilters);
    ASSERT_EQ(filters.size(), 16);
    EXPECT_EQ(filters.front(), QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(filters.back(), QStringLiteral("XML Files (*.xml,*.xsd)"));
    EXPECT_EQ(iface.defaultFilterIndex, 14);
    // The dialog string alternates caption and pattern, split by '|'. The pattern is the part of
    // the caption inside the parentheses.
    EXPECT_TRUE(iface.fileFilter.toQString().startsWith(QStringLiteral("All Files (*.*)|*.*|C/C++ Files")));
    EXPECT_TRUE(iface.fileFilter.toQString().endsWith(QStringLiteral("|XML Files (*.xml,*.xsd)|*.xml,*.xsd")));
    EXPECT_FALSE(vol.flags & RunFlag::EngineNotLoaded);
    // The list went back to the store.
    StringArrayStoreW reread(20);
    // The arguments after the key must match those used when saving, or the list would not be read
    // back the same way.
    ASSERT_TRUE(reread.loadFromRegistry(&registry, HKEY_CURRENT_USER, kFileFiltersKey, -2, 0));
    EXPECT_EQ(texts(reread), filters);
}

TEST(InterfaceState, StoredFiltersAreMerged)
{
    {
        QVRegistryExW registry(false);
        StringArrayStoreW stored(20);
        // The three entries cover a caption without a pattern, one whose patterns differ from the
        // usual, and one whose parenthesis is never closed.
        stored.addStringEx2(u"Notes", StringArrayStoreW::WideText, nullptr, 0x20);
        stored.addStringEx2(u"Web Files (*.htm;*.foo)", StringArrayStoreW::WideText, nullptr, 0x20);
        stored.addStringEx2(u"Broken (*.x", StringArrayStoreW::WideText, nullptr, 0x20);
        ASSERT_TRUE(stored.saveToRegistry(&registry, HKEY_CURRENT_USER, kFileFiltersKey, -2, 0));
    }
    QVRegistryExW registry(true);
    volatileclass vol;
    interfaceclass iface(&registry, &vol);
    const QStringList filters = texts(iface.fileFilters);
    EXPECT_TRUE(filters.contains(QStringLiteral("Notes")));
    EXPECT_TRUE(filters.contains(QStringLiteral("Web Files (*.htm;*.foo)")));
    // Merging goes by caption: the stored entry takes the place of a built-in one instead of
    // standing beside it.
    EXPECT_EQ(filters.filter(QStringLiteral("Web Files")).size(), 1);
    EXPECT_LE(filters.size(), 20);
    const QString offered = iface.fileFilter.toQString();
    // A caption without a complete pattern is not offered in the dialog, although "Notes" itself
    // stays in the list.
    EXPECT_FALSE(offered.contains(QStringLiteral("Notes")));
    EXPECT_FALSE(offered.contains(QStringLiteral("Broken")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Web Files (*.htm;*.foo)|*.htm;*.foo")));
}

TEST(InterfaceState, FailedFilterSaveRequestsQuit)
{
    // A store that is not a database cannot be written: the program quits
    // at its first idle pass instead of running without its settings.
    const char *dir = std::getenv("VANDREL_REGISTRY_DIR");
    ASSERT_NE(dir, nullptr);
    std::filesystem::create_directories(dir);
    // 4096 bytes of 'x' lack the SQLite file header, so the database cannot be used. They must be
    // in place before the registry object is created.
    vandrel::test::writeBytes(std::filesystem::path(dir) / "registry.sqlite", std::string(4096, 'x'));
    QVRegistryExW registry(true);
    volatileclass vol;
    interfaceclass iface(&registry, &vol);
    EXPECT_TRUE(vol.flags & RunFlag::EngineNotLoaded);
    EXPECT_EQ(texts(vol.commandQueue), QStringList{QStringLiteral("-Quit")});
    EXPECT_EQ(texts(iface.fileFilters).size(), 16); // the built-ins are still offered
}

TEST(EditorOptions, AssignmentCopiesTheFontNotShares)
{
    prgconfigclass original;
    original.EditorFont.setFamily(QStringLiteral("Courier New"));
    original.EditorFont.setPointSize(10);
    prgconfigclass copy;
    copy = original;
    copy.EditorFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    copy.SaveFileFormat = 7; // kept as it is
    EXPECT_EQ(original.EditorFont.family(), QStringLiteral("Courier New"));
    // Copying back shows that the assignment really transfers values. The change to copy
    // afterwards must then leave original alone.
    original = copy;
    EXPECT_EQ(original.EditorFont.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(original.SaveFileFormat, 7);
    copy.EditorFont.setFamily(QStringLiteral("Other"));
    EXPECT_EQ(original.EditorFont.family(), QStringLiteral("DejaVu Sans Mono"));

    QFont font;
    // The same font is reused for all 16 combinations, so setting must also clear: going from 7 to
    // 8 drops three styles and adds one.
    for (int bits = 0; bits < 16; ++bits) {
        setFontStyleBits(font, bits);
        EXPECT_EQ(fontStyleBits(font), bits);
    }
}

TEST(EditorOptions, ColoursAreBgr)
{
    EXPECT_EQ(vandrel::colorFromBgr(0x800000), QColor(0, 0, 0x80));
    EXPECT_EQ(vandrel::colorFromBgr(0xcefffc), QColor(0xfc, 0xff, 0xce));
    // Red sits in the lowest byte and blue in the highest, so 0x12, 0x34, 0x56 becomes 0x563412.
    EXPECT_EQ(vandrel::bgrFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

TEST(ProgramObject, BuildsPartsAndSetsTheGlobal)
{
    // Must outlive the program object, whose destruction sets it back to null.
    prgclass *global = nullptr;
    auto program = std::make_unique<prgclass>(global);
    EXPECT_EQ(global, program.get());
    EXPECT_NE(program->iface, nullptr);
    EXPECT_NE(program->vol, nullptr);
    EXPECT_NE(program->config, nullptr);
    EXPECT_NE(program->tools, nullptr);
    EXPECT_EQ(program->updateCheck, nullptr); // no web layer here
    ASSERT_NE(program->globalConfig.registry, nullptr);
    EXPECT_FALSE(program->globalConfig.programFolder.toQString().endsWith(QLatin1Char('/')));
    // The command lock is recursive: a nested try on the same thread succeeds.
    ASSERT_TRUE(program->commandLock->try_lock());
    EXPECT_TRUE(program->commandLock->try_lock());
    // A recursive mutex is released only after as many unlocks as successful locks, here two.
    program->commandLock->unlock();
    program->commandLock->unlock();
    program.reset();
    EXPECT_EQ(global, nullptr);
    EXPECT_EQ(QString::fromUtf16(getPlatformName()), QStringLiteral("Linux"));
}
