// The status line's rules, driven by a test clock.
#include "manual_time.h"

#include "mainwindow/StatusLine.h"

#include <QString>
#include <gtest/gtest.h>

#include <vector>

using namespace vandrel::mainwindow;

namespace {

// Texts are compared as UTF-8 because a std::string can be streamed into a failure message, which
// a std::u16string can't.
std::string utf8(std::u16string_view text)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// The text and style setters overwrite, so a test sees only the last value set. Repaints and beeps
// are counted, and notice boxes are kept in order.
struct RecordingHost : StatusLineHost {
    void setStatusItemText(const std::u16string &text) override { itemText = text; }
    void setStatusItemStyle(const StatusStyle &s) override { style = s; }
    void setWindowCaption(const std::u16string &text) override { caption = text; }
    void repaintStatusBar() override { ++repaints; }
    bool statusBarVisible() const override { return visible; }
    void beep() override { ++beeps; }
    std::u16string rememberedNotice() const override { return notice; }
    void setRememberedNotice(const std::u16string &text) override { notice = text; }
    void showNewNotice(const std::u16string &content) override { noticeBoxes.push_back(content); }

    std::u16string itemText;
    StatusStyle style;
    std::u16string caption;
    int repaints = 0;
    bool visible = true;
    int beeps = 0;
    // Works both ways: a test can preset it as a setting saved earlier, and what one call stores
    // is what the next call reads back.
    std::u16string notice;
    std::vector<std::u16string> noticeBoxes;
};

// The member order matters: line is built from host and clock, so both must be declared before it.
// Tests move time by changing clock.now.
struct Fixture {
    vandrel::test::ManualClock clock;
    RecordingHost host;
    StatusLine line{host, clock};
};

const StatusStyle kNormal{};
const StatusStyle kRed{kStatusRed, true};
const StatusStyle kGreen{kStatusGreen, true};
const StatusStyle kNavy{kStatusNavy, true};

} // namespace

// One call after another: the time since the call before, the call, what it
// returns and what the item shows afterwards.
struct Step {
    // Added to the clock before the call, so 0 means the same instant as the call before.
    qint64 afterMs;
    std::u16string text;
    int flags;
    // 1 when the call was handled, which includes an empty text that changes nothing; 2 when the
    // message was held back and the item kept its text.
    int result;
    std::u16string shown;
};

struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

TEST(StatusLine, TheTwoSecondRule)
{
    // In the first sequence the hint is tried 900, 2000 and 2001 ms after the error and only the
    // last try shows. The wait must therefore exceed 2000 ms, and tries that were held back don't
    // restart it.
    const Sequence sequences[] = {
        {"an error holds a menu hint back for two seconds",
         {{0, u"Error", 2, 1, u"Error"},
          {900, u"hint", 0, 2, u"Error"},
          {1100, u"hint", 0, 2, u"Error"}, // exactly 2000 ms: not yet
          {1, u"hint", 0, 1, u"hint"}}},
        {"success is replaced by information at once",
         {{0, u"Saved", 4, 1, u"Saved"}, {0, u"Note", 8, 1, u"Note"}, {0, u"Done", 4, 1, u"Done"}}},
        {"an error is not replaced by success",
         {{0, u"Error", 2, 1, u"Error"}, {10, u"Saved", 4, 2, u"Error"}, {2000, u"Saved", 4, 1, u"Saved"}}},
        {"a coloured message holds plain ones back",
         {{0, u"Note", 8, 1, u"Note"}, {500, u"plain", 0, 2, u"Note"}, {0, u"plain", 0x10, 2, u"Note"}}},
        {"an error always shows",
         {{0, u"First", 2, 1, u"First"}, {0, u"Second", 2, 1, u"Second"}, {0, u"Third", 4 | 2, 1, u"Third"}}},
        {"plain messages replace each other",
         {{0, u"one", 0, 1, u"one"}, {0, u"two", 0, 1, u"two"}, {0, u"Saved", 4, 1, u"Saved"}}},
        {"clearing obeys the rule too",
         {{0, u"Error", 2, 1, u"Error"}, {0, u"x", 1, 2, u"Error"}, {2001, u"x", 1, 1, u""}}},
        {"an empty text is handled and changes nothing",
         {{0, u"one", 0, 1, u"one"}, {0, u"", 0, 1, u"one"}, {0, u"", 2, 1, u"one"}}},
    };
    for (const Sequence &sequence : sequences) {
        // Each sequence gets its own status line, since a coloured message left from the one
        // before could hold back the first step.
        Fixture f;
        int index = 0;
        for (const Step &step : sequence.steps) {
            f.clock.now += step.afterMs;
            EXPECT_EQ(f.line.SetStatusMessage(step.text, step.flags), step.result)
                << sequence.name << ", step " << index;
            EXPECT_EQ(utf8(f.host.itemText), utf8(step.shown)) << sequence.name << ", step " << index;
            ++index;
        }
    }
}

TEST(StatusLine, ColoursStyleAndTheFlagsRemembered)
{
    struct Case {
        int flags;
        StatusStyle style;
        bool holdsPlainBack;
    };
    // With several colour flags the lowest bit decides: 0x2 | 0x4 is red and 0x4 | 0x8 is green.
    const Case cases[] = {
        {0, kNormal, false},   {0x2, kRed, true},   {0x4, kGreen, true},    {0x8, kNavy, true},
        {0x2 | 0x4, kRed, true}, {0x4 | 0x8, kGreen, true}, {0x10 | 0x20, kNormal, false},
    };
    for (const Case &c : cases) {
        Fixture f;
        // Starting from an error makes the plain cases prove something: they have to undo the red
        // style and allow plain messages again.
        f.line.SetStatusMessage(u"before", 0x2);
        // Well past the two seconds, so the error holds back none of the cases.
        f.clock.now += 5000;
        EXPECT_EQ(f.line.SetStatusMessage(u"text", c.flags), 1) << c.flags;
        EXPECT_EQ(f.host.style, c.style) << c.flags;
        EXPECT_EQ(f.line.plainMessagesAllowed(), !c.holdsPlainBack) << c.flags;
        EXPECT_EQ(f.line.lastStatusFlags(), c.flags);
        if (c.holdsPlainBack) {
            EXPECT_EQ(f.line.StatusMessageTime(), f.clock.now);
        }
    }

    // Clearing and empty texts leave the last flags as they were.
    Fixture f;
    f.line.SetStatusMessage(u"Saved", 0x4);
    // Without this wait the clearing call below would be held back by the success message.
    f.clock.now += 3000;
    f.line.SetStatusMessage(u"", 0x8);
    // The text is empty here too, yet the item is cleared: flag 0x1 takes effect before the rule
    // that an empty text changes nothing.
    f.line.SetStatusMessage(u"", 0x1);
    EXPECT_EQ(f.line.lastStatusFlags(), 0x4);
    EXPECT_EQ(f.host.itemText, u"");
}

TEST(StatusLine, BeepsOnlyWhenTheStatusBarIsVisibleOrTagsAreRemoved)
{
    struct Case {
        bool visible;
        int flags;
        int beeps;
    };
    // 0x10 asks for the beep. A hidden status bar silences it, unless 0x20 is set as well.
    const Case cases[] = {{true, 0x10, 1}, {false, 0x10, 0}, {false, 0x10 | 0x20, 1}, {true, 0, 0}};
    for (const Case &c : cases) {
        Fixture f;
        f.host.visible = c.visible;
        f.line.SetStatusMessage(u"x", c.flags);
        EXPECT_EQ(f.host.beeps, c.beeps) << c.visible << " " << c.flags;
    }
    // A suppressed message does not beep.
    Fixture f;
    f.line.SetStatusMessage(u"Error", 0x2);
    // The clock has not moved since the error, so this plain message is held back.
    EXPECT_EQ(f.line.SetStatusMessage(u"x", 0x10), 2);
    EXPECT_EQ(f.host.beeps, 0);
}

TEST(StatusLine, TagsLineFeedsAndTheCaption)
{
    Fixture f;
    // The ">" inside the quoted attribute does not end the tag; otherwise the rest of the
    // attribute would show up in the text.
    f.line.SetStatusMessage(u"<b>New</b> version: <a href=\"https://e.org/?a>b\">get it</a>", 0x20);
    EXPECT_EQ(utf8(f.host.itemText), "New version: get it");
    // An unclosed tag swallows everything up to the end of the text, while the space before it
    // stays.
    f.line.SetStatusMessage(u"keep <unclosed tag", 0x20);
    EXPECT_EQ(utf8(f.host.itemText), "keep ");

    // The caption receives the text after its line feeds are collapsed, the same as the item.
    f.line.SetStatusMessage(u"first\n\nsecond\nthird", 0x100);
    EXPECT_EQ(utf8(f.host.itemText), "first second third");
    EXPECT_EQ(utf8(f.host.caption), "first second third");

    // Without 0x100 the caption stays.
    f.line.SetStatusMessage(u"other", 0);
    EXPECT_EQ(utf8(f.host.caption), "first second third");
    // An ampersand reaches the item as it is; the item shows text plainly.
    f.line.SetStatusMessage(u"Tom & Jerry", 0);
    EXPECT_EQ(utf8(f.host.itemText), "Tom & Jerry");
}

TEST(StatusLine, TheRememberedNoticeIsAnnouncedOnceWhenNew)
{
    Fixture f;
    // 0x40 remembers the text, 0x80 adds the box for a new one, and 0x20 removes the tags.
    const int announce = 0x40 | 0x80 | 0x20;
    f.line.SetStatusMessage(u"<b>Version 2</b> is out", announce);
    f.line.SetStatusMessage(u"<b>Version 2</b> is out", announce);
    ASSERT_EQ(f.host.noticeBoxes.size(), 1u);
    EXPECT_EQ(utf8(f.host.noticeBoxes[0]), "Version 2 is out");
    // The remembered text keeps its tags although the box shows it without them.
    EXPECT_EQ(utf8(f.host.notice), "<b>Version 2</b> is out");

    // Remembered from an earlier run (a saved setting): no box.
    Fixture g;
    g.host.notice = u"Same";
    g.line.SetStatusMessage(u"Same", 0x40 | 0x80);
    EXPECT_TRUE(g.host.noticeBoxes.empty());
    // Compared with case; 0x40 alone remembers without a box.
    g.line.SetStatusMessage(u"same", 0x40 | 0x80);
    EXPECT_EQ(g.host.noticeBoxes.size(), 1u);
    g.line.SetStatusMessage(u"Quiet", 0x40);
    EXPECT_EQ(g.host.noticeBoxes.size(), 1u);
    EXPECT_EQ(utf8(g.host.notice), "Quiet");
}

TEST(StatusLine, CollapsingLineFeeds)
{
    // A run of line feeds becomes one space, even at the end of the text, where nothing is
    // trimmed. A carriage return is left in place.
    const std::pair<std::u16string, std::u16string> collapse[] = {
        {u"a\n\nb\nc", u"a b c"}, {u"a\n\n\n\n\nb", u"a b"}, {u"end\n", u"end "},
        {u"\n", u" "},            {u"no breaks", u"no breaks"}, {u"a\r\nb", u"a\r b"},
    };
    for (const auto &[in, out] : collapse)
        EXPECT_EQ(utf8(collapseLineFeeds(in)), utf8(out)) << utf8(in);
}
