// Loading the engine: every way it can fail shows its own box and asks the
// program to quit; a good engine is bound, told who we are and given the
// spelling callbacks.
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"

#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "foundation/Exception.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>

using namespace enginetest;

namespace {

// Compared whole, so one changed word fails three tests: no file, a file others may write, and a
// missing file after an early opening.
const std::u16string kMissingFileText =
    u"Is \"zntvalidatorliteV150.so\" or \"zntvalidator.so\" on your system?\n\nReinstalling this software may correct "
    u"the problem.";

const std::u16string kMissingNameText =
    u"Cannot bind the validator library's entry points. This is usually caused by an older version of "
    u"\"zntvalidatorliteV150.so\" or \"zntvalidator.so\" on your system.\n\nPlease try reinstalling and/or upgrading "
    u"to the latest version so that the library is updated.";

// 15.0549 is one step below 150550, the version the "edge" fake has and the loader still accepts,
// so the two tests pin the limit from both sides.
const std::u16string kTooOldText =
    u"The validator library version (15.0549) is too old for this version of the integrated editor (15.0600). "
    u"Reinstalling this software may correct the problem.";

// Both halves must hold: the flag that marks the engine as not loaded, and the queued "-Quit"
// command. The search result is compared with 0 because a plain truth test would read a hit at 0
// as false.
bool quitRequested()
{
    return (prgptr->vol->flags & RunFlag::EngineNotLoaded) && prgptr->vol->commandQueue.findString(u"-Quit", 1 | 4) == 0;
}

} // namespace

// The loader's return value tells the failures apart: -1 for no usable file, -2 for an entry point
// that is not there, -3 for a version below the limit. The fake library variant picks which of
// them happens.
TEST(EngineLoader, EachFailureShowsItsBoxAndRequestsQuit)
{
    struct Case {
        const char *variant; // nullptr: no file at all
        int expected;
        std::u16string text, title, instruction, expanded;
    };
    const Case cases[] = {
        {nullptr, -1, kMissingFileText, u"Vandrel: Can't Load Required Library", u"Can't load a required library.",
         u""},
        {"missing", -2, kMissingNameText, u"Vandrel: Library Binding Error", u"Can't bind the validator library.",
         u"Entry points not found: ZNTSpellCheck3W"},
        {"old", -3, kTooOldText, u"Vandrel: Library Version Is Too Old", u"Validator library is too old.", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant ? c.variant : "no file");
        // Built inside the loop, so a fake installed for one case is not there for the next. The
        // check for exactly one box would also fail if a box from the pass before were still
        // listed.
        ProgramFixture program;
        if (c.variant)
            program.installFake(c.variant);
        EXPECT_EQ(loadDLL(nullptr, 0), c.expected);
        // Stops the test here when no box came, since the lines below index the first one.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, c.text);
        EXPECT_EQ(boxes()[0].title, c.title);
        EXPECT_EQ(boxes()[0].instruction, c.instruction);
        EXPECT_EQ(boxes()[0].expanded, c.expanded);
        EXPECT_EQ(boxes()[0].style, 0x10010u);
        EXPECT_TRUE(quitRequested());
    }
}

TEST(EngineLoader, VersionLimitIs150550AndGoodEngineIsTold)
{
    ProgramFixture program;
    program.installFake("edge");
    ASSERT_EQ(loadDLL(nullptr, 0), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(prgptr->vol->engineVersion, 150550);
    EXPECT_FALSE(prgptr->vol->flags & RunFlag::EngineNotLoaded);
    // The log is compared as a whole, so an added, dropped or reordered call fails. The callbacks
    // are logged as "set", which spares the test from matching addresses.
    EXPECT_EQ(program.fakeLog(), "SetString3W 17006 15.0600\n"
                                 "SetString3W 17007 Lite\n"
                                 "SetFlag2 26000 4 1\n"
                                 "SetPointer 30002 set\n"
                                 "SetPointer 30003 set\n");
}

TEST(EngineLoader, SecondNameIsUsedWhenFirstIsAbsent)
{
    ProgramFixture program;
    // Without the second argument the fake goes in under the first name,
    // "zntvalidatorliteV150.so". Here that name stays absent, so success can come from the
    // fallback alone.
    program.installFake("good", "zntvalidator.so");
    ASSERT_EQ(loadDLL(nullptr, 0), 0);
    // A return of 0 is not enough: the entry points must have been bound from the second file as
    // well.
    EXPECT_NE(pfnZNTWriteToRegistry, nullptr);
    EXPECT_EQ(prgptr->vol->engineVersion, 150600);
}

TEST(EngineLoader, FileOthersCanWriteIsNotLoaded)
{
    ProgramFixture program;
    program.installFake("good");
    ::chmod((program.folder() / "zntvalidatorliteV150.so").c_str(), 0666);
    // The library is the same "good" fake that loads elsewhere; mode 0666 is the one difference.
    // The loader treats it as if it were absent, with the same -1 and the same text.
    EXPECT_EQ(loadDLL(nullptr, 0), -1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kMissingFileText);
}

TEST(EngineLoader, ConfigurationHandleIsMadeOnceAndRemadeOnRequest)
{
    ProgramFixture program;
    program.installFake("good");
    // Not loaded yet: the configuration loads the engine first.
    const int first = loadDLLConfig();
    ASSERT_GE(first, 0);
    // The handle is returned, stored in vol and given by engineConfigHandle(); the three must
    // agree, since callers use any of these ways to reach it.
    EXPECT_EQ(prgptr->vol->configHandle, first);
    EXPECT_EQ(engineConfigHandle(), first);
    const std::string log = program.fakeLog();
    // Searched for inside the log, not compared with all of it, because the calls made while
    // loading the engine stand before this part.
    EXPECT_NE(log.find("GetNewHandle 1\nSetStringW 7091 ZNTEditor\nReadFromRegistry " + std::to_string(first) +
                       "\nHTMLConfiguration " + std::to_string(first) + " 1\n"),
              std::string::npos)
        << log;

    program.clearFakeLog();
    const int second = loadDLLConfig();
    EXPECT_NE(second, first);
    // A search from position 0 that must return 0 means "starts with". The old handle is freed
    // before the new one is asked for, so the two do not exist side by side.
    EXPECT_EQ(program.fakeLog().rfind("FreeHandle " + std::to_string(first) + "\nGetNewHandle 1\n", 0), 0u);
    // Still one handle after two calls; a second call that forgot to free the first would give 2.
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), 1);
    EXPECT_TRUE(boxes().empty());
}

TEST(EngineLoader, FailedConfigurationNamesItsFileOnceAndKeepsTheHandle)
{
    ProgramFixture program;
    program.installFake("good");
    ASSERT_EQ(loadDLL(nullptr, 0), 0);
    // The fake exports this switch to make its configuration call fail. It must be set before
    // loadDLLConfig(), and the cast has to match the exported signature, as nothing checks it.
    auto setResult = reinterpret_cast<void (*)(int)>(program.fakeSymbol("FakeEngineSetConfigurationResult"));
    setResult(-1);
    const int handle = loadDLLConfig();
    // A configuration file that fails to open costs a box but not the handle: the engine can still
    // be used with it.
    EXPECT_GE(handle, 0);
    EXPECT_EQ(prgptr->vol->configHandle, handle);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, u"Vandrel: Error Opening Configuration File");
    // Tests the beginning of the text; what follows the blank line is left open.
    EXPECT_EQ(boxes()[0].text.rfind(u"There was an error opening the configuration file \"fake-configuration.cfg\". "
                                    u"The configuration could not be loaded.\n\n",
                                    0),
              0u);
}

TEST(EngineLoader, ConfigurationWithoutEngineThrows)
{
    ProgramFixture program;
    try {
        // No fake was installed, so the attempt to load the engine first fails, and that failure
        // comes out as an exception instead of a return value.
        loadDLLConfig();
        FAIL() << "no exception";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), u"volatileclass::loadDLLConfig(): validator library missing or bad");
    }
    EXPECT_EQ(engineConfigHandle(), -1);
}

TEST(EngineLoader, RealEngineLoadsFromTheProgramFolder)
{
    ProgramFixture program;
    prgptr->globalConfig.programFolder = StrStoreW(vandrel::test::programDir().string().c_str());
    ASSERT_EQ(loadDLL(nullptr, 0), 0) << (boxes().empty() ? std::string() : QString::fromStdU16String(boxes()[0].text).toStdString());
    EXPECT_GE(prgptr->vol->engineVersion, 150550);
    // loadDLLConfig() is not called here: asking for the handle after loadDLL() is enough to get
    // one.
    EXPECT_GE(engineConfigHandle(), 0);
}

// The library opened ahead, while the window is built, loads as one opened
// at once: the same boxes and calls, and unloading it (or a start that never
// loads the engine) leaves nothing of it in the process.
TEST(EngineLoader, AnEngineOpenedAheadLoadsAsOneOpenedAtOnce)
{
    // RTLD_NOLOAD gives a handle just when the file is already in the process, and loads nothing.
    // It still adds a reference, so the handle is closed again; otherwise the probe itself would
    // keep the library resident.
    auto resident = [](const std::filesystem::path &file) {
        void *module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (module)
            ::dlclose(module);
        return module != nullptr;
    };
    {
        // The first fake a process loads stays in it for good (the loader
        // pins the first owner of its unique symbols); later copies go.
        ProgramFixture first;
        first.installFake("good");
        ASSERT_EQ(loadDLL(nullptr, 0), 0);
        unloadDLL();
    }
    {
        ProgramFixture program;
        program.installFake("edge");
        const std::filesystem::path file = program.folder() / "zntvalidatorliteV150.so";
        ASSERT_EQ(loadDLL(nullptr, 0), 0);
        unloadDLL();
        // Stops here if a plain load already leaves the file behind, because the same check after
        // the early opening would then prove nothing.
        ASSERT_FALSE(resident(file)) << "a load at once, for comparison";

        // The plain load above wrote the same five lines, so the log is emptied before the
        // comparison.
        program.clearFakeLog();
        preloadEngineLibrary();
        ASSERT_EQ(loadDLL(nullptr, 0), 0);
        EXPECT_TRUE(boxes().empty());
        EXPECT_EQ(prgptr->vol->engineVersion, 150550);
        EXPECT_EQ(program.fakeLog(), "SetString3W 17006 15.0600\n"
                                     "SetString3W 17007 Lite\n"
                                     "SetFlag2 26000 4 1\n"
                                     "SetPointer 30002 set\n"
                                     "SetPointer 30003 set\n");
        unloadDLL();
        EXPECT_FALSE(resident(file));

        preloadEngineLibrary();
        // Stands in for loadDLL() and unloadDLL(): it ends the early opening and lets go of the
        // library when nobody took it over.
        finishEnginePreload();
        EXPECT_FALSE(resident(file)) << "a start that never loads the engine";
    }
    ProgramFixture missing;
    preloadEngineLibrary();
    // The early opening of a missing file stays silent. The failure is reported by loadDLL(), so
    // one box is expected, not two.
    EXPECT_EQ(loadDLL(nullptr, 0), -1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, kMissingFileText);
    EXPECT_TRUE(quitRequested());
}
