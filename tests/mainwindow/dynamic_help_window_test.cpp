// Dynamic help in the main window, offscreen, with the real engine: the menu
// bar's item and the one-second timer after start, the word near the caret
// on a tick (its text on the status line, the item's caption), the caret
// place forgotten when a view shows another document, F1 and the option.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/ui/WindowHelpers.h"
#include "core/volatileclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineHelp.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

std::vector<std::u16string> g_helpAddresses;
bool g_helpFails = false; // the engine could not open the page (and said so)

std::optional<bool> recordHelp(QWidget *, int command, const char16_t *address)
{
    if (command == 35001)
        g_helpAddresses.push_back(address ? address : u"");
    return !g_helpFails; // nothing is opened
}

int realEngine(QWidget *owner) { return loadDLL(owner, 0); }

int noBox(void *, const char16_t *, const char16_t *, unsigned, const char16_t *, QVTDInfo *) { return 1; }

const char kPage[] = "<!DOCTYPE html>\n"
                     "<html><head><title>t</title>\n"
                     "<style>p { color: red; }</style>\n"
                     "<script>var n = parseInt(s, 10); document.getElementById(\"x\");</script>\n"
                     "</head><body><table border=\"1\"><tr><td>x</td></tr></table>\n"
                     "plain words here\n"
                     "</body></html>\n";

class DynamicHelpWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("dynamic_help_window_test"); }

    void SetUp() override
    {
        g_helpAddresses.clear();
        vandrel::setMessageBoxHandler(&noBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &realEngine;
        engineDisplayHelp = &recordHelp;
        form = new TZNTQEForm();
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        form->scheduler().ApplicationEvents1Idle(); // finishes the start
        form->show();
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        engineDisplayHelp = nullptr;
        vandrel::test::closeWindowAndProgram();
    }

    QString writePage(const QString &name, const char *text)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    EditView *view() const { return form->ActiveEditView; }
    // Puts the caret after the first occurrence of marker on the line, the
    // view focused, and runs one tick.
    void tickAt(int line, const char16_t *before)
    {
        EditDocument *doc = view()->editDocument();
        const std::u16string text = doc->lineText(line);
        const size_t at = text.find(before);
        ASSERT_NE(at, std::u16string::npos);
        view()->setFocus();
        view()->setCaretPosition(doc->lineStart(line) + int(at + std::char_traits<char16_t>::length(before)));
        form->DynamicHelpTimerTick();
    }
    QAction *item() const { return prgptr->vol->dynamicHelpItem; }
    // Opens the page and waits until the status line takes plain texts
    // again (it holds them back for two seconds after "Opened ...").
    void openPage(const QString &name)
    {
        ASSERT_EQ(vandrel::test::openInWindow(form, writePage(name, kPage)), 0);
        QTest::qWait(int(vandrel::mainwindow::StatusLine::kHoldMs) + 100);
    }

    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
};

} // namespace

TEST_F(DynamicHelpWindowTest, AfterStartTheItemIsOnTheMenuBarAndTheTimerTicksEverySecond)
{
    ASSERT_NE(item(), nullptr);
    EXPECT_TRUE(form->menuBar()->actions().contains(item()));
    EXPECT_TRUE(item()->isVisible());
    EXPECT_EQ(item()->text(), QStringLiteral("Dynamic Help"));
    EXPECT_EQ(item()->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(item()->statusTip(), QStringLiteral("Go to online help page."));
    ASSERT_NE(form->dynamicHelp().timer, nullptr);
    EXPECT_TRUE(form->dynamicHelp().timer->isActive());
    EXPECT_EQ(form->dynamicHelp().timer->interval(), 1000);
    QAction *toggle = form->commands().action("ViewMenusDynamicHelp");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
}

TEST_F(DynamicHelpWindowTest, ATickExplainsTheWordNearTheCaret)
{
    openPage(QStringLiteral("page.html"));
    struct Case {
        int line;
        const char16_t *before; // the caret goes right after it
        const char16_t *caption;
        int textId;
        const char16_t *word;
        const char16_t *separator;
    };
    const Case cases[] = {
        {4, u"<tab", u"table (F1)", 24009, u"table", u": "},
        {2, u"col", u"color (F1)", 24008, u"color", u": "},
        {3, u"parse", u"parseInt() (F1)", 24011, u"parseInt", u"(): "},
        {0, u"<!DOC", u"!DOCTYPE (F1)", 24009, u"!DOCTYPE", u": "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        tickAt(c.line, c.before);
        EXPECT_EQ(item()->text().toStdU16String(), c.caption);
        const std::u16string text = engineHelpText(c.textId, c.word);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(form->statusText().toStdU16String(), c.word + std::u16string(c.separator) + text);
    }
    // Where nothing is known, the last word and caption stay.
    tickAt(5, u"plain wo");
    EXPECT_EQ(item()->text(), QStringLiteral("!DOCTYPE (F1)"));
    // A caret that has not moved is not looked at again.
    form->SetStatusMessage(u"something else", 0);
    form->DynamicHelpTimerTick();
    EXPECT_EQ(form->statusText(), QStringLiteral("something else"));
}

// A tick passes over a caret whose byte place and text are unchanged; an
// edit before the caret that leaves its byte place as it was (two letters
// become one two-byte letter) still moves its column.
TEST_F(DynamicHelpWindowTest, AnEditThatKeepsTheCaretsBytePlaceIsSeenAtTheNextTick)
{
    openPage(QStringLiteral("page.html"));
    tickAt(4, u"<tab");
    const int column = form->dynamicHelp().caretColumn;
    ASSERT_GT(column, 2);
    const long caret = view()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long lineStart = view()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 4UL);
    view()->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(lineStart), lineStart + 2);
    view()->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(-1), "\xc3\xa9");
    ASSERT_EQ(view()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), caret);
    form->DynamicHelpTimerTick();
    EXPECT_EQ(form->dynamicHelp().caretColumn, column - 1);
    EXPECT_EQ(form->dynamicHelp().caretLine, 4);
}

// On a long line the word is looked for near the caret, some thousands of
// characters each way, not over the whole line: a tick on a line of
// megabytes read and scanned it all.
TEST_F(DynamicHelpWindowTest, OnALongLineTheWordIsLookedForNearTheCaret)
{
    QByteArray line = "<p>";
    for (int i = 0; i < 8000; ++i)
        line += "caf\xc3\xa9 "; // 5 characters, 6 bytes
    line += "<table>";
    for (int i = 0; i < 20000; ++i)
        line += "x ";
    const QByteArray page = "<html><body>\r\n" + line + "\r\n</body></html>\r\n";
    ASSERT_EQ(vandrel::test::openInWindow(form, writePage(QStringLiteral("long.html"), page)), 0);
    QTest::qWait(int(vandrel::mainwindow::StatusLine::kHoldMs) + 100);
    // 40,000 characters into the line, beyond characters of two bytes
    tickAt(1, u"<tab");
    EXPECT_EQ(item()->text(), QStringLiteral("table (F1)"));
    tickAt(1, u"<p");
    EXPECT_EQ(item()->text(), QStringLiteral("p (F1)"));
    // 30,000 characters past "<table>", with nothing nearer: the word stays
    EditDocument *doc = view()->editDocument();
    view()->setCaretPosition(doc->lineStart(1) + 3 + 40000 + 7 + 30000);
    form->DynamicHelpTimerTick();
    EXPECT_EQ(form->dynamicHelp().caretColumn, 3 + 40000 + 7 + 30000);
    EXPECT_EQ(item()->text(), QStringLiteral("p (F1)"));
}

TEST_F(DynamicHelpWindowTest, AnotherDocumentInTheViewForgetsTheCaretPlace)
{
    ASSERT_EQ(vandrel::test::openInWindow(form, writePage(QStringLiteral("one.html"), kPage)), 0);
    EditDocument *first = view()->editDocument();
    tickAt(4, u"<tab");
    EXPECT_GE(form->dynamicHelp().caretColumn, 0);
    ASSERT_EQ(vandrel::test::openInWindow(form, writePage(QStringLiteral("two.html"), kPage)), 0);
    EXPECT_NE(view()->editDocument(), first);
    EXPECT_EQ(form->dynamicHelp().caretColumn, -1);
    EXPECT_EQ(form->dynamicHelp().caretLine, -1);
    // The same place in the other document is looked at again.
    form->SetStatusMessage(u"something else", 0);
    tickAt(4, u"<tab");
    EXPECT_NE(form->statusText(), QStringLiteral("something else"));
}

TEST_F(DynamicHelpWindowTest, F1OpensTheHelpPageOfTheWordOrSaysWhyNot)
{
    openPage(QStringLiteral("page.html"));
    // Each word's entry in the MDN Web Docs reference.
    struct Case {
        int line;
        const char16_t *before;
        const char *address;
    };
    const Case cases[] = {
        {4, u"<tab", "https://developer.mozilla.org/docs/Web/HTML/Reference/Elements/table"},
        {2, u"col", "https://developer.mozilla.org/docs/Web/CSS/Reference/Properties/color"},
        {3, u"getElem", "https://developer.mozilla.org/docs/Web/API/Document/getElementById"},
        {3, u"parse", "https://developer.mozilla.org/docs/Web/JavaScript/Reference/Global_Objects/parseInt"},
        {0, u"<!DOC", "https://developer.mozilla.org/docs/Glossary/Doctype"},
    };
    for (const Case &c : cases) {
        g_helpAddresses.clear();
        tickAt(c.line, c.before);
        form->DynamicHelpItemClick(item());
        ASSERT_EQ(g_helpAddresses.size(), 1u) << c.address;
        EXPECT_EQ(QString::fromStdU16String(g_helpAddresses[0]).toStdString(), c.address);
        // The wait is over once the page was handed over.
        EXPECT_TRUE(form->statusText().endsWith(QStringLiteral("\" was handed to your web browser.")))
            << form->statusText().toStdString();
    }
    // A word the engine knows without a page of its own: MDN's search.
    EXPECT_EQ(onlineHelpAddress(5, u"keys"), QStringLiteral("https://developer.mozilla.org/en-US/search?q=keys"));
    helpPageAddress = nullptr;
    EXPECT_EQ(onlineHelpAddress(2, u"a b"), QStringLiteral("https://developer.mozilla.org/en-US/search?q=a+b"));
    g_helpAddresses.clear();
    tickAt(2, u"col");

    form->ViewMenusDynamicHelpClick(nullptr); // off: the word is dropped
    form->DynamicHelpItemClick(item());
    EXPECT_EQ(form->statusText(),
              QStringLiteral("Dyanmic Help is not on. Choose 'View->Menus->Dynamic Help' to turn it on."));
    form->ViewMenusDynamicHelpClick(nullptr); // on again, nothing found yet
    form->DynamicHelpItemClick(item());
    EXPECT_EQ(form->statusText(),
              QStringLiteral("Move cursor near a recognized tag or CSS property before using dynamic help."));
    EXPECT_TRUE(g_helpAddresses.empty());

    // A page that could not be opened leaves no wait behind either.
    form->ForgetDynamicHelpPosition();
    tickAt(2, u"col");
    g_helpFails = true;
    form->DynamicHelpItemClick(item());
    g_helpFails = false;
    EXPECT_EQ(form->statusText(), QStringLiteral("A problem occurred opening the help page."));
}

TEST_F(DynamicHelpWindowTest, TheOptionHidesTheItemAndStopsTheTimerAndBackAgainMakesNoSecondTimer)
{
    QTimer *timer = form->dynamicHelp().timer;
    ASSERT_NE(timer, nullptr);
    QAction *toggle = form->commands().action("ViewMenusDynamicHelp");
    form->ViewMenusDynamicHelpClick(toggle);
    EXPECT_FALSE(prgptr->iface->Flags5 & 0x1000);
    EXPECT_FALSE(item()->isVisible());
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(form->dynamicHelp().token.kind, -1);
    form->ViewMenusDynamicHelpClick(toggle);
    EXPECT_TRUE(item()->isVisible());
    EXPECT_EQ(form->dynamicHelp().timer, timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(form->findChildren<QTimer *>(QStringLiteral("DynamicHelpTimer")).size(), 1);
}

// Nothing but the timer: at the start of the page it finds the doctype; the
// caret rests after "<tab" and about a second later the item names the
// element.
TEST_F(DynamicHelpWindowTest, TheTimerFindsTheWordOnItsOwnASecondAfterTheCaretRests)
{
    openPage(QStringLiteral("page.html"));
    EditDocument *doc = view()->editDocument();
    view()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([this]() { return item()->text() == QStringLiteral("!DOCTYPE (F1)"); }, 3000));
    view()->setCaretPosition(doc->lineStart(4) + int(doc->lineText(4).find(u"<tab")) + 4);
    EXPECT_TRUE(QTest::qWaitFor([this]() { return item()->text() == QStringLiteral("table (F1)"); }, 3000));
}
