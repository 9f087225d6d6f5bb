// Rules of printing, the program-information report, the web links and the
// drop window that need no window: titles and footers, print options, the
// report's lines, link addresses, the tool choices and the status text.
#include "mainwindow/DropRules.h"
#include "mainwindow/HelpLinkTable.h"
#include "mainwindow/PrintRules.h"
#include "mainwindow/ProgramInfoReport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <string>
#include <vector>

using namespace vandrel::mainwindow;

namespace {

// Cuts text at each line feed and returns the pieces without the feeds. "A\nB\n" gives A and B and
// leaves start at 4, the text's size. "A\nB" stops with start at 2 of 3: the check below fails and
// B is missing from the result. Empty text gives no lines and passes.
std::vector<std::u16string> splitLines(const std::u16string &text)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    // The condition sets end before the body or the step reads it. Two feeds in a row give an
    // empty line, which the blank line before "--- ADVANCED ---" depends on.
    for (size_t end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // EXPECT rather than ASSERT, because ASSERT macros can't be used in a function that returns a
    // value.
    EXPECT_EQ(start, text.size()) << "the last line ends with a line feed";
    return lines;
}

// Returned by value, so a test can change its copy freely. messageWindowName is not set here, so
// the default name expected in the first report test must come from the code under test.
ProgramInfo sampleInfo()
{
    ProgramInfo info;
    // The extra word keeps this value apart from the 15.0600 of VERSIONINTERNALSTRING, so mixing
    // up the two lines would show.
    info.engineVersion = u"15.0600 engine";
    info.configurationVersion = u"15.06";
    info.date = u"Wednesday, December 16, 2026";
    info.time = u"8:10:11 PM";
    info.taskDialogVersion = u"15.06";
    info.spellCheckerVersion = u"1.7.1";
    info.connectionType = u"LAN";
    info.computerName = u"desk";
    info.osName = u"Debian GNU/Linux 12 (bookworm)";
    info.pixelsPerInch = 96;
    info.dataFolder = u"/home/u/.local/share/Orvane/Vandrel Lite/15.0";
    info.documentationFolder = u"/opt/vandrel/Documentation";
    info.programFolder = u"/opt/vandrel";
    // This folder ends in a slash and the others don't; the report must print each as given.
    info.tempFolder = u"/tmp/";
    return info;
}

} // namespace

TEST(ProgramInfoReportText, TwentyFourLabelledLinesEndedByLineFeedsOnly)
{
    const std::u16string report = buildProgramInfoReport(sampleInfo());
    // splitLines leaves a carriage return at the end of its line, so this check names that cause
    // directly.
    EXPECT_EQ(report.find(u'\r'), std::u16string::npos);
    const std::vector<std::u16string> expected = {
        u"PROGRAM NAME: Vandrel Lite",
        u"VERSIONSTRING: 15.06",
        u"VERSIONINTERNALSTRING: 15.0600",
        u"PLATFORM: Linux",
        u"ENGINEVERSIONSTRING: 15.0600 engine",
        u"ZNTCFGVERSION: 15.06",
        u"DATE: Wednesday, December 16, 2026",
        u"TIME: 8:10:11 PM",
        u"EUREKALOG: NO",
        u"PORTABLE MODE: NOT AVAILABLE",
        u"TAdvTaskDialog: v15.06",
        u"Hunspell: v1.7.1",
        u"WebConnectionType: LAN",
        u"ComputerName: desk",
        u"OSName: Debian GNU/Linux 12 (bookworm)",
        u"PixelsPerInch: 96",
        u"",
        u"--- ADVANCED ---",
        u"APP DATA FOLDER: /home/u/.local/share/Orvane/Vandrel Lite/15.0",
        u"DOC FOLDER: /opt/vandrel/Documentation",
        u"INSTALL FOLDER: /opt/vandrel",
        u"TEMP FOLDER: /tmp/",
        u"MESSAGEWINDOWNAME: ZNT Editor Message Window",
        u"ISUPDATEREADYTOINSTALL: NA",
    };
    EXPECT_EQ(splitLines(report), expected);
}

TEST(ProgramInfoReportText, OptionalLinesAndEmptyValues)
{
    ProgramInfo info = sampleInfo();
    // Reset and cleared values differ: a reset spell checker version removes its whole line, while
    // an empty engine version keeps its label.
    info.spellCheckerVersion.reset();
    info.engineVersion.clear();
    info.messageWindowName = u"Second Window";
    const std::vector<std::u16string> lines = splitLines(buildProgramInfoReport(info));
    // One line fewer than the full 24. ASSERT stops the test here, since the indexes below reach
    // 21 and would run past a shorter list.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[4], u"ENGINEVERSIONSTRING: ");
    // Without a spell checker the connection line follows the task dialog's.
    EXPECT_EQ(lines[10], u"TAdvTaskDialog: v15.06");
    EXPECT_EQ(lines[11], u"WebConnectionType: LAN");
    // This line has index 22 in the full report and moves up by one without the Hunspell line.
    EXPECT_EQ(lines[21], u"MESSAGEWINDOWNAME: Second Window");
}

TEST(PrintRulesTest, TitleOfEachKindOfView)
{
    const std::u16string page = u"index.html";
    struct Case {
        // A pointer, so that null can mean "no document". With null, the message viewer flag
        // decides whether the current name is used: other.css is ignored when the flag is false.
        const std::u16string *document;
        bool messageViewer;
        std::u16string current;
        std::u16string title;
    } cases[] = {
        {&page, false, u"", u"index.html - Vandrel Lite"},
        {nullptr, true, u"index.html", u"Message from index.html - Vandrel Lite"},
        {nullptr, true, u"", u"Message from  - Vandrel Lite"},
        {nullptr, false, u"other.css", u"Vandrel Lite"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printTitle(c.document, c.messageViewer, c.current), c.title);
    EXPECT_EQ(printFooter(2, 5, u"a.html - Vandrel Lite"), u"Page 2 of 5 - a.html - Vandrel Lite");
}

// Bit 0x1 turns on line numbers, 0x2 hidden text and 0x10000 special characters. 0xffff therefore
// gives the first two but not the third, and its remaining bits change none of these options.
TEST(PrintRulesTest, OptionsFollowThePrintWord)
{
    struct Case {
        uint32_t flags;
        // The order here is not the bit order: hidden belongs to 0x2 and numbers to 0x1.
        bool hidden, numbers, symbols;
    } cases[] = {
        {0xffff, true, true, false}, // the default word
        {0x0, false, false, false},
        {0x1, false, true, false},
        {0x2, true, false, false},
        {0x10000, false, false, true},
        {0x10003, true, true, true},
    };
    for (const Case &c : cases) {
        const PrintOptions options = printOptionsFromFlags(c.flags);
        EXPECT_EQ(options.hiddenText, c.hidden) << std::hex << c.flags;
        EXPECT_EQ(options.lineNumbers, c.numbers) << std::hex << c.flags;
        EXPECT_EQ(options.specialChars, c.symbols) << std::hex << c.flags;
    }
}

TEST(HelpLinkTableTest, AddressesAreHttpsOnTheirSites)
{
    const LinkSites sites{QStringLiteral("https://www.orvane.example/"), QStringLiteral("https://check.example")};
    struct Case {
        const char *name;
        const char *address;
    } cases[] = {
        {"LinksZNTHome", "https://www.orvane.example/"},
        {"LinksSupport", "https://www.orvane.example/vandrel/support.html"},
        {"LinksSupportForum", "https://www.orvane.example/ZNTForum/"},
        {"LinksWhatsNew", "https://www.orvane.example/vandrel/history.html"},
        {"LinksRecommendedResources", "https://www.orvane.example/vandrel/resources.html"},
        {"HelpOnline", "https://www.orvane.example/v150/docs/"},
        {"HelpWebCheck", "https://check.example/"},
        {"LinksWorldWideWebConsortium", "https://www.w3.org/"},
        {"LinksSection508Accessibility", "https://www.section508.gov/?source=Vandrel%20Lite"},
        {"LinksWCAG10", "https://www.w3.org/TR/WAI-WEBCONTENT/"},
        {"LinksWCAG20", "https://www.w3.org/TR/WCAG20/"},
        {"LinksSpecsCSS3", "https://www.w3.org/Style/CSS/"},
        {"LinksSpecsCSS1", "https://www.w3.org/TR/REC-CSS1"},
        {"LinksSpecsCSS21", "https://www.w3.org/TR/CSS21/"},
        {"LinksSpecsHTML401", "https://www.w3.org/TR/html401/"},
        {"LinksSpecsHTML5", "https://www.w3.org/TR/html5/"},
        {"LinksSpecsXHTML10", "https://www.w3.org/TR/xhtml1/"},
        {"LinksSpecsXHTML11", "https://www.w3.org/TR/xhtml11/"},
    };
    // The loop finds a listed link missing from the table; this count finds a table entry that has
    // no case here.
    EXPECT_EQ(helpLinks().size(), std::size(cases));
    for (const Case &c : cases) {
        const HelpLink *link = findHelpLink(c.name);
        // ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(link, nullptr) << c.name;
        EXPECT_EQ(helpLinkAddress(*link, sites).toStdString(), c.address) << c.name;
    }
    EXPECT_EQ(findHelpLink("LinksNowhere"), nullptr);
}

TEST(DropRulesTest, RadioItemsGiveTheirJobTypes)
{
    // Position in this list is the radio index, and the job types don't follow it: index 2 gives
    // 11 and index 3 gives 3.
    const std::pair<const char *, int> expected[] = {
        {"Quick &Lowercase", 1},        {"Quick &Uppercase", 2},       {"Quick &Quote", 11},
        {"Quick &Strip HTML Tags", 3},  {"&Template", 4},              {"&Convert File Format", 5},
        {"HTML Ti&dy (with dialog)", 12}, {"HTML Tidy (&no dialog)", 13},
    };
    ASSERT_EQ(dropTools().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(dropTools()[i].caption, expected[i].first);
        EXPECT_EQ(dropToolType(int(i)), expected[i].second);
        // The way back works because no two tools share a type.
        EXPECT_EQ(dropToolIndex(expected[i].second), int(i));
    }
    // The valid indexes are 0 to 7, so 8 is the first one past the end.
    for (int index : {-1, 8, 100})
        EXPECT_EQ(dropToolType(index), -1) << index;
    // 6 and 10 are the ends of the gap between types 5 and 11. -1 is also what dropToolType
    // returns for a bad index, so that result maps to no tool either.
    for (int type : {0, 6, 10, 14, -1})
        EXPECT_EQ(dropToolIndex(type), -1) << type;
}

// The name is what follows the last slash, or the whole text if there is none, as with plain.css.
TEST(DropRulesTest, StatusTextNamesTheFileAndItsPlace)
{
    EXPECT_EQ(dropStatusText(2, 3, u"/site/a.html"), u"[2<>3] a.html");
    EXPECT_EQ(dropStatusText(1, 1, u"plain.css"), u"[1<>1] plain.css");
    // A colon is an ordinary character of a Linux file name.
    EXPECT_EQ(dropStatusText(3, 12, u"/srv/x:y/notes: draft.htm"), u"[3<>12] notes: draft.htm");
}
