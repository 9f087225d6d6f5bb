// The editing commands in the window, offscreen, with the real engine:
// find and replace with their dialogs and reports, Replace in All Open
// Documents with a read-only document, undo and redo across a tool's new
// version, the clipboard with a busy clipboard, a selected-text tool on a
// document with LF line breaks, bookmarks, block indent, and spelling with
// its dialog, refusals and squiggles. The journeys at the end give each
// command as the user gives it (its key, its menu item, the mouse's extra
// buttons) and read back what the user sees: the text, the boxes, the
// status line, the current tab and message.
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/FindReplaceDialog.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/SpellCheckDialog.h"
#include "mainwindow/TZNTQEForm.h"
#include "mainwindow/ViewSearch.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "manual_time.h"
#include "platform/EditDocument.h"
#include "platform/EditViewEditing.h"
#include "test_env.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <stdexcept>

namespace {

struct Box {
    std::u16string title, instruction, content;
    bool verifyTicked = false; // a check box shown ticked
};
std::vector<Box> g_boxes;
std::deque<int> g_answers;

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction,
              QVTDInfo *info)
{
    // The welcome dialog comes by itself after the start of a shown window.
    if (title && std::u16string_view(title) == u"Vandrel: Welcome!")
        return vandrel::taskbox::Cancel;
    // A check box is left as it is shown.
    const bool ticked = info && info->verifyText && (info->displayFlags & vandrel::taskbox::VerifyChecked);
    if (info && info->verifyText)
        info->result = ticked ? 1 : 0;
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u"", ticked});
    if (g_answers.empty())
        return vandrel::taskbox::Ok;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

int realEngine(QWidget *owner) { return loadDLL(owner, 0); }

std::string narrow(const std::u16string &s) { return QString::fromStdU16String(s).toStdString(); }

class EditingWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("editing_window_test"); }
    void SetUp() override
    {
        g_boxes.clear();
        g_answers.clear();
        vandrel::setMessageBoxHandler(&recordBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &realEngine;
        form = new TZNTQEForm();
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->scheduler().ApplicationEvents1Idle();
        for (const Box &b : g_boxes)
            ADD_FAILURE() << narrow(b.title) << ": " << narrow(b.content);
        ASSERT_FALSE(prgptr->vol->exiting);
        prgptr->vol->ready = 1;
        form->useMessageTimers(timers);
        waits = 0;
        form->editing().wait = [this](int) { ++waits; };
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        vandrel::mainwindow::FindReplaceDialog::execHook = nullptr;
        vandrel::mainwindow::SpellCheckDialog::execHook = nullptr;
        vandrel::mainwindow::ViewSearch::confirm = nullptr;
        vandrel::mainwindow::ViewSearch::operationLimit = vandrel::editing::SearchBound::kDefaultLimit;
        vandrel::mainwindow::ViewSearch::progressDelay = std::chrono::milliseconds(500);
        vandrel::test::closeWindowAndProgram();
    }
    EditView *openText(const QString &name, const QByteArray &bytes)
    {
        EditView *view = vandrel::test::writeAndOpen(form, temp.path(), name, bytes);
        EXPECT_NE(view, nullptr) << name.toStdString();
        if (view)
            view->setFocus();
        return view;
    }
    std::u16string text() const { return form->ActiveEditView->editDocument()->text(); }
    std::string status() const { return form->statusText().toStdString(); }

    // The window on screen and active, as the user works with it.
    void showWindow()
    {
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    EditView *focusEditor()
    {
        form->activateWindow();
        form->ActiveEditView->setFocus();
        QApplication::processEvents();
        return form->ActiveEditView;
    }
    // The key as the user presses it where the focus is, after an idle pass
    // has enabled the commands.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        form->scheduler().ApplicationEvents1Idle();
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    // A menu item as the user chooses it.
    void choose(const char *name)
    {
        form->scheduler().ApplicationEvents1Idle();
        QAction *action = form->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    int currentTab() const { return form->getCurrentTabControl()->currentIndex(); }

    TZNTQEForm *form = nullptr;
    vandrel::test::ManualTimers timers;
    QTemporaryDir temp;
    int waits = 0;
};

int boxesTitled(const char16_t *title)
{
    return static_cast<int>(std::count_if(g_boxes.begin(), g_boxes.end(), [&](const Box &b) { return b.title == title; }));
}

// Fills in the dialog and presses one of its buttons: forwards over the
// whole text, or backwards from the caret; with "Prompt on replace" when
// asked. The dialog's last failure (a bad expression, a stopped search) is
// kept in shown.
void answerDialog(const QString &find, const QString &replace, bool regex, bool replaceAll, bool backward = false,
                  std::u16string *shown = nullptr, bool prompt = false)
{
    vandrel::mainwindow::FindReplaceDialog::execHook = [=](vandrel::mainwindow::FindReplaceDialog &d) {
        d.searchBox->setEditText(find);
        if (d.replaceBox)
            d.replaceBox->setEditText(replace);
        d.regexBox->setChecked(regex);
        if (d.substituteBox)
            d.substituteBox->setChecked(regex);
        if (d.confirmBox)
            d.confirmBox->setChecked(prompt);
        d.backwardButton->setChecked(backward);
        for (QRadioButton *origin : d.entireButton->parentWidget()->findChildren<QRadioButton *>())
            origin->setChecked((origin == d.entireButton) != backward);
        if (replaceAll)
            d.replaceAll();
        else
            d.find();
        if (shown)
            *shown = d.lastError;
        return 0;
    };
}

} // namespace

TEST_F(EditingWindowTest, FindFindNextAndReplaceWithTheirReports)
{
    EditView *view = openText(QStringLiteral("cats.txt"), "a cat\nthe cat sat\nno dog\n");
    const long layoutCache = view->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE);
    answerDialog(QStringLiteral("cat"), QString(), false, false);
    form->SearchFindClick(nullptr);
    EXPECT_EQ(editview::selectionStart(*view), 2);
    form->SearchFindAgainClick(nullptr);
    EXPECT_EQ(editview::selectionStart(*view), 10);
    form->SearchFindAgainClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(narrow(g_boxes[0].content), "Search string 'cat' not found");
    EXPECT_EQ(narrow(g_boxes[0].title), "Vandrel: Not Found");
    EXPECT_EQ(form->SearchDialogOptions.searchHistory.front(), u"cat");

    struct Case {
        const char *name;
        QString find, replace;
        bool regex;
        std::u16string result;
        size_t boxes;
        std::string report;
    };
    const Case cases[] = {
        {"three replaced, reported in a box", QStringLiteral("(c|s)at"), QStringLiteral("<\\1>"), true,
         u"a <c>\nthe <c> <s>\nno dog\n", 1, "3 replacements made."},
        {"none, reported on the status line only", QStringLiteral("zebra"), QStringLiteral("x"), false,
         u"a <c>\nthe <c> <s>\nno dog\n", 0, "0 replacements made."},
        {"zero-length matches at line starts", QStringLiteral("^"), QStringLiteral("> "), true,
         u"> a <c>\n> the <c> <s>\n> no dog\n", 1, "3 replacements made."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        answerDialog(c.find, c.replace, c.regex, true);
        form->SearchReplaceClick(nullptr);
        EXPECT_EQ(narrow(text()), narrow(c.result));
        EXPECT_EQ(g_boxes.size(), c.boxes);
        if (c.boxes)
            EXPECT_EQ(narrow(g_boxes[0].content), c.report);
        else
            EXPECT_EQ(status(), c.report);
    }
    // The whole replace was one step to undo; the view lays its lines out
    // as before.
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE), layoutCache);
    form->EditUndoClick(nullptr);
    EXPECT_EQ(narrow(text()), "a <c>\nthe <c> <s>\nno dog\n");
    EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE), layoutCache);
}

TEST_F(EditingWindowTest, ABadOrRunawayExpressionChangesNothing)
{
    EditView *view = openText(QStringLiteral("a.txt"), QByteArray(3000, 'a') + "b\n");
    const std::u16string before = text();
    std::u16string shown;
    for (const QString &expression : {QStringLiteral("(a+)+$"), QStringLiteral("a(b")}) {
        vandrel::mainwindow::FindReplaceDialog::execHook = [&](vandrel::mainwindow::FindReplaceDialog &d) {
            d.searchBox->setEditText(expression);
            d.replaceBox->setEditText(QStringLiteral("x"));
            d.regexBox->setChecked(true);
            d.replaceAll();
            shown = d.lastError;
            return 0;
        };
        form->SearchReplaceClick(nullptr);
        EXPECT_TRUE(text() == before);
        EXPECT_FALSE(shown.empty());
    }
    EXPECT_NE(narrow(shown).find("(at position 4)"), std::string::npos) << narrow(shown);
    EXPECT_EQ(status(), "Replace cancelled.");
    (void)view;
}

TEST_F(EditingWindowTest, ReplaceInAllOpenDocumentsPassesOverAReadOnlyOne)
{
    openText(QStringLiteral("one.txt"), "cat cat\n");
    openText(QStringLiteral("two.txt"), "a cat\n");
    form->ActiveEditView->editDocument()->setReadOnly(true);
    openText(QStringLiteral("three.txt"), "cat\n");
    answerDialog(QStringLiteral("cat"), QStringLiteral("dog"), false, true);
    g_answers = {vandrel::taskbox::Yes, vandrel::taskbox::Yes};
    form->SearchReplaceAllOpenClick(nullptr);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < prgptr->vol->filearray->count; ++i)
        texts.push_back(narrow(prgptr->vol->filearray->at(i)->document->text()));
    EXPECT_EQ(texts, (std::vector<std::string>{"dog dog\n", "a cat\n", "dog\n"}));
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(narrow(g_boxes.back().content),
              "3 open documents\n3 visited documents\n2 documents with replacements\n"
              "1 document with no replacements\n3 total replacements");
    EXPECT_EQ(narrow(g_boxes[1].content), "0 replacements made in \"two.txt\". The document is read only.\n\n"
                                          "Continue to next document?");
    EXPECT_EQ(form->LastReplaceAllResults.toQString().toStdString(), narrow(g_boxes.back().content));
}

TEST_F(EditingWindowTest, UndoAndRedoReachTheVersionBeforeAndAfterATool)
{
    openText(QStringLiteral("page.html"), "<P>Hi</P>\n");
    form->ToolsLowercaseClick(nullptr);
    ASSERT_EQ(narrow(text()).rfind("<p>Hi</p>", 0), 0u) << narrow(text());
    fileinfoclass *after = form->getCurrentFileInfo();
    ASSERT_NE(after->previousVersion, nullptr);
    // The editor has nothing to undo: the question, then (the tool's output
    // counts as a change) whether to lose it, then the older version.
    g_boxes.clear();
    g_answers = {vandrel::taskbox::Yes, vandrel::taskbox::Yes};
    form->EditUndoClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(narrow(g_boxes[0].title), "Vandrel: Undo?");
    EXPECT_EQ(narrow(g_boxes[1].instruction), "Undo and lose changes?");
    EXPECT_NE(narrow(g_boxes[0].content).find("Are you sure you want to undo \""), std::string::npos);
    EXPECT_EQ(narrow(text()), "<P>Hi</P>\n");
    EXPECT_EQ(form->getCurrentFileInfo()->nextVersion, after);
    // Redo asks the same way and brings the tool's output back.
    g_boxes.clear();
    g_answers = {vandrel::taskbox::Yes, vandrel::taskbox::Yes};
    form->EditRedoClick(nullptr);
    ASSERT_GE(g_boxes.size(), 1u);
    EXPECT_EQ(narrow(g_boxes[0].title), "Vandrel: Redo?");
    EXPECT_EQ(narrow(text()).rfind("<p>Hi</p>", 0), 0u);
    // An edit since: undoing the major change asks whether to lose it; No keeps it.
    editview::replaceRange(*form->ActiveEditView, 0, 0, u"x");
    g_boxes.clear();
    g_answers = {vandrel::taskbox::No};
    form->EditUndoLastMajorChangeClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(narrow(g_boxes[0].instruction), "Undo and lose changes?");
    EXPECT_EQ(narrow(text()).rfind("x<p>Hi</p>", 0), 0u);
}

TEST_F(EditingWindowTest, TheClipboardIsTriedAgainWhileBusy)
{
    EditView *view = openText(QStringLiteral("c.txt"), "copy me\n");
    view->selectRange(0, 4);
    struct Case {
        const char *name;
        int busyTries;
        int waits;
        bool box;
        QString clipboard;
    };
    const Case cases[] = {
        {"free at once", 0, 0, false, QStringLiteral("copy")},
        {"busy three times", 3, 3, false, QStringLiteral("copy")},
        {"busy for good", 1000, 10, true, QStringLiteral("old")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        g_boxes.clear();
        waits = 0;
        int busy = c.busyTries;
        form->editing().clipboardBusy = [&busy] {
            if (busy-- > 0)
                throw std::runtime_error("clipboard locked");
            return false;
        };
        form->EditCopyClick(nullptr);
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(g_boxes.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(narrow(g_boxes[0].content),
                      "Failed. The clipboard may be locked or temporarily unavailable. Please try again later.");
            EXPECT_EQ(narrow(g_boxes[0].title), "Error");
        }
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
    }
}

TEST_F(EditingWindowTest, ToolsCommandsAndBookmarksOnTheView)
{
    EditView *view = openText(QStringLiteral("lines.txt"), "b\na\n\na\n");
    // A selected-text tool sees CR LF and gives the document its LF back.
    view->selectRange(0, 7);
    form->editing().runTextTool(nullptr, vandrel::editing::TextTool::SortCaseAscending);
    EXPECT_EQ(narrow(text()), "\na\na\nb\n");
    EXPECT_EQ(status(), "4 lines sorted.");
    view->selectRange(0, 7);
    form->editing().runTextTool(nullptr, vandrel::editing::TextTool::JoinLines);
    EXPECT_EQ(narrow(text()), " a a b\n");
    EXPECT_EQ(status(), "3 line breaks removed (changed to spaces).");
    view->selectRange(0, 6);
    form->EditorPopupUppercaseClick(nullptr);
    EXPECT_EQ(narrow(text()), " A A B\n");
    form->EditorPopupUppercaseClick(nullptr);
    EXPECT_EQ(status(), "No characters were changed to uppercase.");

    // Duplicate Line puts the copy above; Tab on three lines indents them all.
    view->setCaretPosition(1);
    form->EditDuplicateLineClick(nullptr);
    EXPECT_EQ(narrow(text()), " A A B\n A A B\n");
    QAction bookmark3;
    bookmark3.setData(3);
    form->SetBookmark(&bookmark3);
    EXPECT_NE(status(), "Deleted old bookmark.");
    view->setCaretPosition(9);
    form->SetBookmark(&bookmark3);
    EXPECT_EQ(status(), "Deleted old bookmark.");
    view->setCaretPosition(0);
    form->GoToBookmark(&bookmark3);
    EXPECT_EQ(view->caretPosition(), 9);

    openText(QStringLiteral("block.txt"), "a\nb\nc\n");
    form->ActiveEditView->selectRange(0, 6);
    prgptr->iface->Flags4 &= ~0x4000000u; // plain indent
    form->IndentBtnClick(nullptr);
    const std::string indented = narrow(text());
    EXPECT_EQ(indented.find("a\n"), indented.find_first_not_of(" \t"));
    EXPECT_EQ(std::count(indented.begin(), indented.end(), '\n'), 3);
    EXPECT_NE(indented, "a\nb\nc\n");
    form->UnindentBtnClick(nullptr);
    EXPECT_EQ(narrow(text()), "a\nb\nc\n");
    // Tab and Shift+Tab on the selected lines do the same.
    form->ActiveEditView->selectRange(0, 6);
    QTest::keyClick(form->ActiveEditView, Qt::Key_Tab);
    EXPECT_EQ(narrow(text()), indented);
    QTest::keyClick(form->ActiveEditView, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(narrow(text()), "a\nb\nc\n");
}

TEST_F(EditingWindowTest, SpellCheckTheFixturePageWithItsDialog)
{
    // With live spelling on, the window opened the dictionary in the
    // background as it came up: the check given at once waits for it.
    ASSERT_TRUE(form->editing().speller().options.liveSpelling);
    const std::string page = vandrel::test::readBytes(vandrel::test::fixture("editing/fixtures/spelling_page.html"));
    openText(QStringLiteral("spelling_page.html"), QByteArray::fromStdString(page));
    form->ActiveEditView->setCaretPosition(0);
    std::vector<std::string> offered;
    vandrel::mainwindow::SpellCheckDialog::execHook = [&](vandrel::mainwindow::SpellCheckDialog &d) {
        while (!d.finished()) {
            const std::string word = d.notFound->text().toStdString();
            offered.push_back(word);
            if (word == "paragraf") {
                ASSERT_GT(d.suggestions->count(), 0);
                EXPECT_EQ(d.suggestions->item(0)->text(), QStringLiteral("paragraph"));
                d.changeAll();
            } else {
                d.ignore();
            }
        }
    };
    form->ToolsSpellCheckClick(nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"tesst", "paragraf", "Vandrelish"}));
    EXPECT_EQ(narrow(text()).find("paragraf "), std::string::npos);
    EXPECT_NE(narrow(text()).find("word paragraph is"), std::string::npos);
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_NE(narrow(g_boxes.back().content).find("The spell check is complete."), std::string::npos);

    // Live spelling marks the words of the text only. (The lines it marks
    // are those in sight: unwrapped, the small hidden view shows them all.)
    prgptr->iface->Flags40 &= ~0x2u;
    form->ApplyViewSettings(4);
    form->editing().speller().options.liveSpelling = true;
    form->editing().refreshLiveSpelling();
    const std::u16string now = text();
    EXPECT_TRUE(editview::isMarkedMisspelled(*form->ActiveEditView, static_cast<int>(now.find(u"tesst"))));
    EXPECT_FALSE(editview::isMarkedMisspelled(*form->ActiveEditView, static_cast<int>(now.find(u"mispeled"))));
    EXPECT_FALSE(editview::isMarkedMisspelled(*form->ActiveEditView, static_cast<int>(now.find(u"paragraph"))));

    // The marks belong to the document: a second view of it that shows only
    // the first line must not wipe what the first view marked.
    EditView *other = form->ActiveEditView == form->LMDEdit1 ? form->LMDEdit2 : form->LMDEdit1;
    form->setViewDocument(other, form->ActiveEditView->editDocument());
    other->resize(300, 1);
    form->editing().refreshLiveSpelling();
    EXPECT_TRUE(editview::isMarkedMisspelled(*form->ActiveEditView, static_cast<int>(now.find(u"tesst"))));
}

// Live spelling on a line of thousands of words marks those in sight, the
// words cut by the window's edges included, and none far out of sight, on
// its own and wrapped, before and after scrolling.
TEST_F(EditingWindowTest, LiveSpellingOnALongLineMarksTheWordsInSight)
{
    using Sci = QsciScintillaBase;
    QByteArray line = "<p>";
    for (int i = 0; i < 3000; ++i)
        line += i % 3 ? "tesst " : "bsdfe ";
    line += "</p>\n";
    EditView *view = openText(QStringLiteral("long.html"), line);
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->editing().speller().options.liveSpelling = true;
    const long lineStart = view->SendScintilla(Sci::SCI_POSITIONFROMLINE, 0UL);
    const int width = view->viewport()->width(), height = view->viewport()->height();
    const struct {
        const char *name;
        QsciScintilla::WrapMode wrap;
        long xOffset; // pixels, unwrapped
        long topRow;  // display row, wrapped
    } cases[] = {
        {"start of the line", QsciScintilla::WrapNone, 0, 0},
        {"scrolled far right", QsciScintilla::WrapNone, 60000, 0},
        {"scrolled back a little", QsciScintilla::WrapNone, 55013, 0},
        {"wrapped, rows further down", QsciScintilla::WrapWord, 0, 70},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view->setWrapMode(c.wrap);
        view->SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(c.xOffset));
        view->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(c.topRow));
        QApplication::processEvents();
        form->editing().refreshLiveSpelling();
        const long textLeft = view->SendScintilla(Sci::SCI_GETMARGINLEFT) +
                              [&] {
                                  long sum = 0;
                                  for (unsigned long m = 0; m < 5; ++m)
                                      sum += view->SendScintilla(Sci::SCI_GETMARGINWIDTHN, m);
                                  return sum;
                              }();
        int inSight = 0, marked = 0;
        for (int i = 0; i < 3000; ++i) {
            // Every word is six bytes (ASCII) after "<p>".
            const long from = lineStart + 3 + 6L * i, to = from + 5;
            const long x0 = view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, from);
            const long x1 = view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, to);
            const long y = view->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, from);
            const bool seen = x1 > textLeft && x0 < width && y >= 0 && y < height;
            const bool farAway = x1 < textLeft - 300 || x0 > width + 300 || y < -100 || y > height + 100;
            const int at = static_cast<int>(from); // ASCII: units are bytes
            const bool isMarked = editview::isMarkedMisspelled(*view, at) &&
                                  editview::isMarkedMisspelled(*view, at + 4);
            inSight += seen;
            marked += isMarked;
            if (seen) {
                EXPECT_TRUE(isMarked) << "word " << i << " at x " << x0 << " to " << x1 << ", y " << y;
            }
            if (farAway) {
                EXPECT_FALSE(editview::isMarkedMisspelled(*view, at)) << "word " << i << " at x " << x0 << ", y " << y;
            }
        }
        EXPECT_GT(inSight, 10);
        EXPECT_LE(marked, inSight + 30); // the words cut at the edges, a row at most
    }

    // The refresh that leaves unchanged documents alone still sees a word
    // typed in sight, and the timer marks what a sideways scroll brings in.
    view->setWrapMode(QsciScintilla::WrapNone);
    view->SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
    QApplication::processEvents();
    form->editing().refreshLiveSpelling(false);
    view->SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(lineStart + 3), "qwzx ");
    form->editing().refreshLiveSpelling(false);
    EXPECT_TRUE(editview::isMarkedMisspelled(*view, static_cast<int>(lineStart + 3)));
    QTest::qWait(600); // the refresh the typing asked for is past
    const long farWord = lineStart + 3 + 5 + 6L * 2000;
    ASSERT_FALSE(editview::isMarkedMisspelled(*view, static_cast<int>(farWord)));
    const long farX = view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, farWord) -
                      view->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, lineStart);
    view->SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(farX - 100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return editview::isMarkedMisspelled(*view, static_cast<int>(farWord)); }, 3000));
}

// The live refresh passes over documents whose text, sight and checker are
// as before; an edit that leaves every line as long as it was still counts.
TEST_F(EditingWindowTest, LiveSpellingSeesAnEditThatKeepsTheLineLengths)
{
    using Sci = QsciScintillaBase;
    EditView *view = openText(QStringLiteral("short.html"), "<p>paragraph tesst</p>\n");
    form->editing().speller().options.liveSpelling = true;
    form->editing().refreshLiveSpelling();
    ASSERT_TRUE(editview::isMarkedMisspelled(*view, 13));
    ASSERT_FALSE(editview::isMarkedMisspelled(*view, 3));
    for (const char *word : {"paragrapx", "paragraph"}) {
        SCOPED_TRACE(word);
        view->SendScintilla(Sci::SCI_SETTARGETRANGE, 3UL, 12L);
        view->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<unsigned long>(-1), word);
        form->editing().refreshLiveSpelling(false);
        EXPECT_EQ(editview::isMarkedMisspelled(*view, 3), word[8] == 'x');
        EXPECT_TRUE(editview::isMarkedMisspelled(*view, 13));
    }
}

// Lines that come into sight with neither a scroll nor an edit are marked
// after the timer: those a fold above them brings up, and those the editor
// shows when it grows taller.
TEST_F(EditingWindowTest, LiveSpellingMarksTheLinesAFoldOrATallerViewBringsIntoSight)
{
    using Sci = QsciScintillaBase;
    QByteArray page = "<div>\n";
    for (int i = 0; i < 200; ++i)
        page += "<p>paragraph</p>\n";
    page += "</div>\n";
    for (int i = 0; i < 200; ++i)
        page += "<p>tesst</p>\n";
    EditView *view = openText(QStringLiteral("folds.html"), page);
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->editing().speller().options.liveSpelling = true;
    view->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0UL);
    QTest::qWait(600); // what opening and showing asked for is past
    form->editing().refreshLiveSpelling();
    // The word of a line, after its "<p>" (ASCII: units are bytes).
    const auto markedOn = [&](int line) {
        const long at = view->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)) + 3;
        return editview::isMarkedMisspelled(*view, static_cast<int>(at));
    };
    const auto lastInSight = [&] {
        int first = 0, last = 0;
        editview::visibleLines(*view, first, last);
        return last;
    };
    ASSERT_LT(lastInSight(), 150);
    ASSERT_TRUE(view->SendScintilla(Sci::SCI_GETFOLDLEVEL, 0UL) & Sci::SC_FOLDLEVELHEADERFLAG);
    ASSERT_FALSE(markedOn(202));

    editview::foldLine(*view, 0, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return markedOn(202); }, 3000)) << "the line under the folded block";

    const int below = lastInSight() + 3;
    ASSERT_LT(below, 400);
    ASSERT_FALSE(markedOn(below));
    const int height = view->viewport()->height();
    form->resize(900, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->height() > height + 100; }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return markedOn(below); }, 3000)) << "a line the taller editor shows";
}

TEST_F(EditingWindowTest, SpellCheckRefusals)
{
    openText(QStringLiteral("blank.txt"), "  \n");
    form->ToolsSpellCheckClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(narrow(g_boxes[0].content), "Can't spell check an empty document.");
    EXPECT_EQ(narrow(g_boxes[0].title), "Vandrel: Cannot Spell Check");
    g_boxes.clear();
    openText(QStringLiteral("ro.txt"), "text\n");
    form->ActiveEditView->editDocument()->setReadOnly(true);
    form->ToolsSpellCheckClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(narrow(g_boxes[0].content), "Can't spell check a read only document.");
    // Dual capitals come back on after a check, even a refused one.
    EXPECT_TRUE(form->editing().speller().options.dualCaps);
}

// ---- Journeys: each command as the user gives it ----

using vandrel::mainwindow::ConfirmAnswer;
using vandrel::mainwindow::FindReplaceDialog;
using vandrel::mainwindow::SpellCheckDialog;
using vandrel::mainwindow::ViewSearch;

// Spell Check All goes through the tabs; cancelling in one asks once whether
// to cancel the rest. A blank tab after it is refused on its own and does
// not ask that question again about the tab before.
TEST_F(EditingWindowTest, SpellCheckAllAsksAboutACancelOnceAcrossABlankTab)
{
    showWindow();
    openText(QStringLiteral("one.html"), "<p>A tesst here.</p>\n");
    choose("FileNew");
    openText(QStringLiteral("three.html"), "<p>Anothr page.</p>\n");
    std::vector<std::string> offered;
    SpellCheckDialog::execHook = [&](SpellCheckDialog &d) {
        offered.push_back(d.notFound->text().toStdString());
        if (offered.size() == 1)
            d.cancel();
        while (!d.finished())
            d.ignore();
    };
    g_answers = {vandrel::taskbox::No};
    focusEditor();
    press(Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(offered, (std::vector<std::string>{"tesst", "Anothr"}));
    EXPECT_EQ(boxesTitled(u"Vandrel: Cancel Remaining Spell Checks?"), 1);
    EXPECT_EQ(boxesTitled(u"Vandrel: Cannot Spell Check"), 1);
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_NE(narrow(g_boxes.back().content).find("The spell check is complete."), std::string::npos);
}

// \w*x|a looks through the rest of a long word at every place: the whole
// Replace All costs the square of the text. Its bound stops it and says
// so; the document is left as it was, with nothing to undo. A backward
// search (Find, then F3) is stopped the same way and never reported as
// "not found".
TEST_F(EditingWindowTest, ARunawayReplaceAllOrBackwardSearchIsStoppedByItsBound)
{
    showWindow();
    QByteArray words;
    while (words.size() < 160000)
        words += QByteArray(3000, 'a') + "\n";
    EditView *view = openText(QStringLiteral("words.txt"), words);
    const std::u16string before = text();
    ViewSearch::operationLimit = std::chrono::milliseconds(300);
    ViewSearch::progressDelay = std::chrono::milliseconds(60000);
    std::u16string shown;
    answerDialog(QStringLiteral("\\w*x|a"), QStringLiteral("b"), true, true, false, &shown);
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(text() == before);
    EXPECT_FALSE(view->editDocument()->isModified());
    EXPECT_EQ(narrow(shown).rfind("The replace was stopped after 0.3 seconds, ", 0), 0u) << narrow(shown);
    EXPECT_NE(narrow(shown).find("Nothing was changed."), std::string::npos);
    EXPECT_EQ(boxesTitled(u"Vandrel: Replace Results"), 0);

    // Found backwards near the start; then from the end.
    view->setCaretPosition(10);
    answerDialog(QStringLiteral("\\w*x|a"), QString(), true, false, true, &shown);
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(shown.empty()) << narrow(shown);
    EXPECT_EQ(editview::selectionStart(*view), 9);
    view->setCaretPosition(static_cast<int>(before.size()));
    g_boxes.clear();
    focusEditor();
    press(Qt::Key_F3);
    EXPECT_EQ(status().rfind("The search was stopped after 0.3 seconds, ", 0), 0u) << status();
    EXPECT_EQ(boxesTitled(u"Vandrel: Not Found"), 0);
    EXPECT_EQ(view->caretPosition(), static_cast<int>(before.size()));
}

// After a moment a long Replace All shows its progress with Cancel; the
// user's cancel stops it with the document as it was.
TEST_F(EditingWindowTest, TheUserCancelsALongReplaceAllFromItsProgressBox)
{
    showWindow();
    QByteArray words;
    while (words.size() < 160000)
        words += QByteArray(3000, 'a') + "\n";
    openText(QStringLiteral("words.txt"), words);
    const std::u16string before = text();
    ViewSearch::progressDelay = std::chrono::milliseconds(0);
    bool boxSeen = false;
    QTimer press;
    press.setInterval(100);
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(top); box && box->isVisible()) {
                boxSeen = true;
                EXPECT_EQ(box->labelText(), QStringLiteral("Replacing..."));
                box->findChild<QPushButton *>()->click();
            }
    });
    press.start();
    std::u16string shown;
    answerDialog(QStringLiteral("\\w*x|a"), QStringLiteral("b"), true, true, false, &shown);
    choose("SearchReplace");
    press.stop();
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(text() == before);
    EXPECT_EQ(narrow(shown).rfind("The replace was cancelled ", 0), 0u) << narrow(shown);
    EXPECT_NE(narrow(shown).find("Nothing was changed."), std::string::npos);
    // The box is gone with the operation.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog *>(top) && top->isVisible());
}

// "Prompt on replace" holds for every document of Replace in All Open
// Documents, and a Cancel to a prompt in a later document ends the walk
// there, keeping what was agreed to.
TEST_F(EditingWindowTest, ReplaceInAllPromptsInEveryDocument)
{
    showWindow();
    openText(QStringLiteral("one.txt"), "cat\n");
    openText(QStringLiteral("two.txt"), "cat cat\n");
    openText(QStringLiteral("three.txt"), "cat\n");
    std::vector<std::string> asked;
    std::deque<ConfirmAnswer> answers;
    ViewSearch::confirm = [&](EditView &view, const std::u16string &) {
        asked.push_back(narrow(view.editDocument()->text()));
        const ConfirmAnswer answer = answers.empty() ? ConfirmAnswer::Yes : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    };
    auto texts = [] {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < prgptr->vol->filearray->count; ++i)
            out.push_back(narrow(prgptr->vol->filearray->at(i)->document->text()));
        return out;
    };
    answerDialog(QStringLiteral("cat"), QStringLiteral("dog"), false, true, false, nullptr, true);
    g_answers = {vandrel::taskbox::Yes, vandrel::taskbox::Yes};
    prgptr->iface->Flags3 |= 0x8000;
    choose("SearchReplaceAllOpen");
    EXPECT_EQ(asked, (std::vector<std::string>{"cat\n", "cat cat\n", "cat cat\n", "cat\n"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"dog\n", "dog dog\n", "dog\n"}));
    // "Show these continue/result messages" shows ticked; left so, the
    // questions stay on for the next run.
    EXPECT_EQ(boxesTitled(u"Vandrel: Continue to Next Document?"), 2);
    for (const Box &box : g_boxes) {
        const bool offersIt =
            box.title == u"Vandrel: Continue to Next Document?" || box.title == u"Vandrel: Last Document Replace Results";
        EXPECT_TRUE(!offersIt || box.verifyTicked) << narrow(box.title);
    }
    EXPECT_TRUE(prgptr->iface->Flags3 & 0x8000);

    // Again, answering No then Cancel in the second document.
    for (uint32_t i = 0; i < prgptr->vol->filearray->count; ++i)
        prgptr->vol->filearray->at(i)->document->loadText(i == 1 ? u"cat cat cat\n" : u"cat\n");
    asked.clear();
    answers = {ConfirmAnswer::Yes, ConfirmAnswer::Yes, ConfirmAnswer::No, ConfirmAnswer::Cancel};
    g_boxes.clear();
    g_answers = {vandrel::taskbox::Yes};
    choose("SearchReplaceAllOpen");
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(texts(), (std::vector<std::string>{"dog\n", "dog cat cat\n", "cat\n"}));
    ASSERT_FALSE(g_boxes.empty());
    EXPECT_EQ(narrow(g_boxes.back().content), "3 open documents\n2 visited documents\n2 documents with replacements\n"
                                              "1 document with no replacements\n2 total replacements");
}

// The mouse's back button goes to the next message, forward to the
// previous one; with Ctrl they go to the previous and the next document.
// They act while the focus is in the editor or the results, wherever the
// button is pressed, and not while it is in another window.
TEST_F(EditingWindowTest, TheMouseBackAndForwardButtons)
{
    showWindow();
    openText(QStringLiteral("notes.txt"), "notes\n");
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("validate-faults.html")), 0);
    openText(QStringLiteral("last.txt"), "last\n");
    form->getCurrentTabControl()->setCurrentIndex(1);
    EditView *view = focusEditor();
    press(Qt::Key_F6);
    vandrel::mainwindow::ResultsWindow &results = *form->resultsWindow();
    ASSERT_GE(results.rowCount(), 3);
    results.clearSelection();
    QWidget *area = view->viewport();
    const int rows = results.rowCount();
    QWidget *list = results.ResultsListView;
    QLineEdit elsewhere; // a tool window of its own with the focus
    enum Goes { NextMessage, PreviousMessage, Nowhere, PreviousDocument, NextDocument };
    struct Step {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QWidget *focus;
        Goes goes;
    };
    const Step steps[] = {
        {Qt::BackButton, Qt::NoModifier, view, NextMessage},
        {Qt::BackButton, Qt::NoModifier, view, NextMessage},
        {Qt::ForwardButton, Qt::NoModifier, view, PreviousMessage},
        {Qt::ForwardButton, Qt::NoModifier, list, PreviousMessage},
        {Qt::BackButton, Qt::NoModifier, list, NextMessage},
        {Qt::BackButton, Qt::NoModifier, &elsewhere, Nowhere},
        {Qt::BackButton, Qt::ControlModifier, view, PreviousDocument},
        {Qt::ForwardButton, Qt::ControlModifier, view, NextDocument},
        {Qt::ForwardButton, Qt::ControlModifier, list, NextDocument},
    };
    int n = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(n++);
        timers.advance(1000);
        if (step.focus == &elsewhere) {
            elsewhere.show();
            elsewhere.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
            elsewhere.setFocus();
        } else {
            elsewhere.hide();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form));
            (step.focus == view ? form->ActiveEditView : step.focus)->setFocus();
        }
        QApplication::processEvents();
        const int row = results.selectedRow();
        const int tab = currentTab();
        QTest::mousePress(area, step.button, step.modifiers, QPoint(20, 20));
        QTest::mouseRelease(area, step.button, step.modifiers, QPoint(20, 20));
        switch (step.goes) {
        case NextMessage:
            EXPECT_EQ(results.selectedRow(), row < 0 ? 0 : (row + 1) % rows);
            break;
        case PreviousMessage:
            EXPECT_EQ(results.selectedRow(), row <= 0 ? rows - 1 : row - 1);
            break;
        case Nowhere:
            EXPECT_EQ(results.selectedRow(), row);
            break;
        case PreviousDocument:
        case NextDocument:
            break;
        }
        const int tabs = form->getCurrentTabControl()->count();
        EXPECT_EQ(currentTab(), step.goes == PreviousDocument ? (tab + tabs - 1) % tabs
                                : step.goes == NextDocument   ? (tab + 1) % tabs
                                                              : tab);
        area = form->ActiveEditView->viewport();
    }
}

// A selected-text tool on a read-only document changes nothing and says so
// instead of reporting the change it would have made.
TEST_F(EditingWindowTest, ASelectedTextToolOnAReadOnlyDocument)
{
    showWindow();
    EditView *view = openText(QStringLiteral("lines.txt"), "b\na\n\n");
    view->editDocument()->setReadOnly(true);
    struct Case {
        const char *item;
        std::string report;
    };
    const Case cases[] = {
        // What changes nothing may say so (first: the error after it stays
        // on the status line a while).
        {"EditorPopupRemoveExtraBlankLines", "No blank lines removed."},
        {"EditPopupSortLinesCaseAscending", "Cannot do this with a read-only document or view."},
        {"EditorPopupUppercase", "Cannot do this with a read-only document or view."},
        {"EditorPopupRemoveLineBreaks", "Cannot do this with a read-only document or view."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        view->selectRange(0, 5);
        choose(c.item);
        EXPECT_EQ(narrow(text()), "b\na\n\n");
        EXPECT_EQ(status(), c.report);
    }
    EXPECT_FALSE(view->editDocument()->isModified());
}

// The status bar's line and column follow the caret after each tool, also
// when a tool leaves the caret on the same byte in another line (enclosing
// lines, then joining them, keeps the text's length).
TEST_F(EditingWindowTest, TheStatusBarCaretPlaceAfterEncloseAndJoin)
{
    showWindow();
    EditView *view = openText(QStringLiteral("list.txt"), "one\ntwo\nthree\n");
    auto *place = form->findChild<QLabel *>(QStringLiteral("DocLocationStatusBarLabel"));
    ASSERT_NE(place, nullptr);
    auto caretPlace = [&] {
        const EditDocument *doc = view->editDocument();
        const int line = doc->lineFromPosition(view->caretPosition());
        return QString::number(line + 1) + QStringLiteral(": ") +
               QString::number(view->caretPosition() - doc->lineStart(line) + 1);
    };
    view->selectRange(0, 13);
    choose("EditorPopupEncloseInLI");
    QTest::qWait(50);
    EXPECT_EQ(narrow(text()), "<li>one</li>\n<li>two</li>\n<li>three</li>\n");
    EXPECT_EQ(place->text(), caretPlace());
    choose("EditorPopupRemoveLineBreaks");
    QTest::qWait(50);
    EXPECT_EQ(narrow(text()), "<li>one</li> <li>two</li> <li>three</li>\n");
    EXPECT_EQ(place->text(), caretPlace());
    EXPECT_EQ(place->text(), QStringLiteral("1: 41"));
}


// Ctrl+Z, Ctrl+Y, Shift+Ctrl+Z and Ctrl+A pressed in either editor of the
// split window do what Edit > Undo, Redo and Select All do: one step back or
// forward a press, never two, and the whole text selected. With nothing left
// to undo after a tool the key asks once about the version before it, and on
// a read-only document it changes nothing, as the items do.
TEST_F(EditingWindowTest, TheEditorsUndoRedoAndSelectAllKeysDoWhatTheirMenuItemsDo)
{
    showWindow();
    prgptr->iface->Flags40 |= 0x8000; // the split view
    form->ApplyViewSettings(0);
    for (EditView *target : {form->LMDEdit1, form->LMDEdit2}) {
        const bool right = target == form->LMDEdit2;
        SCOPED_TRACE(right ? "right view" : "left view");
        ASSERT_TRUE(target->isVisible());
        form->ActiveEditView = target;
        target->setFocus();
        EditView *view = openText(right ? QStringLiteral("right.html") : QStringLiteral("left.html"),
                                  "<p>one</p>\n<p>two</p>\n<p>three</p>\n");
        ASSERT_EQ(view, target);
        focusEditor();
        ASSERT_EQ(QApplication::focusWidget(), view);

        // Three edits on three lines: three steps to undo.
        std::vector<std::string> states{narrow(text())};
        for (int line : {0, 2, 1}) {
            const EditDocument *doc = view->editDocument();
            view->setCaretPosition(doc->lineStart(line) + 3);
            QTest::keyClicks(view, QStringLiteral("ab"));
            states.push_back(narrow(text()));
        }
        ASSERT_EQ(states.back(), "<p>abone</p>\n<p>abtwo</p>\n<p>abthree</p>\n");
        for (std::size_t i = 1; i < states.size(); ++i)
            ASSERT_NE(states[i], states[i - 1]);

        struct Step {
            const char *item;      // chosen from the menu, or else
            Qt::Key key;           // pressed in the editor
            Qt::KeyboardModifiers modifiers;
            std::size_t state;     // the text after it
        };
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Step steps[] = {
            {nullptr, Qt::Key_Z, ctrl, 2},
            {nullptr, Qt::Key_Z, ctrl, 1},
            {"EditUndo", Qt::Key_unknown, {}, 0},
            {nullptr, Qt::Key_Y, ctrl, 1},
            {"EditRedo", Qt::Key_unknown, {}, 2},
            {nullptr, Qt::Key_Z, ctrl | Qt::ShiftModifier, 3},
            {nullptr, Qt::Key_Z, ctrl, 2},
            {"EditUndo", Qt::Key_unknown, {}, 1},
            {nullptr, Qt::Key_Y, ctrl, 2},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.item ? step.item : QKeySequence(step.key | step.modifiers).toString().toStdString());
            if (step.item)
                choose(step.item);
            else
                press(step.key, step.modifiers);
            EXPECT_EQ(narrow(text()), states[step.state]);
            EXPECT_EQ(QApplication::focusWidget(), view);
        }

        // Select All, by key and from the menu, from a caret in the middle.
        const int length = int(text().size());
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(byKey ? "Ctrl+A" : "Edit > Select All");
            view->setCaretPosition(5);
            if (byKey)
                press(Qt::Key_A, ctrl);
            else
                choose("EditSelectAll");
            const int from = std::min(view->caretPosition(), view->selectionAnchor());
            const int to = std::max(view->caretPosition(), view->selectionAnchor());
            EXPECT_EQ(from, 0);
            EXPECT_EQ(to, length);
            EXPECT_EQ(narrow(text()), states[2]) << "nothing typed";
        }

        // A read-only document: the item is off and the key changes nothing.
        view->setCaretPosition(0);
        view->editDocument()->setReadOnly(true);
        press(Qt::Key_Z, ctrl);
        EXPECT_EQ(narrow(text()), states[2]);
        EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("EditUndo"))->isEnabled());
        view->editDocument()->setReadOnly(false);

        // After a tool the editor has nothing to undo: the key asks once
        // about the version before the tool, as the item does; No keeps it.
        form->ToolsUppercaseClick(nullptr);
        const std::string upper = narrow(text());
        ASSERT_NE(upper, states[2]);
        ASSERT_NE(form->getCurrentFileInfo()->previousVersion, nullptr);
        ASSERT_FALSE(form->ActiveEditView->isUndoAvailable());
        focusEditor();
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(byKey ? "Ctrl+Z after the tool" : "Edit > Undo after the tool");
            g_boxes.clear();
            g_answers = {vandrel::taskbox::No};
            if (byKey)
                press(Qt::Key_Z, ctrl);
            else
                choose("EditUndo");
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_EQ(narrow(g_boxes[0].title), "Vandrel: Undo?");
            EXPECT_EQ(narrow(text()), upper);
        }
    }
}
