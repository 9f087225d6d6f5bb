// Checked engine calls: a negative result gives exactly one box with the
// call's own texts; silent results and freeing "no handle" show nothing.
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineHost.h"

#include "core/QVTDInfo.h"
#include "core/prgclass.h"

#include <gtest/gtest.h>

#include <functional>

using namespace enginetest;

namespace {

// Gives each test a loaded fake engine with a configuration handle and a job handle, and frees the
// job afterwards.
class CheckedCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake has to be in place before loadDLL() looks for an engine.
        program.installFake("good");
        ASSERT_EQ(loadDLL(nullptr, 0), 0);
        config = engineConfigHandle();
        ASSERT_GE(config, 0);
        // Calls the engine directly and not through the checked call, so the fixture itself can't
        // put up a box that a test would count.
        job = pfnZNTGetNewHandle(ENGINE_HANDLE_JOB);
        ASSERT_GE(job, 0);
    }
    void TearDown() override
    {
        // A test may have unloaded the engine, in which case there is no function left to call.
        if (pfnZNTFreeHandle)
            pfnZNTFreeHandle(job, 0);
    }

    ProgramFixture program;
    int config = -1;
    int job = -1;
};

} // namespace

TEST_F(CheckedCalls, EachFailureShowsItsPairOfTextsOnce)
{
    struct Case {
        // The engine function that is told to fail, which also names the row in a failure message.
        const char *entry;
        std::function<int()> call;
        std::u16string text, title;
    };
    const Case cases[] = {
        {"ZNTGetNewHandle", [] { return EngineGetNewHandle(ENGINE_HANDLE_JOB); },
         u"ZNTGetNewHandle() or GetNewHandle() failed.", u"Vandrel: ZNTGetNewHandle() Failed"},
        {"ZNTSetInteger", [this] { return EngineSetInteger(job, 5001, 6); }, u"ZNTSetInteger() failed.",
         u"Vandrel: ZNTSetInteger() Failed"},
        {"ZNTSetStringW", [this] { return EngineSetStringW(job, 8000, u"x"); }, u"ZNTSetStringW() failed.",
         u"Vandrel: ZNTSetStringW() Failed"},
        {"ZNTSetFlag", [this] { return EngineSetFlag(job, 2000, 0x2, 1); }, u"ZNTSetFlag() failed.",
         u"Vandrel: ZNTSetFlag() Failed"},
        {"ZNTGetFlag", [this] { return EngineGetFlag(job, 2000, 0x2); }, u"ZNTGetFlag() failed.",
         u"Vandrel: ZNTGetFlag() Failed"},
        {"ZNTFreeHandle", [this] { return EngineFreeHandle(job, 0); }, u"ZNTFreeHandle() failed.",
         u"Vandrel: ZNTFreeHandle() Failed"},
        {"ZNTRunJob", [this] { return EngineRunJob(nullptr, config, job, 0); },
         u"ZNTRunJob() failed.\n\nThe fake engine was told to fail.", u"Vandrel: ZNTRunJob() Failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Boxes add up from row to row, so each row starts from none to count exactly its own.
        boxes().clear();
        program.failFake(c.entry, -1, -5);
        // The engine's -5 comes back unchanged, except for a new handle, where a failure is -1.
        // The std::string makes this a comparison of text and not of two pointers.
        EXPECT_EQ(c.call(), c.entry == std::string("ZNTGetNewHandle") ? -1 : -5);
        // Ends the forced failure before the checks, so that it doesn't last into the next row or
        // the freeing of the job.
        program.failFake("", -1, 0);
        // Must hold before the first box is read below.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text, c.text);
        EXPECT_EQ(boxes()[0].title, c.title);
        EXPECT_EQ(boxes()[0].instruction, u"Function failure.");
        EXPECT_EQ(boxes()[0].style, 0x10010u);
        EXPECT_EQ(boxes()[0].footer, u"Please <a href=\"https://www.orvane.com/support/contact.php\">contact Orvane "
                                     u"LLC</a> if you believe that you've found a bug or need assistance.");
    }
}

TEST_F(CheckedCalls, SilentResultsAndNoHandleShowNothing)
{
    // Both results come back to the caller as they are. That they showed no box is proved by the
    // count at the end of the test, which allows just one, for the refused handle.
    for (int silent : {ENGINE_RUN_CANCELLED, ENGINE_RUN_NOTHING_TO_DO}) {
        program.failFake("ZNTRunJob", -1, silent);
        EXPECT_EQ(EngineRunJob(nullptr, config, job, 0), silent);
    }
    program.failFake("", -1, 0);
    // Emptied so that the log can show whether the two calls below reach the engine at all.
    program.clearFakeLog();
    EXPECT_EQ(EngineFreeHandle(-1, 0), 0);
    EXPECT_EQ(program.fakeLog(), "");
    // Only job handles are asked for.
    EXPECT_EQ(EngineGetNewHandle(ENGINE_HANDLE_CONFIGURATION), -1);
    EXPECT_EQ(program.fakeLog(), "");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, u"Vandrel: ZNTGetNewHandle() Failed");
}

TEST_F(CheckedCalls, ActiveMainWindowShowsTheFailureInItsOwnBox)
{
    // Static, so the lambda below can use it without capturing it. It also outlives the test,
    // which is why it is cleared first.
    static std::vector<std::u16string> shown;
    shown.clear();
    EngineHost::mainWindowIsActive = [] { return true; };
    EngineHost::mainWindowMessageBox = [](const char16_t *text, const char16_t *, int icon, const char16_t *instruction,
                                          QVTDInfo *) {
        EXPECT_EQ(icon, 1);
        EXPECT_EQ(instruction, nullptr);
        shown.emplace_back(text);
        return 1;
    };
    program.failFake("ZNTSetFlag", -1, -1);
    EngineSetFlag(job, 2000, 0x2, 1);
    // These hooks are shared by the whole program, so they are taken away before the checks: a
    // failed ASSERT would otherwise leave them to the next test.
    EngineHost::mainWindowIsActive = nullptr;
    EngineHost::mainWindowMessageBox = nullptr;
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], u"ZNTSetFlag() failed.");
}

TEST_F(CheckedCalls, UnboundEngineFailsWithABoxNotACrash)
{
    unloadDLL();
    // The handle is made up; with no engine bound, the call must fail before the number matters.
    EXPECT_EQ(EngineSetInteger(3, 5001, 6), -1);
    EXPECT_EQ(boxes().size(), 1u);
    SetJobCodePage(3, 65001); // unchecked: nothing happens
    EXPECT_EQ(boxes().size(), 1u);
    // The handle went with the engine that was unloaded, so the fixture must not hold on to it.
    job = -1;
}
