// Validation in the main window, offscreen, with the real validator engine
// of the program folder: a page with known faults is opened in a tab and
// validated with F6; the status line counts, the results list, the markers
// and the caret on each message's line and character are checked. Then the
// rules around it: next and previous message, the 750 ms guard, blank
// documents, Validate All and its summary, the count text.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "command_driver.h"
#include "mainwindow/EditorViewSettings.h"
#include "mainwindow/ResultsWindow.h"
#include "manual_time.h"
#include "table_result.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "test_env.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <deque>

namespace {

using vandrel::test::fixturePath;
using vandrel::test::TableResult;

struct Box {
    std::u16string title, instruction, content;
    bool verifyChecked = false;
};
std::vector<Box> g_boxes;
std::deque<int> g_answers; // scripted answers, else the first standard button
bool g_uncheckVerify = false;

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction,
              QVTDInfo *info)
{
    Box box{title ? title : u"", instruction ? instruction : u"", content ? content : u""};
    if (info) {
        box.verifyChecked = info->displayFlags & vandrel::taskbox::VerifyChecked;
        info->result = g_uncheckVerify ? 0 : (box.verifyChecked ? 1 : 0);
    }
    g_boxes.push_back(box);
    if (g_answers.empty())
        return vandrel::taskbox::Ok;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

class ValidationWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vandrel::test::startOffscreenApplication("validation_window_test");
    }
    void SetUp() override
    {
        g_boxes.clear();
        g_answers.clear();
        g_uncheckVerify = false;
        vandrel::setMessageBoxHandler(&recordBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &realEngine;
        form = new TZNTQEForm();
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->scheduler().ApplicationEvents1Idle(); // finishes the start
        prgptr->vol->ready = 1;
        form->useMessageTimers(timers);
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        fileinfoclass::setResultReader(nullptr);
        vandrel::test::closeWindowAndProgram();
    }
    int open(const QString &path) { return vandrel::test::openInWindow(form, path); }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    fileinfoclass *current() const { return form->getCurrentFileInfo(); }
    vandrel::mainwindow::ResultsWindow &results() const { return *form->resultsWindow(); }
    EditView *view() const { return form->ActiveEditView; }
    // The caret as 1-based line and 1-based character in UTF-16 units.
    std::pair<int, int> caret() const
    {
        const EditDocument *doc = view()->editDocument();
        const int position = view()->caretPosition();
        const int line = doc->lineFromPosition(position);
        return {line + 1, position - doc->lineStart(line) + 1};
    }
    // Presses F6 where the user would: in the editor, after an idle pass
    // has enabled the commands for the current document.
    void pressF6()
    {
        form->scheduler().ApplicationEvents1Idle();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_F6);
    }
    int countProblems() const
    {
        int n = 0;
        for (int type : results().rowTypes())
            n += type == 1 || type == 2;
        return n;
    }

    TZNTQEForm *form = nullptr;
    vandrel::test::ManualTimers timers;
    QTemporaryDir temp;
};

} // namespace

TEST_F(ValidationWindowTest, F6ValidatesThePageListsItsMessagesAndEachOneLeadsToItsLineAndCharacter)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    fileinfoclass *page = current();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(results().listShown()); // the notice until the first validation
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("MessagesPanel"))->text(),
              QStringLiteral("You must first validate the document (F6 or click here) to see the messages."));

    pressF6();
    ASSERT_GE(page->resultHandle, 0);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_TRUE(form->ResultsPanel->isVisible());
    EXPECT_TRUE(results().listShown());
    EXPECT_EQ(form->statusText().toStdString(), "6 errors, 0 warnings, 1 message, 0 comments.");

    // The engine's order; columns type, line, text.
    static constexpr const char16_t *kNoAlt =
        u"<img> lacks the attribute \"alt\": give every image a text alternative (empty for a decoration).";
    struct Row {
        const char16_t *type;
        const char16_t *line;
        const char16_t *text;
        int character; // 1-based, UTF-16 units; 0 without a place
    };
    const Row rows[] = {
        {u"Message", u"", u"Document content looks like HTML5", 0},
        // after a tab (one unit)
        {u"Error", u"5", kNoAlt, 6},
        // after a character above U+FFFF (two units)
        {u"Error", u"6", kNoAlt, 7},
        {u"Error", u"7", u"Element <b> is never closed.", 8},
        {u"Error", u"7", u"Stray end tag </i>: no such element is open.", 15},
        {u"Error", u"7", u"End tag </p> while <b> was still open.", 19},
        // The <b> left open goes on after the paragraph, as browsers read it.
        {u"Error", u"8", u"End tag </body> while <b> was still open.", 1},
    };
    QTreeWidget *list = results().ResultsListView;
    ASSERT_EQ(list->topLevelItemCount(), int(std::size(rows)));
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        SCOPED_TRACE(i);
        const QTreeWidgetItem *item = list->topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdU16String(), rows[i].type);
        EXPECT_EQ(item->text(1).toStdU16String(), rows[i].line);
        EXPECT_EQ(item->text(2).toStdU16String(), rows[i].text);
    }

    // A marker per placed message; the error lines are coloured.
    const EditDocument *doc = page->document;
    EXPECT_EQ(doc->markerCount(0), 6);
    for (int line = 0; line < doc->lineCount(); ++line)
        EXPECT_EQ(doc->lineKind(line), line >= 4 && line <= 7 ? 1 : 0) << line;

    // Each message puts the caret on its line and character; the text there
    // is what the message is about.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        if (rows[i].character == 0)
            continue;
        timers.advance(1000);
        results().selectRow(i);
        const std::pair<int, int> expected{QString::fromUtf16(rows[i].line).toInt(), rows[i].character};
        EXPECT_EQ(caret(), expected);
        EXPECT_EQ(page->selectedMessage, results().messageAt(i));
        EXPECT_FALSE(results().detailText().empty());
    }
    // After the 4-byte character (two UTF-16 units) on line 6 the caret
    // stands on the image's tag.
    timers.advance(1000);
    results().selectRow(2);
    EXPECT_EQ(doc->text().substr(size_t(view()->caretPosition()), 4), u"<img");
}

TEST_F(ValidationWindowTest, NextAndPreviousMessageWrapAndOnlyProblemsStopsAfterTheLast)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    // Without a result, Next Message validates.
    form->ViewNextMessageClick(nullptr);
    ASSERT_GE(current()->resultHandle, 0);
    // By line: the message without a line comes last, after the last
    // warning.
    form->ResultsListViewColumnClick(1);
    const int rows = results().rowCount();
    ASSERT_GE(rows, 3);
    const std::vector<int> types = results().rowTypes();
    int lastProblem = -1;
    for (int i = 0; i < rows; ++i)
        if (types[size_t(i)] == 1 || types[size_t(i)] == 2)
            lastProblem = i;
    ASSERT_GE(lastProblem, 0);
    ASSERT_LT(lastProblem, rows - 1);

    enum Command { Next, Previous, NextProblem };
    struct Step {
        int selectFirst; // -1: clear the selection
        Command command;
        int expected;
    };
    const Step steps[] = {
        {-1, Next, 0},
        {rows - 1, Next, 0},        // the last wraps to the first
        {0, Previous, rows - 1},    // the first wraps to the last
        {-1, Previous, rows - 1},   // none selected starts at the last
        {1, Previous, 0},
        {lastProblem, NextProblem, lastProblem}, // nothing after the last problem
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command * 100 + step.selectFirst);
        timers.advance(1000);
        if (step.selectFirst < 0)
            results().clearSelection();
        else
            results().selectRow(step.selectFirst);
        timers.advance(1000);
        switch (step.command) {
        case Next: form->ViewNextMessageClick(nullptr); break;
        case Previous: form->ViewPreviousMessageClick(nullptr); break;
        case NextProblem: form->GoToNextMessage(nullptr, 2); break;
        }
        EXPECT_EQ(results().selectedRow(), step.expected);
    }
    // Only problems from the start: the first error or warning.
    results().clearSelection();
    form->GoToNextMessage(nullptr, 2);
    const int first = results().selectedRow();
    ASSERT_GE(first, 0);
    EXPECT_TRUE(types[size_t(first)] == 1 || types[size_t(first)] == 2);
    for (int i = 0; i < first; ++i)
        EXPECT_FALSE(types[size_t(i)] == 1 || types[size_t(i)] == 2);
}

TEST_F(ValidationWindowTest, TheSameMessageAgainWithin750MillisecondsMovesTheCaretOnce)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    form->ToolsValidateClick(nullptr);
    msginfoclass *message = results().messageAt(1);
    ASSERT_NE(message, nullptr);
    form->GoToMessage(message, 2);
    const int at = view()->caretPosition();
    struct Step {
        int advanceMs;
        bool moves;
    };
    const Step steps[] = {{100, false}, {649, false}, {1, true}, {10, false}, {750, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE(timers.clock.now);
        view()->setCaretPosition(0);
        timers.advance(step.advanceMs);
        form->GoToMessage(message, 2);
        EXPECT_EQ(view()->caretPosition(), step.moves ? at : 0);
    }
    // Another message goes at once.
    view()->setCaretPosition(0);
    form->GoToMessage(results().messageAt(3), 2);
    EXPECT_NE(view()->caretPosition(), 0);
}

TEST_F(ValidationWindowTest, ABlankDocumentOffersOpeningWithOneDocumentAndExplainsWithTwo)
{
    struct Case {
        int documents;
        std::u16string caption;
        std::u16string instruction;
    };
    const Case cases[] = {
        {1, u"Vandrel: Open Document Now?", u"Open a document now?"},
        {2, u"Vandrel: Empty Document", u"The current document is empty and cannot be validated."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.documents);
        ASSERT_EQ(open(writeFile(QStringLiteral("blank%1.html").arg(c.documents), "  \n\t\n")), 0);
        ASSERT_EQ(int(prgptr->vol->filearray->count), c.documents);
        g_boxes.clear();
        g_answers = {vandrel::taskbox::No};
        // F6 is disabled on a blank document; the notice panel still asks.
        form->scheduler().ApplicationEvents1Idle();
        EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("ValidateMenuItem"))->isEnabled());
        QTest::mouseClick(results().MessagesPanel, Qt::LeftButton);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].title, c.caption);
        EXPECT_EQ(g_boxes[0].instruction, c.instruction);
        EXPECT_LT(current()->resultHandle, 0); // nothing was validated
    }
}

TEST_F(ValidationWindowTest, ValidateAllCountsWhatCouldAndCouldNotBeValidated)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    ASSERT_EQ(open(writeFile(QStringLiteral("notes.txt"), "plain text\n")), 0);
    ASSERT_EQ(open(writeFile(QStringLiteral("broken.html"), "<!DOCTYPE html>\n<html><head><title>t</title></head>"
                                                                 "<body>\n<p><b>x</i></p>\n</body></html>\n")),
              0);
    ASSERT_EQ(int(prgptr->vol->filearray->count), 3);
    fileinfoclass *shown = current();
    prgptr->iface->Flags4 |= 0x800000;
    g_boxes.clear();
    form->ToolsValidateAllClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Validate All Results");
    EXPECT_EQ(g_boxes[0].instruction, u"The 'validate all' results are...");
    EXPECT_TRUE(g_boxes[0].verifyChecked);
    EXPECT_EQ(g_boxes[0].content.substr(0, 52), u"2 documents validated\n1 document can't be validated\n");
    EXPECT_EQ(current(), shown);
    for (uint32_t i = 0; i < prgptr->vol->filearray->extent(); ++i) {
        fileinfoclass *document = prgptr->vol->filearray->at(i);
        EXPECT_EQ(document->resultHandle >= 0, document->fileType == 1) << i;
    }
    // The current document's counts are on the status line.
    EXPECT_TRUE(form->statusText().endsWith(QStringLiteral(" comments.")));

    // Unticking "Show these results" turns the summary off.
    g_uncheckVerify = true;
    form->ToolsValidateAllClick(nullptr);
    EXPECT_EQ(prgptr->iface->Flags4 & 0x800000, 0u);
    g_boxes.clear();
    form->ToolsValidateAllClick(nullptr);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ValidationWindowTest, TheStatusLineCountsFollowTheResult)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    TableResult table;
    fileinfoclass::setResultReader(&table);
    struct Case {
        int errors, warnings, messages, comments;
        const char *text;
    };
    const Case cases[] = {
        {1, 0, 0, 0, "1 error, 0 warnings, 0 messages, 0 comments."},
        {2, 1, 0, 5, "2 errors, 1 warning, 0 messages, 5 comments."},
    };
    int handle = 900;
    for (const Case &c : cases) {
        table.counts[0] = c.errors;
        table.counts[1] = c.warnings;
        table.counts[2] = c.messages;
        table.counts[3] = c.comments;
        current()->setResultHandle(handle++, 0);
        form->UpdateMessageCountStatus();
        EXPECT_EQ(form->statusText().toStdString(), c.text);
    }
}

TEST_F(ValidationWindowTest, ThePopupEnablesByResultAndTheListSortsAndCopies)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    vandrel::mainwindow::ResultsWindow &window = results();
    form->ResultsPopupMenuPopup(window.ResultsPopupMenu);
    EXPECT_TRUE(window.ResultsPopupValidate->isEnabled());
    EXPECT_FALSE(window.ResultsPopupClear->isEnabled());
    EXPECT_FALSE(window.ResultsPopupCopyToClipboard->isEnabled());
    EXPECT_FALSE(window.ResultsPopupMessageOptions->isVisible());
    EXPECT_FALSE(window.ResultsPopupExportLinksAll->isEnabled());
    EXPECT_FALSE(window.ResultsPopupMenu->actions().front()->isSeparator());

    form->ToolsValidateClick(nullptr);
    form->ResultsPopupMenuPopup(window.ResultsPopupMenu);
    EXPECT_TRUE(window.ResultsPopupClear->isEnabled());
    EXPECT_TRUE(window.ResultsPopupCopyToClipboard->isEnabled());

    // The type column twice: ascending then descending; then the line column.
    auto column = [&](int c) {
        QStringList out;
        for (int i = 0; i < window.rowCount(); ++i)
            out << window.ResultsListView->topLevelItem(i)->text(c);
        return out;
    };
    form->ResultsListViewColumnClick(0);
    QStringList types = column(0);
    EXPECT_EQ(types.front(), QStringLiteral("Error"));
    form->ResultsListViewColumnClick(0);
    EXPECT_EQ(column(0).front(), QStringLiteral("Message"));
    form->ResultsListViewColumnClick(1);
    QStringList lines = column(1);
    EXPECT_EQ(lines.back(), QString()); // no line sorts last
    EXPECT_EQ(lines.front(), QStringLiteral("5"));

    // Copy all, then the selected message alone.
    QApplication::clipboard()->clear();
    window.ResultsPopupCopyToClipboardInText->trigger();
    const QString all = QApplication::clipboard()->text();
    EXPECT_TRUE(all.startsWith(QStringLiteral("\r\nValidator message export for \""))) << all.toStdString();
    timers.advance(1000);
    window.selectRow(0);
    window.ResultsPopupCopySelectedToClipboardInText->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "Error in line 5 at character 6: <img> lacks the attribute \"alt\": give every image a text "
              "alternative (empty for a decoration).\n");
    // Ctrl+C in the list copies the selected message too.
    QApplication::clipboard()->clear();
    QTest::keyClick(window.ResultsListView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "Error in line 5 at character 6: <img> lacks the attribute \"alt\": give every image a text "
              "alternative (empty for a decoration).\n");

    // Clearing the results brings the notice back.
    window.ResultsPopupClear->trigger();
    EXPECT_LT(current()->resultHandle, 0);
    EXPECT_FALSE(window.listShown());
    EXPECT_EQ(window.rowCount(), 0);
}

// The results pop-up's options, each set through its item and tried both
// ways on the same page.
TEST_F(ValidationWindowTest, TheResultsOptionsDecideTheJumpTheSelectionTheFocusAndTheDetail)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    interfaceclass &ui = *prgptr->iface;
    auto set = [this](const char *item, const std::uint32_t &word, std::uint32_t bit, bool on) {
        QAction *action = form->commands().action(item);
        ASSERT_NE(action, nullptr) << item;
        if (bool(word & bit) != on)
            action->trigger();
        ASSERT_EQ(bool(word & bit), on) << item;
    };
    // The row of "Element <b> is never closed." (line 7, with others on that line).
    auto unclosedRow = [this] {
        for (int row = 0; row < results().rowCount(); ++row)
            if (results().messageAt(row)->text == u"Element <b> is never closed.")
                return row;
        return -1;
    };
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        // After F6 the first error or warning is selected, or nothing is.
        set("ResultsPopupOptionsJumpToFirst", ui.Flags2V45, 0x2000000, on);
        timers.advance(1000);
        pressF6();
        ASSERT_TRUE(results().listShown());
        const int jumped = results().selectedRow();
        if (on) {
            ASSERT_GE(jumped, 0);
            EXPECT_EQ(results().messageAt(jumped)->type, 1);
        } else {
            EXPECT_EQ(jumped, -1);
        }

        // Selecting a message selects its text, or only puts the caret there.
        set("ResultsPopupOptionsSelectText", ui.Flags2V45, 0x2000, on);
        const int row = unclosedRow();
        ASSERT_GE(row, 0);
        timers.advance(1000);
        results().selectRow(row);
        EXPECT_EQ(view()->selectionAnchor() != view()->caretPosition(), on);

        // The message window lists the line's other messages with their count.
        set("ResultsPopupOptionsMsgWindowShowsAll", ui.Flags5, 0x2000, on);
        timers.advance(1000);
        results().clearSelection();
        results().selectRow(row);
        const std::u16string detail = results().detailText();
        EXPECT_TRUE(detail.starts_with(u"Element <b> is never closed.\n---")) << QString::fromStdU16String(detail).toStdString();
        EXPECT_EQ(detail.find(u"3 messages for line 7") != std::u16string::npos, on);
        EXPECT_EQ(detail.find(u"Stray end tag </i>") != std::u16string::npos, on);

        // A click on a message gives the editor the focus, or leaves it in the list.
        set("ResultsPopupOptionsSingleClickFocus", ui.Flags2V45, 0x200, on);
        timers.advance(1000);
        QTreeWidget *list = results().ResultsListView;
        list->setFocus();
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(view()->hasFocus(), on);
        EXPECT_EQ(list->hasFocus(), !on);
    }
}

TEST_F(ValidationWindowTest, RevalidateLastDocumentNeedsAValidationFirst)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    form->findChild<QAction *>(QStringLiteral("RevalidateLastDocument1"))->trigger();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: No Previous Document");

    pressF6();
    ASSERT_GE(current()->resultHandle, 0);
    g_boxes.clear();
    form->findChild<QAction *>(QStringLiteral("RevalidateLastDocument1"))->trigger();
    // The file was validated again: what the validator found is shown; the
    // page's own result stays.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Validation Results");
    EXPECT_GE(current()->resultHandle, 0);
    EXPECT_EQ(form->statusText().toStdString(), "6 errors, 0 warnings, 1 message, 0 comments.");
    EXPECT_EQ(g_boxes[0].content, u"validate-faults.html: " + form->statusText().toStdU16String());
}

// The results panel never takes more than 85 % of the area it shares with
// the editors, whether shown with a stored height or dragged open; the
// Validate drop-down's "Full" is a radio item that stays chosen.
TEST_F(ValidationWindowTest, TheResultsPanelKeepsTo85PercentAndFullIsARadioItem)
{
    form->resize(1000, 800);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    auto *area = form->findChild<QSplitter *>(QStringLiteral("EditorAndResultsPanel"));
    // The area made 600 pixels high.
    form->resize(1000, form->height() + 600 - area->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(area->height(), 600);

    prgptr->iface->HorzSplit1Position = 560;
    form->commands().action("ViewResults")->trigger(); // F9
    ASSERT_TRUE(form->ResultsPanel->isVisible());
    EXPECT_EQ(form->ResultsPanel->height(), 510);
    EXPECT_EQ(prgptr->iface->HorzSplit1Position, 510);

    // Dragged to 95 % of the area, it settles at 85 %.
    area->setSizes({30, 570});
    form->EditorResultsSplitterMoved();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->ResultsPanel->height(), 510);
    EXPECT_EQ(prgptr->iface->HorzSplit1Position, 510);

    QAction *full = form->commands().action("ValidateModeFull");
    ASSERT_NE(full->actionGroup(), nullptr);
    EXPECT_TRUE(full->actionGroup()->isExclusive());
    EXPECT_TRUE(full->isChecked());
    emit form->commands().menu("ValidateMenu")->aboutToShow();
    full->trigger(); // choosing the chosen mode again keeps it chosen
    EXPECT_TRUE(full->isChecked());
}

namespace {

// How the first validation after the start is asked for.
enum class Ask { Key, Menu };

class FirstValidationTest : public ValidationWindowTest, public ::testing::WithParamInterface<Ask> {};

} // namespace

// Nothing builds the hidden results window before it has something to show.
// The first validation after the start, by its key or through its menu,
// builds it, lists the page's messages, marks their lines and shows a chosen
// message in the message window, in the window's look.
TEST_P(FirstValidationTest, BuildsTheResultsWindowListsTheMessagesAndMarksTheirLines)
{
    using vandrel::mainwindow::ResultsWindow;
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    fileinfoclass *page = current();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(form->findChild<ResultsWindow *>(), nullptr);
    EXPECT_FALSE(form->ResultsPanel->isVisible());

    QAction *validate = form->commands().action("ValidateMenuItem");
    ASSERT_NE(validate, nullptr);
    if (GetParam() == Ask::Key) {
        pressF6();
    } else {
        form->scheduler().ApplicationEvents1Idle();
        QMenuBar *bar = form->menuBar();
        ASSERT_TRUE(vandrel::test::chooseThroughMenus(bar, vandrel::test::menuPathTo(bar, {}, validate),
                                                      [validate](QMenu *) { return validate; }));
    }
    ASSERT_GE(page->resultHandle, 0);
    auto *results = form->findChild<ResultsWindow *>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_TRUE(results->listShown());
    EXPECT_EQ(results->rowCount(), 7);
    EXPECT_EQ(form->statusText().toStdString(), "6 errors, 0 warnings, 1 message, 0 comments.");
    const EditDocument *doc = page->document;
    EXPECT_EQ(doc->markerCount(0), 6);
    for (int line = 0; line < doc->lineCount(); ++line)
        EXPECT_EQ(doc->lineKind(line), line >= 4 && line <= 7 ? 1 : 0) << line;

    timers.advance(1000);
    results->selectRow(3);
    EXPECT_TRUE(results->detailText().starts_with(u"Element <b> is never closed.\n---"))
        << QString::fromStdU16String(results->detailText()).toStdString();
    // The message window's text is a point larger than the results window's.
    const QFont font = vandrel::mainwindow::resultsWindowFont();
    EXPECT_EQ(results->LMDResultsMessageEdit->font().pointSizeF(), font.pointSizeF() + 1);
    EXPECT_EQ(results->font(), font);
}

INSTANTIATE_TEST_SUITE_P(ByKeyAndByMenu, FirstValidationTest, ::testing::Values(Ask::Key, Ask::Menu));

// Tab and Shift+Tab from the results list go round the results window and
// the editor, and never into the toolbars, also when the results window was
// built after the toolbars.
TEST_F(ValidationWindowTest, TabAndShiftTabFromTheResultsListStayWithTheResultsAndTheEditor)
{
    ASSERT_EQ(open(fixturePath("validate-faults.html")), 0);
    pressF6();
    struct Case {
        Qt::Key key;
        std::vector<const char *> reached; // the widgets that take the focus in turn
    };
    const Case cases[] = {
        {Qt::Key_Tab, {"LMDResultsMessageEdit", "LMDEdit1"}},
        {Qt::Key_Backtab, {"LMDEdit1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
        results().ResultsListView->setFocus();
        QApplication::processEvents();
        for (const char *name : c.reached) {
            QTest::keyClick(QApplication::focusWidget(), c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
        }
    }
}
