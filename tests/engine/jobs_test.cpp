// Validation and tool jobs against the fake engine: what is sent, in which
// order, what comes back, and that every handle is freed on every path.
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineHost.h"
#include "engine/EngineJobs.h"

#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Starts each test with a loaded fake, an open configuration and an empty log, and keeps the
// handle count from that moment so leaks show as a difference.
class Jobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.installFake("good");
        ASSERT_EQ(loadDLL(nullptr, 0), 0);
        ASSERT_GE(engineConfigHandle(), 0);
        // Taken after the configuration exists, so that handle is part of the baseline and is not
        // mistaken for a leak.
        startHandles = pfnZNTGetNumberOfHandles();
        // Drops the calls made while loading, so a test's log begins with its own job.
        program.clearFakeLog();
    }
    // Every job leaves behind at most the document's result.
    int handlesNow() const { return pfnZNTGetNumberOfHandles() - (document.resultHandle >= 0 ? 1 : 0); }

    // Declared before the document on purpose: members are destroyed in reverse order, so the
    // document frees its result while the engine is still loaded.
    ProgramFixture program;
    MemoryDocument document;
    int startHandles = 0;
};

} // namespace

// Compares the whole log, so an added, missing or reordered engine call fails the test, not just a
// wrong value.
TEST_F(Jobs, ValidationSendsTheDocumentAndReadsTheMessagesBack)
{
    document.lines = {u"<p>", u"\tERR here", u"", u"ok WARN"};
    document.path = u"/home/u/page.html";
    prgptr->config->SaveFileFormat = 2; // LF
    ASSERT_EQ(ValidateDocument(&document, -1, ValidateFlag::MainWindowCommand), 0);
    const int job = 2; // the fake numbers handles from 1; 1 is the configuration
    // Id 5003 must precede the 8002 lines, because the fake drops its stored lines on it. No 5004
    // appears, as mode -1 leaves the mode unsent. The job is freed right after the run, while its
    // result stays with the document.
    EXPECT_EQ(program.fakeLog(), "GetNewHandle 2\n"
                                 "SetInteger 5008 65001\n"
                                 "SetFlag 2000 8388608 1\n"
                                 "SetInteger 5001 6\n"
                                 "SetFlag 2002 32 1\n"
                                 "SetFlag 2000 16384 1\n"
                                 "SetFlag 2000 32768 1\n"
                                 "SetInteger 5003 0\n"
                                 "SetInteger 5011 2\n"
                                 "SetStringW 8002 <p>\n"
                                 "SetStringW 8002 \tERR here\n"
                                 "SetStringW 8002 \n"
                                 "SetStringW 8002 ok WARN\n"
                                 "SetFlag 2000 8192 1\n"
                                 "SetStringW 8000 /home/u/page.html\n"
                                 "RunJob 1 " + std::to_string(job) + "\n"
                                 "FreeHandle " + std::to_string(job) + "\n");
    ASSERT_GE(document.resultHandle, 0);
    const EngineResultCounts counts = readResultCounts(document.resultHandle);
    EXPECT_EQ(counts.errors, 1);
    EXPECT_EQ(counts.warnings, 1);
    EXPECT_EQ(counts.messages, 2);
    const std::vector<EngineMessage> messages = readEngineMessages(document.resultHandle);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].type, 1);
    EXPECT_EQ(messages[0].line, 2);
    EXPECT_EQ(messages[0].character, 2);
    EXPECT_EQ(messages[0].length, 3);
    EXPECT_EQ(messages[0].text.view(), u"Fake error");
    EXPECT_EQ(messages[0].typeName.view(), u"Error");
    EXPECT_EQ(messages[1].type, 2);
    EXPECT_EQ(messages[1].line, 4);
    EXPECT_EQ(messages[1].typeName.view(), u"Warning");
    EXPECT_EQ(prgptr->tools->LastValidateToolFile.view(), u"/home/u/page.html");
    // The configuration remains, the job is gone, and the one result is accounted for by
    // handlesNow().
    EXPECT_EQ(handlesNow(), startHandles);
    ASSERT_FALSE(statusTexts().empty());
    EXPECT_EQ(statusTexts()[0].text, u"Validating /home/u/page.html...");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Jobs, JobTypeAndModeFollowTheDocument)
{
    struct Case {
        int fileType, mode;
        std::string expected;
    };
    // The fragments run on into "SetFlag" to show what follows the type: nothing comes between for
    // mode -1, while mode 0 adds the 5004 call.
    const Case cases[] = {
        {1, -1, "SetInteger 5001 6\nSetFlag"},
        {kFileTypeCss, -1, "SetInteger 5001 10\nSetFlag"},
        {kFileTypeJavaScript, -1, "SetInteger 5001 14\nSetFlag"},
        {1, 0, "SetInteger 5001 6\nSetInteger 5004 0\nSetFlag"},
    };
    for (const Case &c : cases) {
        // Without this, a search could find a fragment left by an earlier case.
        program.clearFakeLog();
        document.type = c.fileType;
        document.lines = {u"x"};
        ASSERT_EQ(ValidateDocument(&document, c.mode, ValidateFlag::Quiet), 0);
        EXPECT_NE(program.fakeLog().find(c.expected), std::string::npos) << program.fakeLog();
        EXPECT_EQ(handlesNow(), startHandles);
    }
    // A second validation freed the first result.
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles + 1);
}

// A code page of 1252 sends the flag 8388608 as 0, where 65001 in the first test sends it as 1.
// The charset and the header lines follow in their given order, ahead of the text.
TEST_F(Jobs, UnsavedDocumentIsNotAvailableAndWebOriginIsSent)
{
    document.lines = {u"a"};
    document.page = 1252;
    document.origin = std::make_unique<EngineWebOrigin>();
    document.origin->charset = StrStoreW(u"utf-8");
    document.origin->headerLines = {StrStoreW(u"HTTP/1.1 200 OK"), StrStoreW(u"Server: x")};
    ASSERT_EQ(ValidateDocument(&document, -1, ValidateFlag::Quiet), 0);
    const std::string log = program.fakeLog();
    EXPECT_NE(log.find("SetInteger 5008 1252\nSetFlag 2000 8388608 0\nSetStringW 8006 utf-8\n"
                       "SetStringW 8009 HTTP/1.1 200 OK\nSetStringW 8009 Server: x\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("SetStringW 8000 Not Available\n"), std::string::npos);
    // "Not Available" goes to the engine as the name but must not be remembered as a file to
    // validate again.
    EXPECT_TRUE(prgptr->tools->LastValidateToolFile.isEmpty());
}

TEST_F(Jobs, FailuresFreeTheJobAndReturnTheirCodes)
{
    struct Case {
        const char *entry;
        int id, expected;
        std::u16string title;
    };
    // One row per step that can fail, from creating the job to running it. The code tells the
    // caller which stage failed and the title names the engine call.
    const Case cases[] = {
        {"ZNTGetNewHandle", 2, -1, u"Vandrel: ZNTGetNewHandle() Failed"},
        {"ZNTSetInteger", 5001, -2, u"Vandrel: ZNTSetInteger() Failed"},
        {"ZNTSetInteger", 5004, -2, u"Vandrel: ZNTSetInteger() Failed"},
        {"ZNTSetFlag", 2002, -6, u"Vandrel: ZNTSetFlag() Failed"},
        {"ZNTSetStringW", 8000, -6, u"Vandrel: ZNTSetStringW() Failed"},
        {"ZNTRunJob", -1, -3, u"Vandrel: ZNTRunJob() Failed"},
    };
    document.lines = {u"x"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.id));
        boxes().clear();
        statusTexts().clear();
        program.failFake(c.entry, c.id, -1);
        // Mode 0 is needed for the row with 5004: with -1 that id is not sent and the armed
        // failure would not fire.
        EXPECT_EQ(ValidateDocument(&document, 0, ValidateFlag::MainWindowCommand), c.expected);
        // Disarmed before the checks, so a failed assertion does not leave the engine refusing
        // calls.
        program.failFake("", -1, 0);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].title, c.title);
        EXPECT_EQ(document.resultHandle, -1);
        // No result was handed over, so the count must be exactly the baseline; one more would
        // mean the job was left open.
        EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles);
        // A failed run also ends with a status text; for the earlier stages this test checks the
        // box alone.
        if (c.expected == -3) {
            EXPECT_EQ(statusTexts().back().text, u"Validation failed.");
        }
    }
    EXPECT_EQ(ValidateDocument(nullptr, -1, 0), -7);
}

TEST_F(Jobs, FileModeValidatesTheNamedFileAndFreesItsResult)
{
    prgptr->vol->validateFilePath = StrStoreW(u"/data/dropped.html");
    // The file comes from vol->validateFilePath. The document is passed as well, yet its text and
    // properties must stay out of the job.
    ASSERT_EQ(ValidateDocument(&document, 0, ValidateFlag::FileMode | ValidateFlag::Quiet), 0);
    const std::string log = program.fakeLog();
    EXPECT_NE(log.find("SetStringW 8000 /data/dropped.html\nSetFlag 2000 16 1\nSetFlag 2000 2048 1\n"
                       "SetFlag 2000 2 1\nRunJob"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("5008"), std::string::npos); // no document properties
    // In file mode the result is not given to the document, so it has to be freed before
    // returning. The count on the next line therefore allows no extra handle.
    EXPECT_EQ(document.resultHandle, -1);
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles);
    EXPECT_EQ(prgptr->tools->LastValidateToolFile.view(), u"/data/dropped.html");
}

TEST_F(Jobs, RevalidateNeedsAPreviousDocument)
{
    // With no remembered file the call explains itself in a box and returns 1 instead of starting
    // a job.
    EXPECT_EQ(RevalidateLastDocument(), 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, u"There is no previous document to validate. Please validate a document first.");
    EXPECT_EQ(boxes()[0].title, u"Vandrel: No Previous Document");
    EXPECT_EQ(boxes()[0].instruction, u"Validate a document first.");

    // Setting the path by hand stands for an earlier validation. The second call then sends that
    // path with mode 0 and frees its own result.
    prgptr->tools->LastValidateToolFile = StrStoreW(u"/data/last.html");
    EXPECT_EQ(RevalidateLastDocument(), 0);
    EXPECT_NE(program.fakeLog().find("SetInteger 5004 0\n"), std::string::npos);
    EXPECT_NE(program.fakeLog().find("SetStringW 8000 /data/last.html\n"), std::string::npos);
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles);
}

TEST_F(Jobs, ToolOutputBecomesTheDocumentsText)
{
    document.lines = {u"<p>a</p>", u"<b>"};
    document.path = u"/home/u/t.html";
    ASSERT_EQ(RunToolOnDocument(&document, nullptr, ENGINE_JOB_UPPERCASE_TAGS, ToolFlag::ApplyOutput), 0);
    // The fake raises whole lines, text included, so "a" becomes "A" as well; what is tested is
    // that its output replaces the document's lines.
    EXPECT_EQ(document.lines, (std::vector<std::u16string>{u"<P>A</P>", u"<B>"}));
    EXPECT_EQ(document.appliedTools, (std::vector<std::u16string>{u"Tool2"}));
    EXPECT_TRUE(document.undoCleared);
    // Zero shows that each begun compound edit was also ended.
    EXPECT_EQ(document.compoundDepth, 0);
    EXPECT_EQ(statusTexts().back().text, u"Tool2 processing completed successfully.");
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles);

    // Nothing left to change: the document stays as it is.
    document.appliedTools.clear();
    // The lines are already upper case, so the fake counts 0 changes and sets its flag. The
    // program must then skip applying the output and still free the result.
    ASSERT_EQ(RunToolOnDocument(&document, nullptr, ENGINE_JOB_UPPERCASE_TAGS, ToolFlag::ApplyOutput), 0);
    EXPECT_TRUE(document.appliedTools.empty());
    EXPECT_EQ(statusTexts().back().text, u"Tool2 did not change anything.");
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles);
}

TEST_F(Jobs, QuoteCountIsSingularOnlyForOne)
{
    // The number comes from the fake's count of changed lines: one lower-case line gives 1, three
    // give 3.
    for (const auto &[lines, expected] :
         {std::pair{std::vector<std::u16string>{u"a"}, u"1 attribute value quoted or changed."},
          std::pair{std::vector<std::u16string>{u"a", u"b", u"c"}, u"3 attribute values quoted or changed."}}) {
        document.lines = lines;
        ASSERT_EQ(RunToolOnDocument(&document, nullptr, ENGINE_JOB_QUOTE_ATTRIBUTES, 0), 0);
        EXPECT_EQ(statusTexts().back().text, expected);
    }
}

TEST_F(Jobs, TidyNeedsConfirmationAndNoDocumentIsReported)
{
    EXPECT_EQ(RunToolOnDocument(nullptr, nullptr, ENGINE_JOB_LOWERCASE_TAGS, 0), -5);
    auto confirm = reinterpret_cast<void (*)(int)>(program.fakeSymbol("FakeEngineSetConfirmResult"));
    // Makes the fake answer its confirmation with 0, a refusal, in place of the usual 1.
    confirm(0);
    document.lines = {u"x"};
    EXPECT_EQ(RunToolOnDocument(&document, nullptr, ENGINE_JOB_TIDY, ToolFlag::ApplyOutput), 1);
    EXPECT_EQ(statusTexts().back().text, u"Processing not done.");
    EXPECT_EQ(statusTexts().back().flags, EngineHost::StatusError);
    // The question comes before any job is created, so a refusal leaves no handle to free.
    EXPECT_EQ(program.fakeLog().find("GetNewHandle"), std::string::npos);
}

TEST_F(Jobs, FileModeToolNeedsNoDocumentAndRemembersConversions)
{
    prgptr->vol->validateFilePath = StrStoreW(u"/data/convert.txt");
    // Null is accepted for both the document and the second argument because the file path
    // supplies the input. A conversion is remembered in LastToolFile, apart from the file kept for
    // validation.
    ASSERT_EQ(RunToolOnDocument(nullptr, nullptr, ENGINE_JOB_CONVERT_FORMAT, ToolFlag::FileMode | ToolFlag::Quiet), 0);
    EXPECT_EQ(prgptr->tools->LastToolFile.view(), u"/data/convert.txt");
    EXPECT_EQ(program.fakeLog().find("5008"), std::string::npos);
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), startHandles);
}

TEST_F(Jobs, OutputWithoutLinesLeavesTheTextEmpty)
{
    document.lines = {u"old"};
    // A result with no output lines: a validation result of an empty text.
    MemoryDocument empty;
    // This type takes the fake's validation branch, which produces no output lines, so the result
    // reports an output count of 0.
    ASSERT_EQ(ValidateDocument(&empty, -1, ValidateFlag::Quiet), 0);
    // Zero lines is still a success: the old text is cleared and nothing is added.
    EXPECT_TRUE(ApplyJobOutput(&document, &document, empty.resultHandle));
    EXPECT_TRUE(document.lines.empty());
    EXPECT_TRUE(document.undoCleared);
    // Unknown handle: a negative count, the text stays empty, still no undo.
    document.lines = {u"old"};
    document.undoCleared = false;
    // False does not mean the text was left alone. The old lines are already gone when the bad
    // count is noticed, so a caller must not expect to keep them.
    EXPECT_FALSE(ApplyJobOutput(&document, &document, 9999));
    EXPECT_TRUE(document.lines.empty());
    EXPECT_TRUE(document.undoCleared);
}
