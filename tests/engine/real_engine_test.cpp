// Jobs through the real engine library of the program folder: the messages
// read back are the engine's, the counts agree with them, and every handle a
// job made is freed.
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineJobs.h"

#include "core/prgclass.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// Loads the real engine before each test and remembers how many handles exist then. Tests compare
// later counts with that number to find handles a job left behind.
class RealEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        prgptr->globalConfig.programFolder = StrStoreW(vandrel::test::programDir().string().c_str());
        ASSERT_EQ(loadDLL(nullptr, 0), 0);
        // Asked for before the count is taken, so the configuration handle is part of the starting
        // number. Made later, it would look like a handle left by a job.
        ASSERT_GE(engineConfigHandle(), 0);
        start = pfnZNTGetNumberOfHandles();
    }

    // Validates and checks that the counts agree with the messages.
    std::vector<EngineMessage> validate(MemoryDocument &document)
    {
        EXPECT_EQ(ValidateDocument(&document, -1, ValidateFlag::Quiet), 0);
        EXPECT_TRUE(boxes().empty());
        const EngineResultCounts counts = readResultCounts(document.resultHandle);
        std::vector<EngineMessage> messages = readEngineMessages(document.resultHandle);
        EXPECT_EQ(counts.messages, int(messages.size()));
        // Types run from 1 to 4 and index the array directly; slot 0 stays unused.
        int byType[5] = {};
        for (const EngineMessage &message : messages) {
            // Keeps an unexpected type from writing outside the array. Such a message still counts
            // in the total but in none of the four sums.
            if (message.type >= 1 && message.type <= 4)
                ++byType[message.type];
            EXPECT_FALSE(message.typeName.isEmpty());
        }
        EXPECT_EQ(counts.errors, byType[ENGINE_MESSAGE_ERROR]);
        EXPECT_EQ(counts.warnings, byType[ENGINE_MESSAGE_WARNING]);
        EXPECT_EQ(counts.comments, byType[ENGINE_MESSAGE_COMMENT]);
        EXPECT_EQ(counts.messageKind, byType[ENGINE_MESSAGE_MESSAGE]);
        EXPECT_EQ(pfnZNTGetNumberOfHandles(), start + 1); // the document's result
        return messages;
    }

    // A member, so it is built before SetUp() runs and writes to the configuration through prgptr.
    ProgramFixture program;
    int start = 0;
};

} // namespace

TEST_F(RealEngine, HtmlMessagesComeBackWithTheirPlaces)
{
    // Held by pointer so that the test can destroy it before the last count; a local object would
    // live until after that check.
    auto document = std::make_unique<MemoryDocument>();
    document->lines = {u"<!DOCTYPE html>", u"<html><head><title>t</title></head>", u"<body>",
                       u"\t<p>x<img src=a.png>", u"</body></html>"};
    document->path = u"/tmp/page.html";
    const std::vector<EngineMessage> messages = validate(*document);

    struct Expected {
        int type, line, character;
        std::u16string text, typeName;
    };
    const Expected expected[] = {
        {4, 0, 0, u"Document content looks like HTML5", u"Message"},
        {1, 4, 6, u"<img> lacks the attribute \"alt\": give every image a text alternative (empty for a decoration).",
         u"Error"},
    };
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].type, expected[i].type);
        EXPECT_EQ(messages[i].line, expected[i].line);
        EXPECT_EQ(messages[i].character, expected[i].character);
        EXPECT_EQ(messages[i].text.view(), expected[i].text);
        EXPECT_EQ(messages[i].typeName.view(), expected[i].typeName);
    }
    // Destroying the document frees its result handle, which brings the count from start + 1 back
    // to start.
    document.reset();
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), start);
}

TEST_F(RealEngine, StyleSheetAndScriptJobsAndBadTextLeaveNoHandle)
{
    struct Case {
        int fileType;
        std::vector<std::u16string> lines;
    };
    // Unclosed rules and comments, a lone surrogate, a document without lines, and surrogates in
    // the wrong order. The text with leading zeros is given its length, 5, since a string built
    // from the bare literal would end at the first zero.
    const Case cases[] = {
        {kFileTypeCss, {u"p { color: red;", u"  colr: blue; }", u"div {"}},
        {kFileTypeJavaScript, {u"function f() {", u"  return '\xD83D';", u"/* open"}},
        {1, {}},
        {1, {std::u16string(u"\0\0<p>", 5), u"\xDC00\xD800"}},
    };
    for (const Case &c : cases) {
        auto document = std::make_unique<MemoryDocument>();
        document->type = c.fileType;
        document->lines = c.lines;
        // The returned messages are not looked at; what counts are the checks inside validate(),
        // which hold for whatever the engine says about such text.
        validate(*document);
        document.reset();
        EXPECT_EQ(pfnZNTGetNumberOfHandles(), start);
    }
}

TEST_F(RealEngine, ToolJobReplacesTheText)
{
    MemoryDocument document;
    document.lines = {u"<P CLASS=a>Text</P>"};
    ASSERT_EQ(RunToolOnDocument(&document, nullptr, ENGINE_JOB_LOWERCASE_TAGS, ToolFlag::ApplyOutput | ToolFlag::Quiet),
              0);
    ASSERT_EQ(document.lines.size(), 1u);
    // Checks the lower-case tags at both ends of the line and leaves the form of the attribute
    // between them open.
    EXPECT_EQ(document.lines[0].substr(0, 3), u"<p ");
    EXPECT_NE(document.lines[0].find(u"Text</p>"), std::u16string::npos);
    // The document is still alive here, yet the count is back at start: unlike a validation, this
    // job leaves no result handle with its document.
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), start);
}
