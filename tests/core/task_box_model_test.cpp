// The message-box model: buttons, identifiers, default, Escape, texts and the
// changes to the caller's record, for every style and display flag.
#include "core/TaskBoxModel.h"

#include <gtest/gtest.h>

#include <string>

using namespace vandrel::taskbox;

namespace {

// Feeds message-box requests to the planning functions and checks the resulting Plan, so no window
// is ever opened. The style yields the standard buttons and the icon; the display flags and the
// optional record then add or remove buttons, choose the default and supply the extra texts. The
// plan also carries what must change in the caller's record, namely new flags and marks for texts
// to clear. Most rules are written as tables, and the helpers pull captions and identifiers out of
// a plan so that whole button rows can be compared.
std::vector<QString> captions(const Plan &plan)
{
    std::vector<QString> out;
    for (const Button &b : plan.customButtons)
        out.push_back(b.caption);
    return out;
}

// Keeps the button order, which matters because identifiers are handed out by position, starting
// at 100.
std::vector<int> ids(const Plan &plan)
{
    std::vector<int> out;
    for (const Button &b : plan.customButtons)
        out.push_back(b.id);
    return out;
}

// Attaches a record even when flags is 0. A plain Input has none, and the two cases differ: links,
// for instance, need a record that asks for them.
Input withInfo(unsigned style, uint32_t flags)
{
    Input input;
    input.style = style;
    input.title = QStringLiteral("Title");
    InfoSnapshot info;
    info.displayFlags = flags;
    input.info = info;
    return input;
}

} // namespace

TEST(TaskBoxModel, StyleTable)
{
    struct Case {
        unsigned style;
        std::vector<int> buttons;
        Icon icon;
        bool escape;
    };
    // The lowest hex digit picks the buttons and the next one the icon: 0x33 is Yes, No, Cancel
    // with a warning. Digits 2, 5 and 6 all give Retry and Cancel. An icon digit of 5 or 15 shows
    // no icon, and the bit 0x10000 changes neither choice.
    const std::vector<Case> cases = {
        {0x00, {Ok}, Icon::None, true},
        {0x11, {Ok, Cancel}, Icon::Error, true},
        {0x22, {Retry, Cancel}, Icon::Question, true},
        {0x33, {Yes, No, Cancel}, Icon::Warning, true},
        {0x44, {Yes, No}, Icon::Information, true},
        {0x05, {Retry, Cancel}, Icon::None, true},
        {0x56, {Retry, Cancel}, Icon::None, true},
        {0x10010, {Ok}, Icon::Error, true},
        {0x10024, {Yes, No}, Icon::Question, true},
        {0x10040, {Ok}, Icon::Information, true},
        {0x07, {Ok}, Icon::None, true}, // no standard buttons: a lone OK
        {0x0F, {Ok}, Icon::None, true},
        {0xF4, {Yes, No}, Icon::None, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.style));
        Input input;
        input.style = c.style;
        const Plan plan = planMessageBox(input);
        EXPECT_EQ(plan.standardButtons, c.buttons);
        EXPECT_EQ(plan.icon, c.icon);
        EXPECT_EQ(plan.escapeAllowed, c.escape);
        EXPECT_TRUE(plan.customButtons.empty());
        EXPECT_FALSE(plan.allowLinks); // no record: no links
    }
}

TEST(TaskBoxModel, EscapeRule)
{
    // Escape needs an answer it can stand for: Cancel, a lone OK, or the plain pair of Yes and No.
    EXPECT_TRUE(escapeAllowed({Ok}));
    EXPECT_TRUE(escapeAllowed({Yes, No}));
    EXPECT_TRUE(escapeAllowed({Retry, Cancel}));
    EXPECT_TRUE(escapeAllowed({Yes, No, Cancel}));
    EXPECT_FALSE(escapeAllowed({}));
    EXPECT_FALSE(escapeAllowed({Yes}));
    EXPECT_FALSE(escapeAllowed({No}));
    EXPECT_FALSE(escapeAllowed({Retry}));
    // An OK beside Yes and No takes the permission away again, so the pair counts only when it
    // stands alone.
    EXPECT_FALSE(escapeAllowed({Ok, Yes, No}));

    // A Save and Don't Save question without Cancel: only with EscapeCancels.
    for (const bool cancels : {false, true}) {
        // RemoveOk really empties the standard buttons here because custom ones remain. Without
        // any, a lone OK would be kept, as the display flag table shows.
        Input input = withInfo(0x20, RemoveOk | (cancels ? EscapeCancels : 0u));
        input.info->customButtons = {QStringLiteral("&Save"), QStringLiteral("Do&n't Save")};
        const Plan plan = planMessageBox(input);
        EXPECT_TRUE(plan.standardButtons.empty());
        EXPECT_EQ(plan.escapeAllowed, cancels);
    }
}

TEST(TaskBoxModel, DisplayFlagTable)
{
    struct Case {
        std::string name;
        unsigned style;
        uint32_t flags;
        std::vector<QString> custom;
        std::vector<int> standard;
        // -1 means that no default was chosen. 100 is the first custom button, while 0 matches no
        // button at all.
        int defaultId;
        bool escape;
        // The flags as they stand after planning, including those that a button pair switched on.
        uint32_t flagsAfter;
    };
    const QString save = QStringLiteral("&Save"), dontSave = QStringLiteral("Do&n't Save");
    const QString reload = QStringLiteral("&Reload"), dontReload = QStringLiteral("Do&n't Reload"),
                  reloadAll = QStringLiteral("Reload &All");
    // A Save or Reload pair turns on 0x10, which removes OK, and 0x8, which adds Cancel: 0x200
    // becomes 0x218. With 0x400 the Cancel part is left out, so 0x600 becomes only 0x610 and
    // Escape is lost. The Reload pair sets the default to 100, which by position is Reload when
    // alone but Save when both pairs are shown.
    const std::vector<Case> cases = {
        {"0x8 adds Cancel", 0, 0x8, {}, {Ok, Cancel}, -1, true, 0x8},
        {"0x8 with Cancel present", 1, 0x8, {}, {Ok, Cancel}, -1, true, 0x8},
        {"0x10 removes OK", 1, 0x10, {}, {Cancel}, -1, true, 0x10},
        {"0x10 on OK alone leaves a lone OK", 0, 0x10, {}, {Ok}, -1, true, 0x10},
        {"0x200 Save pair with Cancel", 0, 0x200, {save, dontSave}, {Cancel}, 0, true, 0x218},
        {"0x200|0x400 no Cancel", 0, 0x600, {save, dontSave}, {}, 0, false, 0x610},
        {"0x800 Reload pair", 0, 0x800, {reload, dontReload}, {Cancel}, 100, true, 0x818},
        {"0x800|0x1000|0x400", 0, 0x1C00, {reload, dontReload, reloadAll}, {}, 100, false, 0x1C10},
        {"0x1000 alone adds nothing", 0, 0x1000, {}, {Ok}, -1, true, 0x1000},
        {"0x400 alone changes nothing", 4, 0x400, {}, {Yes, No}, -1, true, 0x400},
        {"Save and Reload together", 0, 0xA00, {save, dontSave, reload, dontReload}, {Cancel}, 100, true, 0xA18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Plan plan = planMessageBox(withInfo(c.style, c.flags));
        EXPECT_EQ(captions(plan), c.custom);
        EXPECT_EQ(plan.standardButtons, c.standard);
        EXPECT_EQ(plan.defaultId, c.defaultId);
        EXPECT_EQ(plan.escapeAllowed, c.escape);
        EXPECT_EQ(plan.displayFlags, c.flagsAfter);
    }
}

TEST(TaskBoxModel, CustomButtonsFollowThePairs)
{
    Input input = withInfo(StyleYesNoQuestion, Hyperlinks);
    input.info->customButtons = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
    Plan plan = planMessageBox(input);
    EXPECT_EQ(plan.standardButtons, (std::vector<int>{Yes, No}));
    EXPECT_EQ(ids(plan), (std::vector<int>{100, 101, 102}));
    // Neither the flags nor the record name a default here, so the plan reports none.
    EXPECT_EQ(plan.defaultId, -1);

    // The Save pair goes in front and takes 100 and 101, which moves "One" from 100 to 102. A
    // caller that reads results by identifier has to allow for this shift.
    input.info->displayFlags = SaveButtons;
    input.info->defaultButton = 102;
    plan = planMessageBox(input);
    EXPECT_EQ(captions(plan), (std::vector<QString>{QStringLiteral("&Save"), QStringLiteral("Do&n't Save"),
                                                    QStringLiteral("One"), QStringLiteral("Two"),
                                                    QStringLiteral("Three")}));
    EXPECT_EQ(ids(plan), (std::vector<int>{100, 101, 102, 103, 104}));
    EXPECT_EQ(plan.defaultButton, 0); // the pair resets the record's default
    EXPECT_EQ(plan.defaultId, 0);     // which names no button
    // The pair adds Cancel to the buttons of the style. Yes and No stay, since only OK is removed.
    EXPECT_EQ(plan.standardButtons, (std::vector<int>{Yes, No, Cancel}));

    // Without a pair the record's own default is used unchanged, here 101 for "Two".
    input.info->displayFlags = 0;
    input.info->defaultButton = 101;
    EXPECT_EQ(planMessageBox(input).defaultId, 101);
}

TEST(TaskBoxModel, LinksCommandLinksAndCheckBox)
{
    Input input = withInfo(0, Hyperlinks | CommandLinks | VerifyChecked);
    input.info->verifyText = QStringLiteral("Do not show again");
    Plan plan = planMessageBox(input);
    EXPECT_TRUE(plan.allowLinks);
    EXPECT_TRUE(plan.commandLinks);
    EXPECT_TRUE(plan.verifyChecked);
    EXPECT_TRUE(plan.verifyResultBit);
    EXPECT_EQ(plan.verifyText, QStringLiteral("Do not show again"));

    input.info->displayFlags = 0;
    plan = planMessageBox(input);
    EXPECT_FALSE(plan.allowLinks);
    EXPECT_FALSE(plan.commandLinks);
    EXPECT_FALSE(plan.verifyChecked);
    // The verify text is still set at this point, so this bit follows the display flags and not
    // the presence of a check box text.
    EXPECT_FALSE(plan.verifyResultBit);

    // The check box state lives in bit 0x100. Ticking adds it and unticking removes it, while
    // other bits such as 0x1 are kept.
    EXPECT_EQ(flagsAfterVerify(0x1, true), 0x101u);
    EXPECT_EQ(flagsAfterVerify(0x101, false), 0x1u);
}

TEST(TaskBoxModel, NextBoxOnlyTexts)
{
    Input input = withInfo(0, InstructionOnce | FooterOnce | ExpandedOnce | Hyperlinks);
    // Both the record and the argument give an instruction. The record's wins.
    input.info->instruction = QStringLiteral("Info instruction");
    input.info->footer = QStringLiteral("Footer");
    input.info->footerIcon = FooterWarning;
    input.info->expandedText = QStringLiteral("More text");
    input.instruction = QStringLiteral("Argument instruction");
    Plan plan = planMessageBox(input);
    EXPECT_EQ(plan.instruction, QStringLiteral("Info instruction"));
    EXPECT_EQ(plan.footer, QStringLiteral("Footer"));
    EXPECT_EQ(plan.footerIcon, int(FooterWarning));
    EXPECT_EQ(plan.expandedText, QStringLiteral("More text"));
    // The captions were left empty in the record, so the built-in ones are filled in.
    EXPECT_EQ(plan.collapseCaption, QStringLiteral("More..."));
    EXPECT_EQ(plan.expandCaption, QStringLiteral("Less..."));
    // The marks tell the caller which record texts to empty, so that they do not appear again in
    // the next box.
    EXPECT_TRUE(plan.clearInstruction);
    EXPECT_TRUE(plan.clearFooter);
    EXPECT_TRUE(plan.clearExpandedText);
    // The three once-flags are used up together with their texts, and the unrelated Hyperlinks
    // flag survives.
    EXPECT_EQ(plan.displayFlags, uint32_t(Hyperlinks));

    // Without the once-flags the texts stay.
    input.info->displayFlags = Hyperlinks;
    input.info->collapseCaption = QStringLiteral("Details");
    input.info->expandCaption = QStringLiteral("Hide");
    plan = planMessageBox(input);
    EXPECT_FALSE(plan.clearInstruction || plan.clearFooter || plan.clearExpandedText);
    EXPECT_EQ(plan.collapseCaption, QStringLiteral("Details"));
    EXPECT_EQ(plan.expandCaption, QStringLiteral("Hide"));

    // An empty text keeps its once-flag for the next box that has one.
    input.info->footer.clear();
    input.info->displayFlags = FooterOnce;
    plan = planMessageBox(input);
    EXPECT_FALSE(plan.clearFooter);
    EXPECT_EQ(plan.displayFlags, uint32_t(FooterOnce));
}

TEST(TaskBoxModel, InstructionFallsBackToTheTitle)
{
    Input input;
    input.title = QStringLiteral("The title");
    input.content = QStringLiteral("Body");
    EXPECT_EQ(planMessageBox(input).instruction, QStringLiteral("The title"));
    // Assigning an empty QString still counts as giving an instruction, so the title is not used.
    // Only an instruction that was never set falls back to it.
    input.instruction = QString();
    EXPECT_EQ(planMessageBox(input).instruction, QString()); // given, but empty
    input.instruction = QStringLiteral("Given");
    EXPECT_EQ(planMessageBox(input).instruction, QStringLiteral("Given"));
    EXPECT_EQ(planMessageBox(input).content, QStringLiteral("Body"));
    EXPECT_EQ(planMessageBox(input).title, QStringLiteral("The title"));
}

TEST(TaskBoxModel, InputBox)
{
    // SaveButtons, VerifyChecked and Hyperlinks are passed on purpose: an input box must ignore
    // them, while the once-only footer still has to work.
    Input input = withInfo(1, SaveButtons | FooterOnce | VerifyChecked | Hyperlinks);
    input.info->customButtons = {QStringLiteral("Use")};
    input.info->defaultButton = 100;
    input.info->verifyText = QStringLiteral("ignored");
    input.info->footer = QStringLiteral("Foot");
    const Plan plan = planInputBox(input);
    EXPECT_EQ(captions(plan), (std::vector<QString>{QStringLiteral("Use")}));
    EXPECT_EQ(plan.standardButtons, (std::vector<int>{Ok, Cancel}));
    // The record's default survives because no Save pair is added that would reset it to 0.
    EXPECT_EQ(plan.defaultId, 100);
    // The check box text is dropped although the record supplies one.
    EXPECT_TRUE(plan.verifyText.isEmpty());
    EXPECT_FALSE(plan.allowLinks);
    EXPECT_TRUE(plan.clearFooter);
    EXPECT_TRUE(plan.escapeAllowed);
}

TEST(TaskBoxModel, FallbackTextTable)
{
    struct Case {
        std::string name;
        QString footer;
        int icon;
        QString expected;
    };
    // The plain text version adds the footer after a blank line. Warning and error icons become a
    // word in front of it, the information icon adds nothing, and an empty footer leaves the body
    // alone even when an icon is set.
    const std::vector<Case> cases = {
        {"warning footer", QStringLiteral("Careful."), FooterWarning, QStringLiteral("Body\n\nWARNING! Careful.")},
        {"error footer", QStringLiteral("Broken."), FooterError, QStringLiteral("Body\n\nERROR! Broken.")},
        {"information footer", QStringLiteral("Note."), FooterInformation, QStringLiteral("Body\n\nNote.")},
        {"no footer", QString(), FooterWarning, QStringLiteral("Body")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InfoSnapshot info;
        info.footer = c.footer;
        info.footerIcon = c.icon;
        EXPECT_EQ(fallbackText(QStringLiteral("Body"), info), c.expected);
    }
    // With no record there is no footer to add, so the body comes back unchanged.
    EXPECT_EQ(fallbackText(QStringLiteral("Body"), std::nullopt), QStringLiteral("Body"));
}
