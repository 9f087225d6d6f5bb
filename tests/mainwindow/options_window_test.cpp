// The options dialog with the main window's hooks, offscreen. The "Make
// Source Viewer" button: after "Validate Only" the engine's "Open in editor
// instead" option is offered to be turned off (only when an engine is set up
// and the option is on), Yes turns it off and stores the engine's settings,
// and the one-time View Source hint follows; "Open in Editor" asks nothing
// more. The Fonts and Colors preview shows the gutter the main editor shows.
#include "mainwindow/TZNTQEForm.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "dialogs/EditorOptionsForm.h"
#include "engine/EngineBinding.h"
#include "platform/EditView.h"
#include "box_recorder.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <map>

namespace {

using vandrel::test::BoxRecorder;
namespace taskbox = vandrel::taskbox;

// Keyed by {id, mask} and shared by the two fakes below, so a value seeded by a test is what the
// dialog reads, and what the dialog sets is what the test reads back. Looking up a missing key
// through operator[] inserts 0, so an option nobody seeded reads as off.
std::map<std::pair<int, unsigned>, int> g_engineFlags;
int g_writes = 0;

int32_t getFlag(int32_t, int32_t id, uint32_t mask)
{
    return g_engineFlags[{id, mask}];
}
int32_t setFlag(int32_t, int32_t id, uint32_t mask, int32_t on)
{
    g_engineFlags[{id, mask}] = on;
    return 0;
}
// Only counts the call and stores nothing, so a test can tell that saving was requested, and how
// often.
int32_t writeToRegistry(ZNTWindow, int32_t, int32_t)
{
    ++g_writes;
    return 0;
}

// The one-time hint window when it is shown, with its text.
QString shownHint()
{
    // A closed hint can still be among the top-level widgets, because close() by itself only hides
    // a widget; hence the visibility check. An empty result means that no visible hint with a text
    // box was found.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QVTipForm") && widget->isVisible())
            if (QWidget *text = widget->findChild<QWidget *>(QStringLiteral("TipTextBox")))
                return text->property("plainText").toString();
    return {};
}

void closeHints()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QVTipForm"))
            widget->close();
}

class OptionsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("options_window_test"); }
    void SetUp() override
    {
        BoxRecorder::instance().install();
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        form = new TZNTQEForm();
        prgptr->vol->ready = 1;
        // Assigned after the form is built, so the pointers hold these fakes when a test body
        // starts, whatever construction left in them.
        pfnZNTGetFlag = &getFlag;
        pfnZNTSetFlag = &setFlag;
        pfnZNTWriteToRegistry = &writeToRegistry;
    }
    void TearDown() override
    {
        closeHints();
        // A failed ASSERT leaves the test body early, possibly with the made-up handle 4 still
        // set. Back to -1, "none yet", before the window closes.
        prgptr->vol->configHandle = -1;
        vandrel::test::closeWindowAndProgram();
        // Cleared after the window and program are closed, so anything that runs during closing
        // still finds the fakes.
        pfnZNTGetFlag = nullptr;
        pfnZNTSetFlag = nullptr;
        pfnZNTWriteToRegistry = nullptr;
    }
    TZNTQEForm *form = nullptr;
};

TEST_F(OptionsWindowTest, ValidateOnlyOffersToTurnOffOpenInEditorThenShowsTheHint)
{
    struct Case {
        const char *what;
        int choice;       // the first question's button
        int handle;       // the engine's configuration handle; -1 none yet
        bool optionOn;    // "Open in editor instead"
        int answer;       // to "Disable Option and Save?"
        bool asked, turnedOff, hint;
    };
    const Case cases[] = {
        {"Yes turns the option off and stores it", taskbox::FirstCustom + 1, 4, true, taskbox::Yes, true, true, true},
        {"No keeps the option", taskbox::FirstCustom + 1, 4, true, taskbox::No, true, false, true},
        {"an option that is off asks nothing", taskbox::FirstCustom + 1, 4, false, taskbox::Yes, false, false, true},
        {"an engine not set up asks nothing", taskbox::FirstCustom + 1, -1, true, taskbox::Yes, false, false, true},
        {"Open in Editor asks nothing and shows no hint", taskbox::FirstCustom, 4, true, taskbox::Yes, false, false,
         false},
    };
    // The same key that the fakes build from their id and mask arguments, so the seed and the
    // final check address the entry the dialog uses.
    const std::pair<int, unsigned> option{ENGINE_OPT_OPEN_IN_EDITOR.id, ENGINE_OPT_OPEN_IN_EDITOR.mask};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoxRecorder &boxes = BoxRecorder::instance();
        boxes.install();
        // In the order the boxes open: the choice, Ok to the confirmation, then the reply to the
        // disable question. Cases that expect no question still script Yes, so a question asked by
        // mistake would also store the settings and fail the write count.
        boxes.answers = {c.choice, taskbox::Ok, c.answer};
        g_engineFlags.clear();
        g_engineFlags[option] = c.optionOn ? 1 : 0;
        g_writes = 0;
        prgptr->vol->configHandle = c.handle;
        // This bit lets the hint appear. It is set again for each case so that no case depends on
        // what an earlier one did to it.
        prgptr->iface->TipFlags |= 0x800;
        closeHints();

        TEditorOptionsForm dialog(form);
        auto *make = dialog.findChild<QPushButton *>(QStringLiteral("IEMakeSourceViewerBtn"));
        ASSERT_NE(make, nullptr);
        make->click();

        // Guards the two index accesses that follow; the exact number of boxes is checked after
        // them.
        ASSERT_GE(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].title, u"Vandrel: What Would You Like Vandrel to Do?");
        EXPECT_EQ(boxes.boxes[1].title, u"Vandrel"); // the change was made
        EXPECT_EQ(boxes.boxes.size(), c.asked ? 3u : 2u);
        if (c.asked) {
            EXPECT_EQ(boxes.boxes[2].title, u"Vandrel: Disable Option and Save?");
            EXPECT_EQ(boxes.boxes[2].instruction, u"Disable this option now and save the validator options?");
            EXPECT_EQ(boxes.boxes[2].content,
                      u"To validate only, the 'Open in editor instead' option on the Validation page of the "
                      u"Validator Engine Options should be disabled.");
        }
        // Without a Yes to the question the option must keep its seeded value. The first case goes
        // from 1 to 0 with one write; the second stays at 1 with none.
        EXPECT_EQ(g_engineFlags[option], c.turnedOff ? 0 : (c.optionOn ? 1 : 0));
        EXPECT_EQ(g_writes, c.turnedOff ? 1 : 0) << "the engine's settings stored";
        const QString hint = shownHint();
        EXPECT_EQ(hint.contains(QStringLiteral("'Validate Only' is recorded as the source viewer's choice.")), c.hint)
            << hint.toStdString();
    }
    // Once "Do not show this again" cleared its bit the hint stays away.
    closeHints();
    prgptr->iface->TipFlags &= ~0x800u;
    BoxRecorder::instance().install();
    // Two answers are enough here: with the handle at -1 the disable question is not expected.
    BoxRecorder::instance().answers = {taskbox::FirstCustom + 1, taskbox::Ok};
    prgptr->vol->configHandle = -1;
    TEditorOptionsForm dialog(form);
    dialog.findChild<QPushButton *>(QStringLiteral("IEMakeSourceViewerBtn"))->click();
    EXPECT_TRUE(shownHint().isEmpty());
}

TEST_F(OptionsWindowTest, ThePreviewShowsTheGutterOfTheMainEditor)
{
    form->resize(1000, 700);
    form->show();
    EditView *editor = form->ActiveEditView;
    ASSERT_NE(editor, nullptr);
    struct Case {
        bool numbers, foldBar, bookmarks;
    };
    // Each bar is on in at least one case and off in another, so a preview that always shows or
    // always hides a bar fails.
    const Case cases[] = {{true, true, false}, {false, false, true}, {true, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.numbers << c.foldBar << c.bookmarks);
        interfaceclass &ui = *prgptr->iface;
        ui.Flags40 = c.numbers ? (ui.Flags40 | 0x80) : (ui.Flags40 & ~0x80u);
        // Both bits live in Flags4, so each step changes its own bit and keeps the other.
        ui.Flags4 = c.foldBar ? (ui.Flags4 | 0x400) : (ui.Flags4 & ~0x400u);
        ui.Flags4 = c.bookmarks ? (ui.Flags4 | 0x800) : (ui.Flags4 & ~0x800u);
        // Brings the main editor in line with the changed flags before the preview is compared
        // with it.
        form->ApplyViewSettings(0);

        TEditorOptionsForm dialog(form);
        dialog.resize(900, 600);
        dialog.show();
        dialog.selectPage(QStringLiteral("Fonts and Colors"));
        EditView *preview = dialog.preview();
        ASSERT_NE(preview, nullptr);
        // The bars: line numbers, bookmarks, folding.
        const bool expected[] = {c.numbers, c.bookmarks, c.foldBar};
        // The order differs from the fields of Case: {true, true, false} means numbers and folding
        // on, so margins 0 and 2 have a width and margin 1 has none.
        for (int margin = 0; margin < 3; ++margin) {
            EXPECT_EQ(preview->marginWidth(margin) > 0, expected[margin]) << "bar " << margin;
            // Compares whether the bar is shown, not its exact width. Together with the check
            // against the flags, it also catches an editor that ignored them.
            EXPECT_EQ(preview->marginWidth(margin) > 0, editor->marginWidth(margin) > 0) << "bar " << margin;
        }
        // A width above zero does not prove that the margin displays numbers, so its type is
        // checked too.
        EXPECT_EQ(preview->marginLineNumbers(0), c.numbers);
        EXPECT_EQ(preview->tabWidth(), editor->tabWidth());
        dialog.reject();
    }
}

} // namespace
