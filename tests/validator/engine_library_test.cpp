// The engine library as the program binds it: handles, stored values,
// globals, lookups and cookies, and survival of bad handles.
#include "engine_client.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <set>

using namespace vandrel::test;

namespace {

// GoogleTest builds a new fixture for each test, so each gets its own client and configuration
// handle, and both are released when the test ends.
class EngineLibrary : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test calls through entry
    // points that were not bound.
    void SetUp() override { ASSERT_TRUE(engine.loaded()) << engine.loadError(); }
    EngineClient engine{engineLibraryPath()};
};

// Turns a null pointer into a marker, because a string cannot be built from null. Comparisons can
// then tell "no text" from an empty text.
std::u16string text(const ZNTChar *t) { return t ? std::u16string(t) : u"<null>"; }

TEST_F(EngineLibrary, LoadsByAbsolutePathAndReportsItsVersion)
{
    EXPECT_TRUE(engineLibraryPath().is_absolute());
    EXPECT_EQ(engine.ZNTGetInteger3EZ(ENGINE_GLOBAL_INT_VERSION), 150600);
    // An empty text would pass here as well; what must not happen is a null answer.
    EXPECT_NE(text(engine.ZNTGetString3W(ENGINE_GLOBAL_STR_DLL_VERSION)), u"<null>");
    // The program writes its version and edition; the engine keeps them.
    EXPECT_EQ(engine.ZNTSetString3W(ENGINE_GLOBAL_STR_EDITOR_VERSION, u"15.0600"), 0);
    EXPECT_EQ(text(engine.ZNTGetString3W(ENGINE_GLOBAL_STR_EDITOR_VERSION)), u"15.0600");
    EXPECT_EQ(engine.ZNTSetFlag2(26000, 4, 1), 0);
    EXPECT_EQ(engine.ZNTGetFlag2(26000, 4), 1);
}

TEST_F(EngineLibrary, HandlesAreFreshAndCountedUntilFreed)
{
    // The fixture's configuration already holds a handle, so counts are compared with this
    // starting value and not with 0.
    const int32_t start = engine.ZNTGetNumberOfHandles();
    std::set<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        const int32_t job = engine.ZNTGetNewHandle(ENGINE_HANDLE_JOB);
        ASSERT_GE(job, 0);
        // The previous job is already freed when the next is created, so a repeated number would
        // mean that a released handle was reused. A caller that kept an old number could then
        // reach someone else's job.
        EXPECT_TRUE(seen.insert(job).second) << "handle " << job << " was given twice";
        EXPECT_EQ(engine.ZNTGetNumberOfHandles(), start + 1);
        EXPECT_EQ(engine.ZNTFreeHandle(job, 0), 0);
        EXPECT_LT(engine.ZNTFreeHandle(job, 0), 0) << "a freed handle is unknown";
    }
    EXPECT_EQ(engine.ZNTGetNumberOfHandles(), start);
    // Handle kinds that do not exist are refused with a negative value, which cannot be mistaken
    // for a handle.
    EXPECT_LT(engine.ZNTGetNewHandle(3), 0);
    EXPECT_LT(engine.ZNTGetNewHandle(-1), 0);
}

TEST_F(EngineLibrary, EveryEntryPointSurvivesBadHandles)
{
    // The values cover the client's own "no handle" value of -1, zero, a large number that was not
    // handed out, and the lowest integer. Calls that return numbers must answer below zero, and
    // calls that return texts must answer null.
    for (int32_t h : {-1, 0, 123456789, INT32_MIN}) {
        SCOPED_TRACE(h);
        EXPECT_LT(engine.ZNTFreeHandle(h, 0), 0);
        EXPECT_LT(engine.ZNTGetFlag(h, 3000, 1), 0);
        EXPECT_LT(engine.ZNTSetFlag(h, 2000, 2, 1), 0);
        EXPECT_LT(engine.ZNTGetIntegerEZ(h, 6000), 0);
        EXPECT_LT(engine.ZNTGetInteger2EZ(h, 15000, 1), 0);
        EXPECT_LT(engine.ZNTSetInteger(h, 5001, 6), 0);
        EXPECT_LT(engine.ZNTSetInteger2(h, 15001, 1, 3), 0);
        EXPECT_LT(engine.ZNTSetStringW(h, 8002, u"x"), 0);
        EXPECT_EQ(engine.ZNTGetStringW(h, 7000), nullptr);
        EXPECT_EQ(engine.ZNTGetString2W(h, 12000, 0), nullptr);
        EXPECT_EQ(engine.ZNTGetString4W(h, 20000, 0, 0), nullptr);
        EXPECT_LT(engine.ZNTGetInteger4EZW(h, 21003, u"p"), 0);
        EXPECT_LT(engine.ZNTRunJob(nullptr, h, h, 0), 0);
        EXPECT_LT(engine.ZNTHTMLConfiguration(nullptr, h, 1), 0);
        EXPECT_LT(engine.ZNTReadFromRegistry(h, 0), 0);
        EXPECT_LT(engine.ZNTWriteToRegistry(nullptr, h, 0), 0);
        EXPECT_LT(engine.ZNTOpenValidatorOptions(nullptr, h, 0), 0);
    }
    // A job run with a bad configuration fails with a text and leaves no handle.
    const int32_t start = engine.ZNTGetNumberOfHandles();
    // The job itself is valid here, so the bad configuration is what makes the run fail, and the
    // job can still carry the error text.
    const int32_t job = engine.ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    engine.ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, ENGINE_JOB_VALIDATE);
    EXPECT_LT(engine.ZNTRunJob(nullptr, -1, job, 0), 0);
    EXPECT_NE(text(engine.ZNTGetStringW(job, ENGINE_JOB_STR_ERROR_TEXT)), u"<null>");
    // A configuration handle is not a job, nor the other way round.
    EXPECT_LT(engine.ZNTRunJob(nullptr, job, engine.config(), 0), 0);
    engine.ZNTFreeHandle(job, 0);
    // Only the job had to be freed to return to the starting count, which shows that neither
    // failed run left a result handle behind.
    EXPECT_EQ(engine.ZNTGetNumberOfHandles(), start);
    // Null texts and pointers.
    EXPECT_EQ(engine.ZNTFreeObject(nullptr), -1);
    EXPECT_EQ(engine.ZNTGetCookies(nullptr), nullptr);
    EXPECT_LT(engine.ZNTSetCookie(nullptr, nullptr), 0);
    EXPECT_EQ(engine.ZNTGetString5W(24009, nullptr), nullptr);
    // Null is not a failure in these two calls: the lookup answers 0, and the configuration
    // accepts a null text.
    EXPECT_EQ(engine.ZNTGetInteger5EZW(25013, nullptr), 0);
    EXPECT_EQ(engine.ZNTSetStringW(engine.config(), 7091, nullptr), 0);
}

TEST_F(EngineLibrary, UnusedEntryPointsAnswerFailure)
{
    // The value 7 is a sentinel passed to the calls that take an output pointer. It must still be
    // there at the end, which shows that a failing call leaves the caller's variable alone.
    int32_t out = 7;
    EXPECT_EQ(engine.ZNTHandle(0, 0), -1);
    EXPECT_EQ(engine.ZNTGetInteger(engine.config(), 1, &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger2(engine.config(), 1, 0, &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger3(16000, &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger4W(engine.config(), 1, u"x", &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger5W(1, u"x", &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger6(0, 0, &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger6EZ(0, 0), -1);
    EXPECT_EQ(engine.ZNTGetInteger7(0, 0, &out), -1);
    EXPECT_EQ(engine.ZNTGetInteger7EZ(0, 0), -1);
    EXPECT_EQ(engine.ZNTGetString8W(0, 0), nullptr);
    EXPECT_EQ(engine.ZNTOpenConfigurationEditor(nullptr, engine.config(), 0), -1);
    EXPECT_EQ(engine.ZNTSetFlag6(0, 0, 0, 0), -1);
    EXPECT_EQ(engine.ZNTSetInteger4W(0, 0, u"", 0), -1);
    EXPECT_EQ(engine.ZNTSetInteger6(0, 0, 0), -1);
    EXPECT_EQ(engine.ZNTSetString2W(0, 0, 0, u""), -1);
    EXPECT_EQ(engine.ZNTSetString7W(0, 0, u""), -1);
    EXPECT_EQ(engine.ZNTSetString8W(0, 0, u""), -1);
    EXPECT_EQ(engine.ZNTSpellCheck(nullptr, 0, 0), -1);
    EXPECT_EQ(engine.ZNTSpellCheck2(nullptr, 0, 0), -1);
    EXPECT_EQ(engine.ZNTSpellCheckW(nullptr, 0, 0), -1);
    EXPECT_EQ(engine.ZNTSpellCheck2W(nullptr, 0, 0), -1);
    EXPECT_EQ(engine.ZNTSpellCheck3W(nullptr, 0, 0), -1);
    EXPECT_EQ(out, 7);
}

TEST_F(EngineLibrary, ConfigurationKeepsItsValuesAndFlags)
{
    const int32_t c = engine.config();
    EXPECT_EQ(text(engine.ZNTGetStringW(c, ENGINE_CFG_STR_CLIENT_NAME)), u"ZNTEditor");
    EXPECT_NE(text(engine.ZNTGetStringW(c, ENGINE_CFG_STR_FILE_NAME)), u"<null>");
    EXPECT_NE(text(engine.ZNTGetStringW(c, ENGINE_CFG_STR_VERSION)), u"<null>");
    EXPECT_EQ(engine.ZNTGetIntegerEZ(c, ENGINE_CFG_INT_PROXY_MODE), 0);
    // Flags: set, read by mask and as a whole word; bit 31 never shows.
    EXPECT_EQ(engine.ZNTGetFlag(c, 1006, 0x8), 0);
    EXPECT_EQ(engine.ZNTSetFlag(c, 1006, 0x8, 1), 0);
    EXPECT_EQ(engine.ZNTGetFlag(c, 1006, 0x8), 1);
    // 0x88000000 is bit 31 together with bit 27. Reading the whole word gives 0x08000000, bit 27
    // alone; with bit 31 the signed result would be negative and look like a failure. The exact
    // comparison also needs the other bits of this word to be clear beforehand.
    EXPECT_EQ(engine.ZNTSetFlag(c, 1001, 0x88000000u, 1), 0);
    EXPECT_EQ(engine.ZNTGetFlag(c, 1001, 0), 0x08000000);
    // A last argument of 0 clears the bits in the mask, where 1 sets them.
    EXPECT_EQ(engine.ZNTSetFlag(c, 1001, 0x08000000, 0), 0);
    EXPECT_EQ(engine.ZNTGetFlag(c, 1001, 0x08000000), 0);
    EXPECT_EQ(engine.ZNTSetStringW(c, ENGINE_CFG_STR_PROXY_HOST, u"proxy.example"), 0);
    EXPECT_EQ(text(engine.ZNTGetStringW(c, ENGINE_CFG_STR_PROXY_HOST)), u"proxy.example");
    EXPECT_EQ(engine.ZNTWriteToRegistry(nullptr, c, 0), 0);
}

TEST_F(EngineLibrary, JobValuesAreCheckedWhenSet)
{
    const int32_t job = engine.ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    // The accepted types form two ranges, 1 to 6 and 10 to 14. The refused ones below probe the
    // gap between them and the values just outside both ends.
    for (int32_t type : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14})
        EXPECT_EQ(engine.ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, type), 0) << type;
    for (int32_t type : {0, 7, 8, 9, 15, -1})
        EXPECT_LT(engine.ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, type), 0) << type;
    EXPECT_EQ(engine.ZNTSetInteger(job, ENGINE_JOB_INT_VALIDATION_MODE, 0), 0);
    EXPECT_LT(engine.ZNTSetInteger(job, ENGINE_JOB_INT_VALIDATION_MODE, -3), 0);
    // A code page of -1 is a legal value here, although a negative number means failure when it is
    // returned.
    EXPECT_EQ(engine.ZNTSetInteger(job, ENGINE_JOB_INT_CODE_PAGE, -1), 0);
    // 3 is accepted and 4 is refused, which fixes the upper end of the range.
    EXPECT_EQ(engine.ZNTSetInteger(job, ENGINE_JOB_INT_LINE_BREAKS, 3), 0);
    EXPECT_LT(engine.ZNTSetInteger(job, ENGINE_JOB_INT_LINE_BREAKS, 4), 0);
    engine.ZNTFreeHandle(job, 0);
}

TEST_F(EngineLibrary, ResultsNumberMessagesAndTakeMovedLines)
{
    const JobOutcome ok = engine.run(ENGINE_JOB_VALIDATE, linesOf("<p>x"));
    EXPECT_GT(ok.count, 0);
    // Keep a result alive to move a message's line as the editor does.
    const int32_t job = engine.ZNTGetNewHandle(ENGINE_HANDLE_JOB);
    engine.ZNTSetInteger(job, ENGINE_JOB_INT_TYPE, ENGINE_JOB_VALIDATE_JAVASCRIPT);
    engine.ZNTSetStringW(job, ENGINE_JOB_STR_TEXT_LINE, u"f(");
    const int32_t r = engine.ZNTRunJob(nullptr, engine.config(), job, 0);
    ASSERT_GE(r, 0);
    // The unclosed call gives exactly one message, so index 1 is valid while 0 and 2 lie just
    // outside the range on either side.
    EXPECT_EQ(engine.ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_MESSAGES), 1);
    EXPECT_EQ(engine.ZNTGetInteger2EZ(r, ENGINE_MSG_INT_LINE, 1), 1);
    // The line of a message can be changed in a finished result, and the next read returns the new
    // number. The flags of the same result stay closed to writing, as checked further down.
    EXPECT_EQ(engine.ZNTSetInteger2(r, ENGINE_MSG_INT_LINE, 1, 9), 0);
    EXPECT_EQ(engine.ZNTGetInteger2EZ(r, ENGINE_MSG_INT_LINE, 1), 9);
    EXPECT_LT(engine.ZNTSetInteger2(r, ENGINE_MSG_INT_LINE, 2, 9), 0);
    EXPECT_LT(engine.ZNTGetInteger2EZ(r, ENGINE_MSG_INT_TYPE, 0), 0);
    EXPECT_LT(engine.ZNTGetInteger2EZ(r, ENGINE_MSG_INT_TYPE, 2), 0);
    EXPECT_EQ(engine.ZNTGetString2W(r, ENGINE_MSG_STR_TEXT, 2), nullptr);
    EXPECT_EQ(engine.ZNTGetString2W(r, ENGINE_RESULT_STR_OUTPUT_LINE, 0), nullptr);
    EXPECT_EQ(engine.ZNTGetIntegerEZ(r, ENGINE_RESULT_INT_OUTPUT_CODE_PAGE), -1);
    EXPECT_LT(engine.ZNTSetFlag(r, 3000, 1, 1), 0) << "results are read-only";
    EXPECT_EQ(engine.ZNTFreeHandle(r, 0), 0);
    EXPECT_EQ(engine.ZNTFreeHandle(job, 0), 0);
}

TEST_F(EngineLibrary, NamesOfTypesAndJobs)
{
    const std::pair<int32_t, std::u16string> labels[] = {{1, u"Error"}, {2, u"Warning"}, {3, u"Comment"}, {4, u"Message"}};
    for (const auto &[type, label] : labels)
        EXPECT_EQ(text(engine.ZNTGetString6W(ENGINE_NAME_MESSAGE_TYPE, type)), label);
    for (int32_t job : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14})
        EXPECT_NE(text(engine.ZNTGetString6W(ENGINE_NAME_JOB_TYPE, job)), u"<null>") << job;
    EXPECT_EQ(text(engine.ZNTGetString6W(ENGINE_NAME_JOB_TYPE, 11)), u"Quote Attribute Values");
    // 7 lies in the gap between the job types and 0 is below the first message type. Both get null
    // and not a placeholder name.
    EXPECT_EQ(engine.ZNTGetString6W(ENGINE_NAME_JOB_TYPE, 7), nullptr);
    EXPECT_EQ(engine.ZNTGetString6W(ENGINE_NAME_MESSAGE_TYPE, 0), nullptr);
}

TEST_F(EngineLibrary, LookupsOfElementsPropertiesFunctionsAndMediaTypes)
{
    const int32_t c = engine.config();
    struct EndTag {
        const char16_t *name;
        int32_t takesEndTag;
    };
    // "IMG" and "Table" show that case does not matter, and "my-widget" that an unlisted name with
    // a hyphen counts as taking an end tag. Both sides are compared with 0 because the lookup may
    // answer yes with some value other than 1.
    for (const EndTag &e : {EndTag{u"br", 0}, {u"IMG", 0}, {u"wbr", 0}, {u"frame", 0}, {u"p", 1}, {u"Table", 1},
                            {u"section", 1}, {u"my-widget", 1}})
        EXPECT_EQ(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_END_TAG, e.name) != 0, e.takesEndTag != 0)
            << utf8of(e.name);
    EXPECT_NE(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_TAG_NAME, u"blockquote"), 0);
    // One letter short of a known name must not match, so the lookup compares whole names and not
    // prefixes.
    EXPECT_EQ(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_TAG_NAME, u"blockquot"), 0);
    EXPECT_NE(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_WORD_BEFORE_COLON, u"margin-left"), 0);
    EXPECT_EQ(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_WORD_BEFORE_COLON, u"colr"), 0);
    EXPECT_NE(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_WORD_BEFORE_COLON_ALT, u"color"), 0);
    EXPECT_NE(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_FUNCTION_NAME, u"rgb"), 0);
    EXPECT_EQ(engine.ZNTGetInteger4EZW(c, ENGINE_LOOKUP_FUNCTION_NAME, u"nosuchfunction"), 0);
    EXPECT_EQ(text(engine.ZNTGetString5W(ENGINE_HELP_TEXT_TAG, u"br")), u"Forced line break.");
    EXPECT_EQ(text(engine.ZNTGetString5W(ENGINE_HELP_TEXT_KIND1, u"color")),
              u"Text colour. Initial value: CanvasText. Inherited.");
    EXPECT_EQ(text(engine.ZNTGetString5W(ENGINE_HELP_TEXT_FUNCTION, u"cubic-bezier")),
              u"CSS: timing function by a cubic Bézier curve.");
    EXPECT_EQ(engine.ZNTGetString5W(ENGINE_HELP_TEXT_TAG, u"nosuchelement"), nullptr);
    struct Media {
        const char16_t *type;
        bool binary;
    };
    // The top-level type alone does not decide: image/png is binary but image/svg+xml is text, and
    // the application types fall on both sides. Mixed case, surrounding spaces and an empty type
    // are covered too.
    for (const Media &m : {Media{u"image/png", true}, {u"application/pdf", true}, {u"Video/MP4", true},
                           {u"application/octet-stream", true}, {u"font/woff2", true}, {u"text/html", false},
                           {u"image/svg+xml", false}, {u"application/xhtml+xml", false}, {u"application/json", false},
                           {u"application/javascript", false}, {u"", false}, {u" text/css ", false}})
        EXPECT_EQ(engine.ZNTGetInteger5EZW(ENGINE_TEST_BINARY_MEDIA_TYPE, m.type) != 0, m.binary)
            << utf8of(m.type);
}

TEST_F(EngineLibrary, UpdateCheckDayIsRecorded)
{
    // Storing the status also records the day, which is why the next call can read a day that the
    // test did not set.
    EXPECT_EQ(engine.ZNTSetInteger3(ENGINE_GLOBAL_INT_UPDATE_CHECK_STATUS, 16), 0);
    const int32_t day = engine.ZNTGetInteger3EZ(ENGINE_GLOBAL_INT_LAST_UPDATE_CHECK_DAY);
    // The bound is 738760, so a day count that starts in 1970 would be far too small to pass.
    EXPECT_GT(day, 2024 * 365); // a day number of this century
    EXPECT_EQ(engine.ZNTGetInteger3EZ(ENGINE_GLOBAL_INT_HTMLHELP_COOKIE), 0);
}

intptr_t fakeSpell(const ZNTChar *, int32_t) { return 0; }
const ZNTChar *fakeDictionary(int32_t, int32_t) { return u"en_US"; }

TEST_F(EngineLibrary, CallbacksAreTakenOnlyForTheirIdentifiers)
{
    EXPECT_EQ(engine.ZNTSetPointer(ENGINE_CALLBACK_SPELL_CHECK, reinterpret_cast<void *>(&fakeSpell)), 0);
    EXPECT_EQ(engine.ZNTSetPointer(ENGINE_CALLBACK_DICTIONARY_NAME, reinterpret_cast<void *>(&fakeDictionary)), 0);
    EXPECT_LT(engine.ZNTSetPointer(30004, nullptr), 0);
}

TEST_F(EngineLibrary, HelpAndDialogsStayQuietWithoutAWindowSystem)
{
    // No application object: nothing is shown and nothing is opened.
    EXPECT_EQ(engine.ZNTDisplayMessage(nullptr, ENGINE_DIALOG_TIDY_CONFIRM, 0), 0);
    EXPECT_EQ(engine.ZNTDisplayMessage(nullptr, ENGINE_DIALOG_ABOUT, 1), 0);
    EXPECT_EQ(engine.ZNTDisplayMessage(nullptr, 1, 0), 0);
    EXPECT_EQ(engine.ZNTOpenValidatorOptions(nullptr, engine.config(), 4), 0);
    // Only web addresses are opened as such, never other schemes.
    EXPECT_EQ(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u"https://example.org/", 0), 0);
    EXPECT_LT(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u"file:///etc/passwd", 0), 0);
    EXPECT_LT(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u"javascript:alert(1)", 0), 0);
    // Local files: regular, not executable, not a launcher.
    const auto dir = std::filesystem::temp_directory_path() / "vandrel-help-test";
    // Real files are needed because the answer depends on what is on disk: the kind of file, its
    // permissions and its name.
    std::filesystem::create_directories(dir);
    writeBytes(dir / "page.html", "<p>x</p>");
    writeBytes(dir / "run.sh", "#!/bin/sh\n");
    // This replaces the permissions with read, write and execute for the owner, so the script is
    // refused as an executable.
    std::filesystem::permissions(dir / "run.sh", std::filesystem::perms::owner_all);
    writeBytes(dir / "app.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u16of((dir / "page.html").string()).c_str(), 16), 0);
    EXPECT_LT(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u16of((dir / "run.sh").string()).c_str(), 16), 0);
    // This file was not made executable, so the refusal has to come from its being a launcher. The
    // folder in the next call exists but is not a regular file.
    EXPECT_LT(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u16of((dir / "app.desktop").string()).c_str(), 16), 0);
    EXPECT_LT(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_URL, u16of(dir.string()).c_str(), 16), 0);
    // Help topics are names inside the documentation folder only.
    EXPECT_LT(engine.ZNTDisplayHelpW(nullptr, ENGINE_HELP_OPEN_TOPIC, u"../../etc/passwd", 0), 0);
    EXPECT_LT(engine.ZNTDisplayHelp(nullptr, 99, "x", 0), 0);
    // The checks above are non-fatal, so this cleanup is reached even when one of them fails.
    std::filesystem::remove_all(dir);
}

TEST_F(EngineLibrary, CookiesFollowDomainAndPathRules)
{
    auto cookies = [&](const char16_t *url) {
        ZNTCookieObject *o = engine.ZNTGetCookies(url);
        if (!o)
            return std::u16string(u"<none>");
        std::u16string t = o->text;
        EXPECT_EQ(engine.ZNTFreeObject(o), 0);
        return t;
    };
    EXPECT_EQ(cookies(u"http://shop.example.com/"), u"<none>");
    // Without a Path the cookie takes the folder of the URL, here /cart. It is therefore sent for
    // /cart/item but not for the root page.
    EXPECT_EQ(engine.ZNTSetCookie(u"a=1", u"http://shop.example.com/cart/view"), 0);
    EXPECT_EQ(engine.ZNTSetCookie(u"b=2; Path=/; Domain=.example.com", u"http://shop.example.com/"), 0);
    // A Secure cookie is accepted from a plain http address, but it is given back only for https.
    EXPECT_EQ(engine.ZNTSetCookie(u"s=3; Secure; Path=/", u"http://shop.example.com/"), 0);
    // The refusals are, in order, a foreign domain, a bare top-level domain, a text without "=",
    // and a scheme other than http or https.
    EXPECT_LT(engine.ZNTSetCookie(u"c=3; Domain=other.org", u"http://shop.example.com/"), 0);
    EXPECT_LT(engine.ZNTSetCookie(u"d=4; Domain=com", u"http://shop.example.com/"), 0);
    EXPECT_LT(engine.ZNTSetCookie(u"novalue", u"http://shop.example.com/"), 0);
    EXPECT_LT(engine.ZNTSetCookie(u"e=5", u"ftp://shop.example.com/"), 0);
    // Longer paths first; host-only cookies stay with their host.
    EXPECT_EQ(cookies(u"http://shop.example.com/cart/item?id=1"), u"a=1; b=2");
    EXPECT_EQ(cookies(u"http://shop.example.com/"), u"b=2");
    EXPECT_EQ(cookies(u"http://www.example.com/"), u"b=2");
    EXPECT_EQ(cookies(u"http://example.org/"), u"<none>");
    EXPECT_EQ(cookies(u"https://shop.example.com/"), u"b=2; s=3");
    // Replacing and expiring.
    EXPECT_EQ(engine.ZNTSetCookie(u"b=9; Path=/; Domain=example.com", u"http://shop.example.com/"), 0);
    EXPECT_EQ(cookies(u"http://www.example.com/"), u"b=9");
    EXPECT_EQ(engine.ZNTSetCookie(u"b=0; Path=/; Domain=example.com; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
                                  u"http://shop.example.com/"), 0);
    EXPECT_EQ(cookies(u"http://www.example.com/"), u"<none>");
    // The same URL gives the same default path, /cart, so this reaches the cookie stored first and
    // Max-Age=0 removes it.
    EXPECT_EQ(engine.ZNTSetCookie(u"a=1; Max-Age=0", u"http://shop.example.com/cart/view"), 0);
    // The cookie s is still stored at this point, but the plain http address keeps it out of the
    // answer.
    EXPECT_EQ(cookies(u"http://shop.example.com/cart/"), u"<none>");
}

} // namespace
