// The window caption and the decisions of the main window's message box.
#include "mainwindow/Caption.h"

#include <QString>
#include <gtest/gtest.h>

using namespace vandrel::mainwindow;

namespace {
std::string utf8(std::u16string_view text)
{
    // The length is passed explicitly because a string view need not end in a zero.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}
} // namespace

TEST(Caption, BuildCaption)
{
    struct Case {
        bool shuttingDown;
        bool givenIsCurrent;
        std::optional<CaptionDocument> document;
        std::optional<std::string> expected;
    };
    // The order of precedence shows in the first two rows: shutting down gives its caption even
    // for a document that is not the current one, while otherwise a document that is not current
    // gives no caption at all. The "**" mark of the second field sits directly on the name and
    // comes before " - [READ-ONLY]". With an empty name the " - " separator goes too, leaving
    // "Vandrel Lite v15.06**".
    const Case cases[] = {
        {true, false, CaptionDocument{u"a.html", true, true}, "[shutting down]"},
        {false, false, CaptionDocument{u"a.html", false, false}, std::nullopt},
        {false, true, std::nullopt, "Vandrel Lite v15.06"},
        {false, true, CaptionDocument{u"a.html", false, false}, "Vandrel Lite v15.06 - a.html"},
        {false, true, CaptionDocument{u"a.html", true, false}, "Vandrel Lite v15.06 - a.html**"},
        {false, true, CaptionDocument{u"a.html", false, true}, "Vandrel Lite v15.06 - a.html - [READ-ONLY]"},
        {false, true, CaptionDocument{u"a.html", true, true}, "Vandrel Lite v15.06 - a.html** - [READ-ONLY]"},
        {false, true, CaptionDocument{u"", true, false}, "Vandrel Lite v15.06**"},
    };
    for (const Case &c : cases) {
        const auto caption = BuildCaption(c.shuttingDown, c.givenIsCurrent, c.document ? &*c.document : nullptr);
        // ASSERT rather than EXPECT, so that a mismatch ends the test before c.expected is
        // dereferenced while empty.
        ASSERT_EQ(caption.has_value(), c.expected.has_value());
        if (caption) {
            EXPECT_EQ(utf8(*caption), *c.expected);
        }
    }
}

TEST(Caption, MessageBoxPlan)
{
    struct Case {
        int flags;
        bool echo;
        int echoFlags;
        bool show;
        quint32 style;
        bool buttonIsResult;
    };
    // Combined flags have a precedence. 0x1 alone gives style 0x10010, but with 0x2 the style is
    // 0x10040, as for 0x2 alone, while echoFlags stays 0x2 from 0x1. Showing and echoing are
    // separate: 0x100 stops only the echo, 0x200 only the box, and then style is 0 and
    // buttonIsResult false even though 0x4 is set.
    const Case cases[] = {
        {0, true, 0, true, 0x10000, false},
        {0x1, true, 0x2, true, 0x10010, false},
        {0x2, true, 0, true, 0x10040, false},
        {0x1 | 0x2, true, 0x2, true, 0x10040, false},
        {0x4 | 0x1, true, 0x2, true, 0x10024, true},
        {0x400, true, 0, true, 0x10000, true},
        {0x100, false, 0, true, 0x10000, false},
        {0x200 | 0x4, true, 0, false, 0, false},
    };
    for (const Case &c : cases) {
        const MessageBoxPlan plan = planMessageBox(u"Text", u"Title", u"Instruction", c.flags);
        // The streamed flags name the failing row, in decimal: 0x400 prints as 1024.
        EXPECT_EQ(plan.echo, c.echo) << c.flags;
        EXPECT_EQ(plan.echoFlags, c.echoFlags) << c.flags;
        EXPECT_EQ(plan.show, c.show) << c.flags;
        EXPECT_EQ(plan.style, c.style) << c.flags;
        EXPECT_EQ(plan.buttonIsResult, c.buttonIsResult) << c.flags;
        EXPECT_EQ(utf8(plan.caption), "Title");
    }
    // An empty caption becomes the product name; an empty text echoes the
    // instruction.
    const MessageBoxPlan plan = planMessageBox(u"", u"", u"Instruction", 0);
    EXPECT_EQ(utf8(plan.caption), "Vandrel Lite");
    EXPECT_EQ(utf8(plan.echoText), "Instruction");
}

TEST(Caption, StandardNotices)
{
    const StandardNotice *none = standardNotice(0x1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(utf8(none->text), "There are no messages available.");
    EXPECT_EQ(utf8(none->caption), "Vandrel: No Messages");
    EXPECT_EQ(utf8(none->instruction), "No messages available.");
    const StandardNotice *later = standardNotice(0x2);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(utf8(later->caption), "Vandrel: Feature Not Available");
    for (int flag : {0x8, 0x20, 0x40}) {
        ASSERT_NE(standardNotice(flag), nullptr) << flag;
        EXPECT_EQ(utf8(standardNotice(flag)->caption), "Vandrel: Not Available");
    }
    // A flag without a standard notice yields a null pointer, so the result must be checked before
    // use.
    EXPECT_EQ(standardNotice(0x4), nullptr);
}
