// Tab-strip and opening rules without widgets: which tab follows a close or a
// move, the selection flags of an opening, refused and questioned names, and
// the texts of the opening messages.
#include "mainwindow/TabRules.h"

#include <gtest/gtest.h>

using namespace vandrel::mainwindow;

namespace {

TEST(TabRules, TheTabAfterACloseKeepsTheCurrentDocumentOrTakesItsPlace)
{
    struct Case {
        int current, deleted, countAfter, expected;
    };
    const Case cases[] = {
        {2, 2, 4, 2},  // the current tab closed: the next one takes its place
        {4, 4, 4, 3},  // the last tab closed while current: the new last tab
        {3, 1, 4, 2},  // a tab before the current one: the same document stays current
        {1, 3, 4, 1},  // a tab after the current one: nothing moves
        {0, 0, 0, -1}, // nothing left
        {0, 0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(indexAfterClose(c.current, c.deleted, c.countAfter), c.expected)
            << c.current << " " << c.deleted << " " << c.countAfter;
}

TEST(TabRules, SelectingByIndexClampsAndNextAndPreviousWrap)
{
    EXPECT_EQ(clampTabIndex(7, 3, 1), 2);
    EXPECT_EQ(clampTabIndex(-1, 3, 1), 1);
    EXPECT_EQ(clampTabIndex(-1, 3, -1), 0);
    EXPECT_EQ(clampTabIndex(0, 0, -1), -1);
    struct Case {
        int current, count;
        bool forward;
        int expected;
    };
    const Case cases[] = {{2, 3, true, 0}, {0, 3, false, 2}, {1, 3, true, 2}, {1, 3, false, 0},
                          {0, 1, true, 0}, {0, 0, true, -1}, {-1, 3, false, 2}};
    for (const Case &c : cases)
        EXPECT_EQ(neighbourTabIndex(c.current, c.count, c.forward), c.expected) << c.current << " " << c.forward;
}

TEST(TabRules, FirstAndLastVisibleTabs)
{
    EXPECT_EQ(firstVisibleIndex({false, true, true, false}), 1);
    EXPECT_EQ(lastVisibleIndex({false, true, true, false}), 2);
    // Nothing before the last tab visible: the last index; nothing after the
    // first: 0.
    EXPECT_EQ(firstVisibleIndex({false, false, false}), 2);
    EXPECT_EQ(lastVisibleIndex({true, false, false}), 0);
    EXPECT_EQ(firstVisibleIndex({}), 0);
    EXPECT_EQ(lastVisibleIndex({}), 0);
}

TEST(TabRules, OpeningFlagsBecomeSelectionFlags)
{
    EXPECT_EQ(selectionFlagsForOpen(0), 0u);
    EXPECT_EQ(selectionFlagsForOpen(0x100), 0x4u);
    EXPECT_EQ(selectionFlagsForOpen(0x80), 0x40u);
    EXPECT_EQ(selectionFlagsForOpen(0x1000), 0x1000u);
    EXPECT_EQ(selectionFlagsForOpen(0x10748), 0x4u); // documents reopened at start-up
    EXPECT_EQ(selectionFlagsForOpen(0x1180), 0x1044u);
    EXPECT_EQ(selectionFlagsForOpen(0x2100), 0x4u);
}

TEST(TabRules, NamesThatAreRefusedQuestionedOrTakenAsHtml)
{
    EXPECT_TRUE(isProgramTemporaryFile(u"/tmp/~ZNT_copy.html"));
    EXPECT_FALSE(isProgramTemporaryFile(u"/tmp/x~znt_copy.html"));
    EXPECT_TRUE(isBrowserCacheCopy(u"/home/a/Temporary Internet Files/page[1]"));
    EXPECT_FALSE(isBrowserCacheCopy(u"/home/a/Temporary Internet Files/page[1].txt"));
    for (const char16_t *ext : {u"exe", u"PNG", u"Dat", u"raw"})
        EXPECT_TRUE(isRefusedExtension(ext));
    for (const char16_t *ext : {u"xyz", u"html", u"", u"pngx"})
        EXPECT_FALSE(isRefusedExtension(ext));
    EXPECT_EQ(fileExtension(u"/a.b/page.HTML"), u"HTML");
    EXPECT_EQ(fileExtension(u"/a.b/README"), u"");
    EXPECT_EQ(fileNameOf(u"/a/b/c.css"), u"c.css");
}

TEST(TabRules, MessageTextsQuoteTheNameAndKeepBackslashNLiteral)
{
    EXPECT_EQ(boxSafeName(u"/x/\\new\\n"), u"/x/\\\\new\\\\n");
    EXPECT_EQ(openErrorText(u"/gone/a.html", u""),
              u"An error occurred trying to open \"/gone/a.html\".\n\nThe document may not exist or it may have "
              u"been renamed, deleted, moved, or temporarily locked by an anti-virus program.");
    EXPECT_EQ(openErrorText(u"/a.html", u"Permission denied").substr(164), u"\n\nMore info: Permission denied");
    EXPECT_EQ(openErrorInstruction(true), u"Can't open document from the recent files list.");
    EXPECT_EQ(openErrorInstruction(false), u"Can't open document.");
    EXPECT_EQ(createFileQuestionText(u"/w/new"),
              u"Cannot open the file \"/w/new\".\n\nThe file may not exist. Do you want to create this file?");
    EXPECT_EQ(unknownTypeQuestionText(u"a.xyz"),
              u"The file \"a.xyz\" does not have a recognizable file type.\n\nWould you like to open this file in "
              u"the editor anyway?");
    EXPECT_EQ(dropProgressText(3, 12, u"a.css"), u"[3<>12] a.css");
}

} // namespace
