// The drag-and-drop windows offscreen with the real engine of the program
// folder: dropped local files are validated or run through the chosen tool,
// a folder, a missing or unreadable file and an address that is no local
// file are reported and passed over, the tool dialog's radio items give
// their job types, and the window is shown, hidden and its menu kept in step.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/Settings.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "mainwindow/DropRules.h"
#include "mainwindow/DropWindows.h"
#include "box_recorder.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

using vandrel::mainwindow::TDragDropForm;
using vandrel::mainwindow::TDragDropToolForm;

// Bound to the one recorder's own lists, so the tests read and clear them directly. Several tests
// expect exactly one box without clearing first, so they depend on SetUp leaving this list empty.
std::vector<vandrel::test::RecordedBox> &g_boxes = vandrel::test::BoxRecorder::instance().boxes;
// Answers for the boxes still to come, filled by a test before the drop that will raise the
// question.
std::deque<int> &g_answers = vandrel::test::BoxRecorder::instance().answers;

std::vector<std::pair<int, std::u16string>> g_help;
// Put in place of pfnZNTDisplayHelpW while a Help button is clicked. It keeps the action and
// target and opens nothing. A null target is stored as empty text, since a string can't be built
// from a null pointer.
int32_t recordHelp(ZNTWindow, int32_t action, const ZNTChar *target, int32_t)
{
    g_help.emplace_back(action, target ? target : u"");
    return 0;
}

// Matches the form's loadEngine hook. SetUp checks vol->engineModule after the form is built, so
// an engine that fails to load stops the test before its body.
int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

// Bits of config->Flags40. The tools and iface objects have a Flags40 of their own with other
// meanings: in tools->Flags40 the bit 0x1 asks for the tool dialog at each drop.
constexpr uint32_t kUseValidator = 0x1;
constexpr uint32_t kUseTool = 0x2;

class DropWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("drop_window_test"); }
    // The order matters. The program object must exist before its settings are touched, and
    // loadEngine must be set before the form is constructed, because the engine is expected to be
    // loaded right after that. The new prgclass isn't kept here; the lines below reach it through
    // prgptr.
    void SetUp() override
    {
        vandrel::test::BoxRecorder::instance().install();
        g_help.clear();
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &realEngine;
        form = new TZNTQEForm();
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
        // A static value, so it outlives the form; TearDown puts 1500 back. At zero the drops
        // don't slow the tests down.
        TDragDropForm::dropPauseMs = 0;
        prgptr->tools->Flags40 &= ~0x1u; // no tool dialog at each drop
        // The bit goes in before the call, and the window then comes up visible. The menu command,
        // by contrast, changes this bit itself when it shows or hides the window.
        prgptr->iface->Flags40 |= 0x1000;
        form->ToggleDragDropWindow();
        ASSERT_NE(form->DragDropForm, nullptr);
        ASSERT_TRUE(temp.isValid());
    }
    // Runs even when an ASSERT in SetUp failed, so it relies on nothing SetUp may not have
    // reached, such as the drop window.
    void TearDown() override
    {
        TDragDropForm::dropPauseMs = 1500;
        vandrel::test::closeWindowAndProgram();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        return vandrel::test::writeTestFile(temp.filePath(name), bytes);
    }
    // A file that can't be opened reads as empty, so comparing it with the expected text fails
    // instead of passing unnoticed.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Replaces both choices at once and leaves the other bits alone: with 0x1 set, use(kUseTool)
    // leaves 0x2, not 0x3.
    void use(uint32_t bits)
    {
        prgptr->config->Flags40 = (prgptr->config->Flags40 & ~(kUseValidator | kUseTool)) | bits;
    }
    // Goes straight to the handler without a drop event. The tests look at boxes and files right
    // after it, so the handling has to be finished when it returns.
    void drop(const QList<QUrl> &urls) { form->DragDropForm->HandleDroppedFiles(urls); }
    // The tests' witness of whether the validator was used: they preset the name or start from an
    // empty one, then see whether a drop replaced it.
    QString lastValidated() const { return prgptr->tools->LastValidateToolFile.toQString(); }

    // Points to the current program's window; the exit test assigns it again when it starts the
    // program a second time.
    TZNTQEForm *form = nullptr;
    // Removed with its files when the fixture is destroyed, which comes after TearDown has closed
    // the window.
    QTemporaryDir temp;
};

} // namespace

// What the validator found in the dropped files shows once they are done:
// one box, a line for each file in drop order with its counts, and under
// "More..." each file's messages.
TEST_F(DropWindowTest, DroppedLocalFilesAreValidatedInDropOrderAndTheirResultsShown)
{
    use(kUseValidator);
    const QString first = writeFile(QStringLiteral("a.html"), "<!DOCTYPE html>\n<title>a</title>\n<p>a\n");
    const QString second = writeFile(QStringLiteral("b.css"), "p { color: red; }\n");
    const QString faults = vandrel::test::fixturePath("validate-faults.html");
    // A marker text: the drop has to leave the status line showing what it showed before.
    form->setStatusLabelText(QStringLiteral("before the drop"));
    drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(faults)});
    EXPECT_EQ(lastValidated(), faults);
    EXPECT_EQ(form->statusText(), QStringLiteral("before the drop"));

    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Validation Results");
    // The split keeps empty parts, so a line break after the last file's line would give four
    // entries and fail the count.
    const QStringList lines = QString::fromStdU16String(g_boxes[0].content).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    // The optional "s" lets both "1 error" and "0 errors" match. Capture 1 is the file name
    // without its folder, capture 2 the error count.
    const QRegularExpression counts(
        QStringLiteral("^(.+): (\\d+) errors?, (\\d+) warnings?, (\\d+) messages?, (\\d+) comments?\\.$"));
    int errors = 0;
    for (int i = 0; i < 3; ++i) {
        const QRegularExpressionMatch m = counts.match(lines[i]);
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(m.captured(1), QStringList({"a.html", "b.css", "validate-faults.html"})[i]);
        // Summed over all three files, because the details hold every file's messages in one text
        // and are counted as a whole below.
        errors += m.captured(2).toInt();
    }
    EXPECT_EQ(lines[1], QStringLiteral("b.css: 0 errors, 0 warnings, 0 messages, 0 comments."));
    // Without at least one error the comparison of the sum with the details could pass as 0
    // against 0.
    EXPECT_GT(counts.match(lines[2]).captured(2).toInt(), 0) << "the fixture's faults";
    const QString details = QString::fromStdU16String(g_boxes[0].expanded);
    // The name stands on a line of its own after a blank line, which sets its messages off from
    // those of the file before.
    EXPECT_TRUE(details.contains(QStringLiteral("\n\nvalidate-faults.html\n"))) << details.toStdString();
    EXPECT_EQ(details.count(QStringLiteral("Error in line")), errors);
}

TEST_F(DropWindowTest, ItemsThatAreNoReadableLocalFileAreReported)
{
    use(kUseValidator);
    const QString folder = temp.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = writeFile(QStringLiteral("locked.html"), "<p>secret</p>\n");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // The folder must be passable for others too. Otherwise the other user couldn't reach the
    // locked file at all, and the case would test an unreachable path instead of a file without
    // read permission.
    QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ExeOther | QFileDevice::ExeGroup);
    // shownName is what the box must quote: the plain path for a local file, the full address for
    // anything else.
    struct Case {
        const char *what;
        QUrl url;
        QString shownName;
    } cases[] = {
        {"a folder", QUrl::fromLocalFile(folder), folder},
        {"a missing file", QUrl::fromLocalFile(temp.filePath(QStringLiteral("gone.html"))),
         temp.filePath(QStringLiteral("gone.html"))},
        {"an address that is no local file", QUrl(QStringLiteral("https://example.org/page.html")),
         QStringLiteral("https://example.org/page.html")},
        {"a file without read permission", QUrl::fromLocalFile(locked), locked},
    };
    for (const Case &c : cases) {
        g_boxes.clear();
        // A name no drop here could store, so finding it afterwards shows that the validator never
        // got as far as recording a file.
        prgptr->tools->LastValidateToolFile = StrStoreW(u"untouched");
        // The superuser reads every file: the check runs as another user.
        const bool asOther = geteuid() == 0 && c.url == QUrl::fromLocalFile(locked);
        // setfsuid changes only the user id for file access, so the process remains root and can
        // switch back.
        if (asOther)
            setfsuid(65534);
        drop({c.url});
        // Switched back before the checks, because a failing ASSERT leaves the test at once and
        // the later tests would run with the wrong id.
        if (asOther)
            setfsuid(0);
        // Each drop holds a single item, so no files remain and the box reports the error without
        // asking whether to continue.
        ASSERT_EQ(g_boxes.size(), 1u) << c.what;
        EXPECT_EQ(g_boxes[0].title, u"Vandrel: Error Using Validator On Dropped File") << c.what;
        EXPECT_EQ(g_boxes[0].instruction, u"Error validating document.") << c.what;
        EXPECT_EQ(g_boxes[0].content,
                  u"An error occurred attempting to validate the document \"" + c.shownName.toStdU16String() + u"\".")
            << c.what;
        EXPECT_EQ(lastValidated(), QStringLiteral("untouched")) << c.what << ": the engine was not asked";
    }
}

TEST_F(DropWindowTest, AFailedFileAsksWhetherToGoOn)
{
    use(kUseValidator);
    const QString good = writeFile(QStringLiteral("good.html"), "<!DOCTYPE html>\n<title>g</title>\n");
    const QUrl missing = QUrl::fromLocalFile(temp.filePath(QStringLiteral("missing.html")));
    // The missing file comes first, so the answer decides whether the good one behind it is
    // reached: Yes gives the question and then the results, No gives the question alone.
    for (int answer : {vandrel::taskbox::Yes, vandrel::taskbox::No}) {
        g_boxes.clear();
        g_answers = {answer};
        // Emptied in each round; otherwise the No round would still find the good file's name from
        // the Yes round.
        prgptr->tools->LastValidateToolFile = StrStoreW();
        drop({missing, QUrl::fromLocalFile(good)});
        // Going on, the good file is validated and its result shown.
        ASSERT_EQ(g_boxes.size(), answer == vandrel::taskbox::Yes ? 2u : 1u);
        // The second box exists only after Yes; reading it after No would go past the end of the
        // list.
        if (answer == vandrel::taskbox::Yes) {
            EXPECT_EQ(g_boxes[1].title, u"Vandrel: Validation Results");
        }
        EXPECT_EQ(g_boxes[0].instruction, u"Continue processing?");
        EXPECT_NE(g_boxes[0].content.find(u"Do you want to continue processing the rest of the dropped files?"),
                  std::u16string::npos);
        EXPECT_EQ(lastValidated(), answer == vandrel::taskbox::Yes ? good : QString());
    }
}

TEST_F(DropWindowTest, NoChoiceMeansNothingIsDone)
{
    use(0);
    const QString page = writeFile(QStringLiteral("p.html"), "<p>x</p>\n");
    drop({QUrl::fromLocalFile(page)});
    // With neither bit set, the drop ends in this one box and the validator is never reached.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Drag And Drop Action Not Specified");
    EXPECT_EQ(g_boxes[0].instruction, u"Need to specify drag and drop action.");
    EXPECT_TRUE(lastValidated().isEmpty());
}

TEST_F(DropWindowTest, TheChosenToolRunsOnEachFileBeforeValidation)
{
    prgptr->tools->DefaultDragAndDropTool = 2; // Quick Uppercase
    const QString page = writeFile(QStringLiteral("t.html"), "<p class=\"x\">text</p>\n");
    use(kUseTool);
    drop({QUrl::fromLocalFile(page)});
    EXPECT_TRUE(g_boxes.empty());
    // Only the tag names change case; the attribute, its value and the text stay as written.
    EXPECT_EQ(readFile(page), QByteArray("<P class=\"x\">text</P>\n"));
    EXPECT_TRUE(lastValidated().isEmpty()) << "the tool alone validates nothing";

    // Works on the file the first drop changed, so getting the original bytes back shows that the
    // second tool really ran.
    prgptr->tools->DefaultDragAndDropTool = 1; // Quick Lowercase
    use(kUseTool | kUseValidator);
    drop({QUrl::fromLocalFile(page)});
    EXPECT_EQ(readFile(page), QByteArray("<p class=\"x\">text</p>\n"));
    EXPECT_EQ(lastValidated(), page);

    // With the dialog at each drop, Cancel leaves the file alone.
    prgptr->tools->Flags40 |= 0x1;
    // Set to uppercase again because the file is lowercase now: a tool that ran in spite of Cancel
    // would leave "<P" in it.
    prgptr->tools->DefaultDragAndDropTool = 2;
    bool asked = false;
    // Queued before the drop, since the modal dialog holds up the call until it is closed. The
    // timer fires inside the dialog's own event loop and rejects it; if no dialog is up by then,
    // asked stays false.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            asked = dialog->windowTitle() == QStringLiteral("Drag and Drop Default Tool Select");
            dialog->reject();
        }
    });
    drop({QUrl::fromLocalFile(page)});
    EXPECT_TRUE(asked);
    EXPECT_EQ(readFile(page), QByteArray("<p class=\"x\">text</p>\n"));
}

TEST_F(DropWindowTest, ToolDialogRadioItemsGiveTheJobTypes)
{
    prgptr->tools->DefaultDragAndDropTool = 11;
    TDragDropToolForm dialog(*form, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drag and Drop Default Tool Select"));
    // Children are returned in the order they were added, and the indexes below depend on it:
    // adding or moving a radio item means changing the types table too.
    const QList<QRadioButton *> radios = dialog.findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 8);
    EXPECT_TRUE(radios[2]->isChecked()); // Quick Quote
    // The job type for each radio position, not in numeric order: position 2 gives 11, which is
    // why the stored 11 has the third item checked at the start.
    const int types[] = {1, 2, 11, 3, 4, 5, 12, 13};
    for (int i = 0; i < 8; ++i) {
        radios[i]->click();
        EXPECT_EQ(dialog.selectedType(), types[i]) << radios[i]->text().toStdString();
    }
    dialog.selectType(99); // no such tool: the choice stays
    EXPECT_EQ(dialog.selectedType(), 13);
    // This is the choice that accept() must store at the end, in place of the 11 the dialog opened
    // with.
    dialog.selectType(3);
    QCheckBox *show = dialog.findChild<QCheckBox *>(QStringLiteral("ShowCheckBox"));
    ASSERT_NE(show, nullptr);
    EXPECT_FALSE(show->isChecked());
    show->setChecked(true);
    EXPECT_EQ(prgptr->tools->Flags40 & 0x1, 0u) << "the copy changes, not the settings";
    // Help opens its topic through the engine.
    const PfnZNTDisplayHelpW real = pfnZNTDisplayHelpW;
    pfnZNTDisplayHelpW = &recordHelp;
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help)->click();
    // Put back before the checks, so a failing ASSERT can't leave later code calling the recorder.
    pfnZNTDisplayHelpW = real;
    ASSERT_EQ(g_help.size(), 1u);
    EXPECT_EQ(g_help[0], std::make_pair(35002, std::u16string(u"draganddrop_defaulttool_dialog.htm")));
    // Only now are the type and the check box written to the settings, where type 3 and bit 0x1
    // must show up.
    dialog.accept();
    EXPECT_EQ(prgptr->tools->DefaultDragAndDropTool, 3);
    EXPECT_EQ(prgptr->tools->Flags40 & 0x1, 0x1u);
}

TEST_F(DropWindowTest, WindowIsShownHiddenAndItsMenuFollowsTheChoices)
{
    TDragDropForm *window = form->DragDropForm;
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vandrel Drag and Drop Window"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // Qt::Tool is made of several bits that it shares with other window types, so a bare "and"
    // would also be true for a dialog. Comparing with the full value rules that out.
    EXPECT_EQ(window->windowFlags() & Qt::Tool, Qt::Tool);
    EXPECT_TRUE(window->acceptDrops());

    // A place of the test's own choosing, so that the coordinates stored when the window is hidden
    // can't match by chance.
    window->move(40, 30);
    form->commands().action("DragDropViewDragDropWindow")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prgptr->iface->Flags40 & 0x1000, 0u);
    EXPECT_EQ(prgptr->iface->DragDropWindowLeft, 40);
    EXPECT_EQ(prgptr->iface->DragDropWindowTop, 30);
    form->commands().action("DragDropViewDragDropWindow")->trigger();
    EXPECT_TRUE(window->isVisible());

    struct Case {
        uint32_t bits;
        bool tool, validator;
    } cases[] = {{0, false, false}, {kUseValidator, false, true}, {kUseTool | kUseValidator, true, true}};
    for (const Case &c : cases) {
        use(c.bits);
        // Called directly because no menu is popped up here. The check marks are brought up to
        // date on opening, so without this call they would still show the previous case.
        window->popupMenuOpening();
        EXPECT_EQ(window->popupMenu()->findChild<QAction *>(QStringLiteral("DragDropPopupUseTool"))->isChecked(), c.tool);
        EXPECT_EQ(window->popupMenu()->findChild<QAction *>(QStringLiteral("DragDropPopupUseValidator"))->isChecked(),
                  c.validator);
        // The main window's menu is a second view of the same two bits and refreshes on its own
        // signal, so it is checked apart from the popup.
        emit form->commands().menu("DragAndDropMenu")->aboutToShow();
        EXPECT_EQ(form->commands().action("DragDropUseTool")->isChecked(), c.tool);
        EXPECT_EQ(form->commands().action("DragDropUseValidator")->isChecked(), c.validator);
    }
    // The two items that do nothing here are shown disabled.
    for (const char *name : {"DragDropConfigurationEditor", "DragDropBatchWizard"})
        EXPECT_FALSE(window->popupMenu()->findChild<QAction *>(QString::fromLatin1(name))->isEnabled()) << name;
    QAction *revalidate = window->popupMenu()->findChild<QAction *>(QStringLiteral("DragDropRevalidate"));
    prgptr->tools->LastValidateToolFile = StrStoreW();
    window->popupMenuOpening();
    EXPECT_FALSE(revalidate->isEnabled());
    // The test never creates this file: a stored name is enough to enable the item.
    prgptr->tools->LastValidateToolFile = StrStoreW(u"/tmp/x.html");
    window->popupMenuOpening();
    EXPECT_TRUE(revalidate->isEnabled());
    // The menu's own items flip the choices and hide the window.
    use(0);
    // Starting from no choice, the trigger must set 0x1 and leave the tool's bit clear.
    window->popupMenu()->findChild<QAction *>(QStringLiteral("DragDropPopupUseValidator"))->trigger();
    EXPECT_EQ(prgptr->config->Flags40 & (kUseTool | kUseValidator), kUseValidator);
    window->popupMenu()->findChild<QAction *>(QStringLiteral("DragDropHide"))->trigger();
    EXPECT_FALSE(window->isVisible());
}

// The drop window shown at exit keeps the place it was moved to: the next
// start shows it there.
TEST_F(DropWindowTest, ThePlaceOfTheShownWindowIsKeptAtExit)
{
    form->DragDropForm->move(60, 45);
    // The exit has to write the settings before the program is closed, since the second start
    // reads the place back through LoadConfiguration.
    ASSERT_TRUE(form->ExitSequence());
    vandrel::test::closeWindowAndProgram();
    vandrel::test::BoxRecorder::instance().install();
    // Repeats SetUp's start but neither sets the 0x1000 bit nor calls ToggleDragDropWindow: the
    // loaded settings alone must bring the window back. TearDown closes this second program.
    new prgclass(prgptr);
    // Loaded before the form is built, so the start finds the saved place and the shown bit
    // already there.
    ASSERT_TRUE(LoadConfiguration());
    vandrel::test::pointProgramFolderAtBuild();
    TZNTQEForm::loadEngine = &realEngine;
    form = new TZNTQEForm();
    // The window is expected only after this idle step, which SetUp runs after constructing the
    // form as well.
    form->scheduler().ApplicationEvents1Idle();
    EXPECT_EQ(prgptr->iface->DragDropWindowLeft, 60);
    EXPECT_EQ(prgptr->iface->DragDropWindowTop, 45);
    ASSERT_TRUE(prgptr->iface->Flags40 & 0x1000);
    ASSERT_NE(form->DragDropForm, nullptr);
    EXPECT_EQ(form->DragDropForm->pos(), QPoint(60, 45));
}
