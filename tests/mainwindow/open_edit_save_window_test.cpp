// Opening, editing and saving as a user does it, through the window's keys,
// commands and tab clicks, offscreen with the real engine: a file keeps its
// own line breaks through Enter, paste, a selected-text tool and Ctrl+S, and
// every byte not edited comes back unchanged; Save As gives a name its
// extension, and Shift+Ctrl+S is Save As; a tab whose file changed on disk
// asks when it is shown; the setting decides for every changed file at once;
// the close question says when the file changed on disk too; a question left
// with Escape opens nothing; Validate All validates scripts; a new document
// is coloured at once.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentSchemes.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "box_recorder.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace tb = vandrel::taskbox;
using vandrel::test::BoxRecorder;
using vandrel::test::RecordedBox;

std::vector<RecordedBox> &g_boxes = BoxRecorder::instance().boxes;
std::deque<int> &g_answers = BoxRecorder::instance().answers; // scripted answers, else OK

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

class OpenEditSaveWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("open_edit_save_window_test"); }
    void SetUp() override
    {
        BoxRecorder::instance().install();
        TZNTQEForm::askSaveName = [this](const QString &title, const QString &) {
            asked.push_back(title);
            if (names.empty())
                return QString();
            const QString name = names.front();
            names.pop_front();
            return name;
        };
        TZNTQEForm::askSaveEncoding = [this](const QString &caption, const QString &, QString &, int &, bool &) {
            asked.push_back(caption);
            return false;
        };
        form = vandrel::test::startWindowAndProgram(&realEngine);
        ASSERT_NE(prgptr->vol->engineModule, nullptr);
        prgptr->vol->ready = 1;
        ASSERT_TRUE(temp.isValid());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // What the activation queued (the check of the open files on disk)
        // runs on the next idle pass, as the program's event loop runs it.
        form->scheduler().ApplicationEvents1Idle();
    }
    void TearDown() override
    {
        TZNTQEForm::askSaveName = nullptr;
        TZNTQEForm::askSaveEncoding = nullptr;
        vandrel::test::closeWindowAndProgram();
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        vandrel::test::writeBytes(temp.filePath(name).toStdString(), bytes.toStdString());
        return temp.filePath(name);
    }
    static QByteArray readFile(const QString &path)
    {
        return QFileInfo::exists(path) ? QByteArray::fromStdString(vandrel::test::readBytes(path.toStdString()))
                                       : QByteArray("<missing>");
    }
    // Another program writes the file: new bytes and a later time.
    void writeOnDisk(const QString &path, const QByteArray &bytes)
    {
        struct stat before{};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
        writeFile(QFileInfo(path).fileName(), bytes);
        const struct timespec times[2] = {before.st_atim, {before.st_mtim.tv_sec + 2, before.st_mtim.tv_nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    fileinfoclass *open(const QString &path)
    {
        EXPECT_EQ(vandrel::test::openInWindow(form, path), 0);
        return form->getCurrentFileInfo();
    }
    EditView *view() const { return form->ActiveEditView; }
    DocumentTabStrip *strip() const { return form->getCurrentTabControl(); }
    // Keys go to the editor as the user types them; the window's shortcuts
    // see them first.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        form->scheduler().ApplicationEvents1Idle(); // the commands' enabling
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key(key), modifiers);
    }
    void type(const QString &text)
    {
        view()->setFocus();
        QTest::keyClicks(view(), text);
    }
    QAction *action(const char *name) const
    {
        QAction *found = form->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A command chosen from its menu.
    void choose(const char *name)
    {
        form->scheduler().ApplicationEvents1Idle();
        if (QAction *command = action(name))
            command->trigger();
    }
    void clickTab(const fileinfoclass *document)
    {
        for (int i = 0; i < strip()->count(); ++i)
            if (getFileInfoOfTab(strip(), i) == document) {
                QTest::mouseClick(strip(), Qt::LeftButton, {}, strip()->tabRect(i).center());
                return;
            }
        ADD_FAILURE() << "no tab";
    }
    std::vector<std::u16string> instructions() const
    {
        std::vector<std::u16string> out;
        for (const RecordedBox &box : g_boxes)
            out.push_back(box.instruction);
        return out;
    }
    QString text(const fileinfoclass *document) const
    {
        return QString::fromStdU16String(document->document->text());
    }

    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
    std::deque<QString> names; // answers of the save dialog
    std::vector<QString> asked; // titles of the save dialogs shown
};

TEST_F(OpenEditSaveWindowTest, AFileKeepsItsLineBreaksThroughTypingPastingToolsAndSaving)
{
    const QList<QByteArray> lines = {"<p>one</p>", "<p>caf\xc3\xa9</p>", "<p>three</p>",
                                           "<p>four</p>", "<p>five</p>", "<p>six</p>"};
    struct Case {
        const char *what;
        QByteArray lineBreak;
    };
    for (const Case &c : {Case{"LF", "\n"}, Case{"CR LF", "\r\n"}, Case{"CR", "\r"}}) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(QStringLiteral("page.html"), lines.join(c.lineBreak) + c.lineBreak);
        fileinfoclass *document = open(path);
        ASSERT_NE(document, nullptr);

        // Enter and a word at the end of the first line.
        view()->setCaretPosition(10);
        press(Qt::Key_Return);
        type(QStringLiteral("new"));
        // Text with LF breaks pasted after it.
        QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
        press(Qt::Key_V, Qt::ControlModifier);
        // Join Lines on the third and fourth line of the file, breaks and all.
        const EditDocument *text = document->document;
        view()->selectRange(text->lineStart(4), text->lineStart(6));
        choose("EditorPopupRemoveLineBreaks");
        press(Qt::Key_S, Qt::ControlModifier);

        const QByteArray br = c.lineBreak;
        const QByteArray want = lines[0] + br + "newx" + br + "y" + br + lines[1] + br + lines[2] + " " + lines[3] +
                                br + lines[4] + br + lines[5] + br;
        const std::string difference = vandrel::test::firstDifference(want.toStdString(), readFile(path).toStdString());
        EXPECT_TRUE(difference.empty()) << difference;
        EXPECT_FALSE(document->document->isModified());
        EXPECT_EQ(form->statusText(), QStringLiteral("Saved \"page.html\"."));
        form->CloseFileTab(strip(), document, 0x2);
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OpenEditSaveWindowTest, AChosenSaveFormatRewritesTheBreaksAndANewDocumentGetsLf)
{
    // Chosen in the options: every save writes CR LF, and the editor writes
    // it from then on.
    prgptr->config->SaveFileFormat = 1;
    const QString path = writeFile(QStringLiteral("unix.html"), "<p>a</p>\n<p>b</p>\n");
    fileinfoclass *document = open(path);
    view()->setCaretPosition(0);
    type(QStringLiteral("x"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(path), QByteArray("x<p>a</p>\r\n<p>b</p>\r\n"));
    press(Qt::Key_End);
    press(Qt::Key_Return);
    type(QStringLiteral("c"));
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(path), QByteArray("x<p>a</p>\r\nc\r\n<p>b</p>\r\n"));
    form->CloseFileTab(strip(), document, 0x2);

    // Kept (the default): a new document's breaks are LF.
    prgptr->config->SaveFileFormat = 0;
    choose("FileNew");
    type(QStringLiteral("a"));
    press(Qt::Key_Return);
    type(QStringLiteral("b"));
    names = {temp.filePath(QStringLiteral("new.html"))};
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(temp.filePath(QStringLiteral("new.html"))), QByteArray("a\nb"));
}

TEST_F(OpenEditSaveWindowTest, SaveAsGivesANameItsExtensionAndShiftCtrlSIsSaveAs)
{
    struct Case {
        const char *what;
        std::u16string text;
        const char *typed;  // the name typed in the dialog
        const char *saved;  // the file that was written
    };
    writeFile(QStringLiteral("notes"), "exists");
    const Case cases[] = {
        {"markup", u"<p>a</p>", "page", "page.html"},
        {"a style sheet", u"p { color: red }", "sheet", "sheet.css"},
        {"an extension given", u"<p>a</p>", "page.htm", "page.htm"},
        {"a file of that name exists", u"<p>a</p>", "notes", "notes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        choose("FileNew");
        fileinfoclass *document = form->getCurrentFileInfo();
        document->document->loadText(c.text);
        asked.clear();
        g_answers = {tb::Yes}; // overwrite the existing file
        names = {temp.filePath(QString::fromLatin1(c.typed))};
        press(Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier);
        // The shortcut's own Shift does not ask for the encoding.
        EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Save As")});
        EXPECT_EQ(document->path.toQString(), temp.filePath(QString::fromLatin1(c.saved)));
        EXPECT_EQ(readFile(temp.filePath(QString::fromLatin1(c.saved))), QString::fromStdU16String(c.text).toUtf8());
    }

    // Shift held while Save As is chosen with the mouse asks for the encoding.
    asked.clear();
    QTest::keyPress(form, Qt::Key_Shift, Qt::ShiftModifier);
    choose("FileSaveAs");
    QTest::keyRelease(form, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Save File with Encoding")});
}

TEST_F(OpenEditSaveWindowTest, TheEncodingDialogShowsItsWholeTip)
{
    TZNTQEForm::askSaveEncoding = nullptr;
    QLabel *tip = nullptr;
    QWidget *dialog = nullptr;
    QTimer::singleShot(0, [&] {
        dialog = QApplication::activeModalWidget();
        if (dialog) {
            tip = dialog->findChild<QLabel *>(QStringLiteral("tipLabel"));
            dialog->close();
        }
    });
    choose("FileSaveWithEncoding");
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save File with Encoding"));
    // The whole tip fits the label's room: its width for one line, its
    // height for the lines it wraps into.
    if (tip->wordWrap())
        EXPECT_GE(tip->height(), tip->heightForWidth(tip->width()));
    else
        EXPECT_GE(tip->width(), tip->sizeHint().width());
    EXPECT_LE(dialog->height(), 157);
}

TEST_F(OpenEditSaveWindowTest, ATabWhoseFileChangedOnDiskAsksWhenItIsShown)
{
    prgptr->config->DocChangeAction = 1;
    const QString a = writeFile(QStringLiteral("a.html"), "<p>a</p>");
    const QString b = writeFile(QStringLiteral("b.html"), "<p>b</p>");
    fileinfoclass *first = open(a);
    fileinfoclass *second = open(b);
    ASSERT_EQ(form->getCurrentFileInfo(), second);
    writeOnDisk(a, "<p>a, changed</p>");
    g_boxes.clear();
    g_answers = {tb::FirstCustom}; // "&Yes"
    clickTab(first);
    EXPECT_EQ(form->getCurrentFileInfo(), first);
    EXPECT_EQ(instructions(), std::vector<std::u16string>{u"Reload document?"});
    EXPECT_EQ(text(first), QStringLiteral("<p>a, changed</p>"));
    EXPECT_FALSE(first->document->isModified());
    // Asked once: showing it again asks nothing.
    g_boxes.clear();
    clickTab(second);
    clickTab(first);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OpenEditSaveWindowTest, TheSettingDecidesForEveryFileChangedOnDisk)
{
    struct Case {
        const char *what;
        int action;
        QByteArray textAfter;
    };
    for (const Case &c : {Case{"reload without prompting", 2, "changed"}, Case{"ignore", 3, "mine"}}) {
        SCOPED_TRACE(c.what);
        prgptr->config->DocChangeAction = c.action;
        prgptr->iface->Flags5 |= 0x8000; // check all documents
        std::vector<std::pair<QString, fileinfoclass *>> documents;
        for (const char *name : {"a.html", "b.html", "c.html"}) {
            const QString path = writeFile(QString::fromLatin1(name), "mine");
            documents.emplace_back(path, open(path));
        }
        writeOnDisk(documents[0].first, "changed");
        writeOnDisk(documents[2].first, "changed");
        g_boxes.clear();
        // The window is activated again: the check runs from the queue.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(form->isActiveWindow());
        form->scheduler().ApplicationEvents1Idle();
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_EQ(text(documents[0].second).toLatin1(), c.textAfter);
        EXPECT_EQ(text(documents[1].second).toLatin1(), QByteArray("mine"));
        EXPECT_EQ(text(documents[2].second).toLatin1(), c.textAfter);
        // Decided once: nothing is asked or done again.
        documents[0].second->document->loadText(u"typed");
        form->CheckForFileTimeChange(0x64, nullptr);
        EXPECT_EQ(text(documents[0].second), QStringLiteral("typed"));
        form->CloseALLFiles(0x2);
    }
}

TEST_F(OpenEditSaveWindowTest, TheCloseQuestionSaysWhenTheFileChangedOnDiskToo)
{
    const QString path = writeFile(QStringLiteral("page.html"), "<p>a</p>");
    fileinfoclass *document = open(path);
    type(QStringLiteral("x"));
    writeOnDisk(path, "<p>theirs</p>");
    g_boxes.clear();
    g_answers = {tb::FirstCustom}; // "&Save"
    press(Qt::Key_W, Qt::ControlModifier);
    const std::u16string also =
        u"This file has also changed on disk. If you save, then the changes on disk will be lost.";
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].instruction, u"Save changes to \"page.html\"?\n\n" + also);
    EXPECT_EQ(g_boxes[0].footer, also);
    // Saved over the other program's text without a second question.
    EXPECT_EQ(readFile(path), QByteArray("x<p>a</p>"));
    EXPECT_EQ(form->FindOpenDocument(path.toStdU16String().c_str(), nullptr), nullptr);
    EXPECT_EQ(form->getCurrentFileInfo()->path.length, 0u); // the blank document in its place
    (void)document;
}

TEST_F(OpenEditSaveWindowTest, AFileOfAnUnknownTypeOpensOnlyWhenTheAnswerIsYes)
{
    const QString path = writeFile(QStringLiteral("data.xyz"), "x");
    const int tabs = strip()->count();
    struct Case {
        const char *what;
        int answer;
        int result;
        int tabsAfter;
    };
    for (const Case &c : {Case{"Escape", tb::Cancel, 1, tabs}, Case{"closed", tb::Ok, 1, tabs},
                          Case{"No", tb::No, 1, tabs}, Case{"Yes", tb::Yes, 0, 1}}) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        g_answers = {c.answer};
        EXPECT_EQ(vandrel::test::openInWindow(form, path), c.result);
        EXPECT_EQ(instructions(), std::vector<std::u16string>{u"Open in editor?"});
        EXPECT_EQ(strip()->count(), c.tabsAfter);
    }
    // The temporary-file question too.
    const QString temporary = writeFile(QStringLiteral("~znt_page.html"), "<p>x</p>");
    g_boxes.clear();
    g_answers = {tb::Cancel};
    EXPECT_EQ(vandrel::test::openInWindow(form, temporary), 4);
    EXPECT_EQ(instructions(), std::vector<std::u16string>{u"Open this file anyway?"});
}

TEST_F(OpenEditSaveWindowTest, ValidateAllValidatesScriptsAsF6Does)
{
    prgptr->iface->Flags4 |= 0x800000; // the summary
    fileinfoclass *script = open(writeFile(QStringLiteral("code.js"), "function f() { return 1; }\n"));
    fileinfoclass *page = open(writeFile(QStringLiteral("page.html"), "<!DOCTYPE html>\n<title>t</title>\n"));
    g_boxes.clear();
    choose("ValidateAllMenuItem");
    ASSERT_FALSE(g_boxes.empty());
    const RecordedBox &summary = g_boxes.back();
    EXPECT_EQ(summary.instruction, u"The 'validate all' results are...");
    EXPECT_NE(summary.content.find(u"2 documents validated"), std::u16string::npos)
        << QString::fromStdU16String(summary.content).toStdString();
    EXPECT_NE(summary.content.find(u"0 documents can't be validated"), std::u16string::npos);
    EXPECT_GE(script->resultHandle, 0);
    EXPECT_GE(page->resultHandle, 0);
}

TEST_F(OpenEditSaveWindowTest, ANewDocumentIsColouredAtOnce)
{
    choose("FileNew");
    fileinfoclass *document = form->getCurrentFileInfo();
    ASSERT_NE(document, nullptr);
    DocumentSchemes *schemes = DocumentSchemes::find(document->document);
    ASSERT_NE(schemes, nullptr);
    EXPECT_EQ(schemes->parser().syntaxSchemeName(), QStringLiteral("HTML"));
    type(QStringLiteral("<p>a</p>"));
    // What was typed is coloured: a tag is not styled as plain text.
    view()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const long tagStyle = view()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 1UL);
    const long textStyle = view()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 3UL);
    EXPECT_NE(tagStyle, textStyle);
}

} // namespace
