// Dynamic help's engine calls: only a positive answer makes a word known (a
// failed call answers -1), and without an engine nothing is known.
#include "engine_test_support.h"

#include "engine/EngineBinding.h"
#include "engine/EngineHelp.h"

#include "core/prgclass.h"
#include "test_env.h"

#include <gtest/gtest.h>

using namespace enginetest;

// Asks the same questions without an engine and then of a fake whose -1 is nonzero, so a plain
// truth test of the answer would wrongly report a known word.
TEST(EngineHelpLookup, AFailedLookupIsNotAKnownWord)
{
    ProgramFixture program;
    EXPECT_FALSE(engineKnowsHelpWord(21007, u"table")); // nothing loaded
    EXPECT_TRUE(engineHelpText(24009, u"table").empty());
    program.installFake("good"); // answers every lookup with -1 and no text
    ASSERT_EQ(loadDLL(nullptr, 0), 0);
    ASSERT_GE(engineConfigHandle(), 0);
    for (int lookup : {21006, 21007, 21008, 21010})
        EXPECT_FALSE(engineKnowsHelpWord(lookup, u"table")) << lookup;
    EXPECT_TRUE(engineHelpText(24009, u"table").empty());
}

TEST(EngineHelpLookup, TheRealEngineKnowsElementsPropertiesAndFunctions)
{
    ProgramFixture program;
    // Replaces the fixture's temporary folder with the one holding the real engine, and must come
    // before loadDLL() looks there.
    prgptr->globalConfig.programFolder = StrStoreW(vandrel::test::programDir().string().c_str());
    ASSERT_EQ(loadDLL(nullptr, 0), 0);
    struct Case {
        int lookup;
        const char16_t *word;
        bool known;
        int textId;
    };
    // Pairs each known word with a near miss: elements match in either letter case, while
    // "parseInt" is known and "parseint" is not. The empty word must be unknown too.
    const Case cases[] = {
        {21007, u"table", true, 24009},   {21007, u"TABLE", true, 24009},  {21007, u"tabel", false, 24009},
        {21006, u"color", true, 24008},   {21006, u"colour", false, 24008}, {21010, u"parseInt", true, 24011},
        {21010, u"parseint", false, 24011}, {21010, u"rgb", true, 24011},  {21007, u"", false, 24009},
    };
    for (const Case &c : cases) {
        // Copying unit by unit into a narrow string is enough here because the words are ASCII.
        SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
        EXPECT_EQ(engineKnowsHelpWord(c.lookup, c.word), c.known);
        // Lookup and help text must agree: text for a known word, none otherwise.
        EXPECT_EQ(!engineHelpText(c.textId, c.word).empty(), c.known);
    }
}
