// A validation job through the real engine library of the program folder.
// Whatever the engine answers, every handle the job made is freed.
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineCalls.h"
#include "engine/EngineJobs.h"

#include "core/prgclass.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST(RealEngine, ValidationJobLeavesNoHandleBehind)
{
    ProgramFixture program;
    prgptr->globalConfig.programFolder = StrStoreW(vandrel::test::programDir().string().c_str());
    ASSERT_EQ(loadDLL(nullptr, 0), 0);
    ASSERT_GE(engineConfigHandle(), 0);
    const int start = pfnZNTGetNumberOfHandles();

    auto document = std::make_unique<MemoryDocument>();
    document->lines = {u"<!DOCTYPE html>", u"<html><head><title>t</title></head>", u"<body>",
                       u"\t<p>x<img src=a.png>", u"</body></html>"};
    document->path = u"/tmp/page.html";
    const int result = ValidateDocument(document.get(), -1, ValidateFlag::Quiet);
    if (result == -3) {
        // The engine ran the job and refused it: the box carries its reason.
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0].text.rfind(u"ZNTRunJob() failed.\n\n", 0), 0u);
        EXPECT_EQ(pfnZNTGetNumberOfHandles(), start);
        GTEST_SKIP() << "the engine does not validate yet";
    }
    ASSERT_EQ(result, 0);
    const EngineResultCounts counts = readResultCounts(document->resultHandle);
    const std::vector<EngineMessage> messages = readEngineMessages(document->resultHandle);
    EXPECT_EQ(counts.messages, int(messages.size()));
    int errors = 0, warnings = 0;
    for (const EngineMessage &message : messages) {
        errors += message.type == ENGINE_MESSAGE_ERROR;
        warnings += message.type == ENGINE_MESSAGE_WARNING;
        EXPECT_FALSE(message.typeName.isEmpty());
    }
    EXPECT_EQ(counts.errors, errors);
    EXPECT_EQ(counts.warnings, warnings);
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), start + 1);
    document.reset();
    EXPECT_EQ(pfnZNTGetNumberOfHandles(), start);
}
