// Documents in the main window's tabs, offscreen: opening files (from the
// command queue too), the file type and text of what opened, a file opened
// twice, the second strip, closing and the tab that follows, walking through
// documents, the replaceable blank document, and files that cannot be read.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/AtomicSave.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "command_driver.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"
#include "documents/DocumentHost.h"
#include "documents/DocumentSchemes.h"
#include "platform/EditDocument.h"
#include "test_env.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <utility>

namespace {

using vandrel::test::standInEngine;
using vandrel::test::fixturePath;

// The strings are copied out of the handler's arguments, so a test can compare them long after the
// call that showed the box has returned.
struct Box {
    std::u16string title, instruction, content;
};
// Boxes in the order they were shown. A test with several steps clears this between them, so that
// index 0 and the size speak of the latest step alone.
std::vector<Box> g_boxes;
std::deque<int> g_answers; // scripted answers, else the first standard button
std::function<void()> g_whileBoxShows; // runs while the next box is shown

// Stands in for the real message box, so nothing waits for a click. The box is recorded first,
// then the hook runs, then the answer is taken, so a hook can change the disk, or even the
// scripted answers, before the caller goes on. Null texts are stored as empty strings.
int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction, QVTDInfo *)
{
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u""});
    // The hook is taken out before it is called, so it runs once, and a box shown from inside it
    // does not start it again.
    if (g_whileBoxShows)
        std::exchange(g_whileBoxShows, nullptr)();
    // Calling front() on an empty deque is undefined, so a box with no scripted answer returns
    // here with Ok.
    if (g_answers.empty())
        return vandrel::taskbox::Ok;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

std::u16string u16(const QString &text)
{
    return text.toStdU16String();
}

// Each test gets a program object, a window and a temporary folder of its own. The box globals
// outlive a test, which is why SetUp resets them.
class DocumentsWindowTest : public ::testing::Test {
protected:
    // GoogleTest calls this once per suite. The engine suite below inherits it, so a run of the
    // whole program comes through here twice.
    static void SetUpTestSuite()
    {
        vandrel::test::startOffscreenApplication("documents_window_test");
    }
    // The order matters: box records are reset and the handler installed before program and window
    // exist, so a box shown during the start is recorded instead of blocking the run. The program
    // object comes before the window, and the engine loader is chosen before the window is built.
    void SetUp() override
    {
        g_boxes.clear();
        g_answers.clear();
        g_whileBoxShows = nullptr;
        vandrel::setMessageBoxHandler(&recordBox);
        // The result is not kept here; the tests reach the program object through prgptr, which is
        // handed to the constructor.
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        // The object is fully constructed by now, so this virtual call reaches the override of a
        // derived fixture. Called from the constructor it would not.
        TZNTQEForm::loadEngine = engineLoader();
        form = new TZNTQEForm();
        form->scheduler().ApplicationEvents1Idle(); // finishes the start: a blank document per strip
        // A fatal failure in SetUp skips the test body, but TearDown still runs and closes the
        // window.
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override { vandrel::test::closeWindowAndProgram(); }
    // Returns a pointer to a function that takes the owner widget and gives an int. A derived
    // fixture overrides it to run the same window with another engine.
    virtual int (*engineLoader())(QWidget *) { return &standInEngine; }
    // Returns the window's own result code. The tests below expect 0 for an opened or already open
    // file, 1 for a type that was refused or declined, 5 after cancelling all, and -6 for a file
    // that could not be read.
    int open(const QString &path, uint32_t flags = 0, DocumentTabStrip *strip = nullptr)
    {
        return vandrel::test::openInWindow(form, path, flags, strip);
    }
    // Looks the strip up by object name on every call. Any n other than 1 means the second strip.
    // The result is null if the name is not found, and the callers here use it without a check.
    DocumentTabStrip *strip(int n) const
    {
        return form->findChild<DocumentTabStrip *>(n == 1 ? QStringLiteral("LMDTabControl1")
                                                          : QStringLiteral("LMDTabControl2"));
    }
    // The captions in tab order, including the "**" that marks a changed document, so one
    // comparison covers order, number and modified state.
    QStringList captions(int n) const
    {
        QStringList out;
        for (int i = 0; i < strip(n)->count(); ++i)
            out << strip(n)->tabText(i);
        return out;
    }
    // Replaces what an existing file of that name held. It does not create folders, so a name such
    // as "mine/Letter.txt" needs its folder made first. The check is EXPECT because ASSERT cannot
    // be used in a function that returns a value. The file is closed on return, so the caller can
    // open it at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    fileinfoclass *current() const { return form->getCurrentFileInfo(); }
    // Empty both without a current document and for an untitled one. The path is copied, so it
    // stays usable after the document is closed.
    std::u16string currentPath() const { return current() ? std::u16string(current()->path.view()) : u""; }

    TZNTQEForm *form = nullptr;
    // Destroyed with the fixture, after TearDown, so the folder is still there while the window
    // closes.
    QTemporaryDir temp;
};

TEST_F(DocumentsWindowTest, AFileOpensInATabWithItsTextTypeAndSchemeAndReplacesTheBlankDocument)
{
    ASSERT_EQ(captions(1), QStringList{QStringLiteral("[Untitled]")});
    EXPECT_NE(current()->flags & 0x1, 0u); // replaceable

    const QString page = fixturePath("page.html");
    ASSERT_EQ(open(page), 0);
    EXPECT_EQ(captions(1), QStringList{QStringLiteral("page.html")});
    EXPECT_EQ(captions(2), QStringList{QStringLiteral("page.html")});
    EXPECT_EQ(strip(1)->tabToolTip(0), page);
    fileinfoclass *document = current();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->path.toQString(), page);
    EXPECT_EQ(document->isFile, 1);
    EXPECT_EQ(document->fileType, 1);
    // Loading the text must not count as an edit; otherwise closing an untouched file would ask to
    // save it.
    EXPECT_FALSE(document->document->isModified());
    EXPECT_EQ(form->LMDEdit1->editDocument(), document->document);
    // The 4-byte character arrived whole (a surrogate pair in UTF-16 units).
    const std::u16string text = document->document->text();
    // U+1F600 is the pair D83D DE00 here. Had either half been lost or replaced in decoding, the
    // search would find nothing.
    EXPECT_NE(text.find(u"Smile \U0001F600 here"), std::u16string::npos);
    DocumentSchemes *schemes = DocumentSchemes::find(document->document);
    ASSERT_NE(schemes, nullptr);
    EXPECT_EQ(schemes->parser().syntaxSchemeName(), QStringLiteral("HTML"));
    EXPECT_EQ(schemes->parser().colorSchemeName(), QStringLiteral("default"));
    EXPECT_EQ(form->statusText(), QStringLiteral("Opened \"page.html\"."));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vandrel Lite v15.06 - ") + page);
    // No box is expected. Looping instead of checking the size puts the text of an unexpected box
    // into the failure report.
    for (const Box &box : g_boxes)
        ADD_FAILURE() << QString::fromStdU16String(box.title + u" | " + box.instruction + u" | " + box.content).toStdString();

    const QString css = fixturePath("style.css");
    ASSERT_EQ(open(css), 0);
    EXPECT_EQ(current()->fileType, 11);
    EXPECT_EQ(DocumentSchemes::find(current()->document)->parser().syntaxSchemeName(), QStringLiteral("CSS"));
}

TEST_F(DocumentsWindowTest, ASavedDocumentKeepsEveryByteOfAFourByteCharacter)
{
    // Both emoji take four bytes in UTF-8, so the file has 21 bytes. Inserting one more emoji at
    // the front must give 25, with the old 21 unchanged behind it.
    const QByteArray bytes = "<p>\xf0\x9f\x98\x80 and \xf0\x9f\x8e\xb5</p>\n";
    const QString path = writeFile(QStringLiteral("four.html"), bytes);
    prgptr->config->SaveFileFormat = 2; // LF, as the file has
    ASSERT_EQ(open(path), 0);
    current()->document->insertText(0, u"\U0001F600");
    EXPECT_TRUE(current()->document->isModified());
    EXPECT_EQ(strip(1)->tabText(0), QStringLiteral("four.html**"));
    auto *state = form->findChild<QLabel *>(QStringLiteral("DocModifiedStatusBarLabel"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), QStringLiteral("CHANGED"));
    // Saving must also clear the modified state, which the tab caption and the status label show
    // separately; both are checked below.
    ASSERT_EQ(current()->saveToOwnPath(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xf0\x9f\x98\x80") + bytes);
    EXPECT_EQ(strip(1)->tabText(0), QStringLiteral("four.html"));
    EXPECT_EQ(state->text(), QStringLiteral("UNCHANGED"));
    // The caret's line and column (UTF-16 units, 1-based).
    form->LMDEdit1->setCaretPosition(3);
    form->UpdateStatusBar(0x10, false, false);
    // Offset 3 lies after the two units of the emoji and the "<", so the column is 4. Counting
    // characters would give 3, counting bytes 6.
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("DocLocationStatusBarLabel"))->text(), QStringLiteral("1: 4"));
}

TEST_F(DocumentsWindowTest, OpeningAFileThatIsOpenSelectsItsTab)
{
    const QString page = fixturePath("page.html");
    const QString css = fixturePath("style.css");
    ASSERT_EQ(open(page), 0);
    ASSERT_EQ(open(css), 0);
    EXPECT_EQ(currentPath(), u16(css));
    // The same file by another spelling of its path.
    const QString other = QFileInfo(page).absolutePath() + QStringLiteral("/./../fixtures/page.html");
    // The other spelling leaves the fixture folder and enters it again by name, so it holds only
    // while that folder is called "fixtures". Comparing the path strings as given would miss the
    // match and open a second tab.
    ASSERT_EQ(open(other), 0);
    EXPECT_EQ(captions(1), (QStringList{QStringLiteral("page.html"), QStringLiteral("style.css")}));
    EXPECT_EQ(currentPath(), u16(page));
    EXPECT_EQ(form->LMDEdit1->editDocument(), current()->document);
    EXPECT_EQ(form->statusText(), QStringLiteral("Already opened: \"page.html\"."));
    // The list of open documents did not grow either; a third entry without a tab would not show
    // in the captions.
    EXPECT_EQ(prgptr->vol->filearray->count, 2u);
}

TEST_F(DocumentsWindowTest, ClosingSelectsTheTabThatTakesItsPlaceAndAnEmptyStripGetsABlankDocument)
{
    QStringList paths;
    for (const char *name : {"a.html", "b.html", "c.html", "d.html"})
        paths << writeFile(QString::fromLatin1(name), QByteArray("<p>") + name + "</p>\n");
    for (const QString &path : paths)
        ASSERT_EQ(open(path), 0);
    ASSERT_EQ(captions(1), (QStringList{"a.html", "b.html", "c.html", "d.html"}));
    DocumentTabStrip *tabs = strip(1);

    // The current tab closed: the next one.
    ASSERT_EQ(form->selectTabWithIndex(tabs, 1, nullptr, 0), 0);
    // With a, b, c, d open and b at index 1 closed, c moves into index 1 and becomes current. Both
    // strips must lose the tab, though the close was asked of the first one.
    ASSERT_EQ(form->CloseFileTab(tabs, current(), 0x1), 0);
    EXPECT_EQ(captions(1), (QStringList{"a.html", "c.html", "d.html"}));
    EXPECT_EQ(captions(2), (QStringList{"a.html", "c.html", "d.html"}));
    EXPECT_EQ(currentPath(), u16(paths[2]));
    EXPECT_EQ(form->LMDEdit1->editDocument(), current()->document);
    EXPECT_EQ(form->statusText(), QStringLiteral("Closed \"b.html\"."));

    // A tab before the current one: the same document stays current.
    ASSERT_EQ(form->CloseFileTab(tabs, getFileInfoOfTab(tabs, 0), 0x1), 0);
    // Removing a moves c from index 1 to 0. The selection has to follow the document: keeping
    // index 1 would make d current.
    EXPECT_EQ(currentPath(), u16(paths[2]));

    // The last tab closed while current: the new last tab.
    ASSERT_EQ(form->selectTabWithIndex(tabs, 1, nullptr, 0), 0);
    // Only c and d are left and d, at index 1, goes. No tab follows it, so the selection falls
    // back to c.
    ASSERT_EQ(form->CloseFileTab(tabs, current(), 0x1), 0);
    EXPECT_EQ(currentPath(), u16(paths[2]));
    EXPECT_EQ(prgptr->vol->filearray->count, 1u);

    // The last document closed: a blank one takes its place.
    ASSERT_EQ(form->CloseFileTab(tabs, current(), 0x1), 0);
    // The strip does not stay empty: the new blank document is replaceable, just like the one from
    // the start.
    EXPECT_EQ(captions(1), QStringList{QStringLiteral("[Untitled]")});
    EXPECT_NE(current()->flags & 0x1, 0u);
    EXPECT_EQ(form->LMDEdit1->editDocument(), current()->document);
}

TEST_F(DocumentsWindowTest, AModifiedDocumentAsksBeforeClosingAndCancelKeepsIt)
{
    const QString path = writeFile(QStringLiteral("keep.html"), "<p>x</p>\n");
    ASSERT_EQ(open(path), 0);
    current()->document->insertText(0, u"edited ");
    g_answers = {vandrel::taskbox::Cancel};
    // Result 1 means the close was called off. The document, its edit and its tab stay, so the
    // second close below asks the same question again.
    EXPECT_EQ(form->CloseFileTab(strip(1), current(), 0x1), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Save Changes?");
    EXPECT_EQ(g_boxes[0].instruction, u"Save changes to \"keep.html\"?");
    EXPECT_EQ(currentPath(), u16(path));

    g_answers = {vandrel::taskbox::FirstCustom}; // "&Save"
    EXPECT_EQ(form->CloseFileTab(strip(1), current(), 0x1), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("edited <p>x</p>\n")); // the configured line break, LF by default
}

TEST_F(DocumentsWindowTest, AFailedSaveOfAnUntitledDocumentKeepsItUntitledAndOpen)
{
    ASSERT_EQ(captions(1), QStringList{QStringLiteral("[Untitled]")});
    current()->document->insertText(0, u"<p>new</p>");
    // Only a name; no file is created here, so the last check can tell whether the failed save
    // left one behind.
    const QString target = temp.filePath(QStringLiteral("named.html"));
    // Save As is answered with a name. (Driving the file dialog itself raced
    // with its folder being read: now and then the name given was dropped
    // and the dialog waited for ever.)
    TZNTQEForm::askSaveName = [&](const QString &, const QString &) { return target; };
    // The lambda refers to the local target, while askSaveName outlives the test. The guard resets
    // it on each way out, including a failed ASSERT, and runs before target is destroyed.
    const auto keepNoAnswer = qScopeGuard([] { TZNTQEForm::askSaveName = nullptr; });
    // A nonzero result makes that step fail with the number as its error; 0 lets the step go on.
    // Only the write fails, so the save gets as far as having a name.
    documents::setSaveFaultInjector([](documents::SaveStep step) { return step == documents::SaveStep::Write ? 28 : 0; });
    g_answers = {vandrel::taskbox::FirstCustom}; // "&Save"
    // The result is kept and checked later, so that the injector is gone before an ASSERT can
    // leave the test and spoil saves in the tests that follow.
    const int closed = form->CloseFileTab(strip(1), current(), 0x1);
    documents::setSaveFaultInjector(nullptr);
    EXPECT_EQ(closed, -3);
    // The first box asks about saving and takes the scripted answer; the second reports the
    // failure and, with the queue empty, gets Ok.
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[1].title, u"Vandrel: Error");
    EXPECT_EQ(captions(1), QStringList{QStringLiteral("[Untitled]**")}); // still changed
    // The chosen name must not stick to the document when the save fails, or it would pass for a
    // file that does not exist on disk.
    EXPECT_EQ(currentPath(), u"");
    EXPECT_NE(current()->isFile, 1);
    EXPECT_TRUE(current()->document->isModified());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(DocumentsWindowTest, NextAndPreviousWrapAndTheSecondStripShowsItsOwnCurrentDocument)
{
    QStringList paths;
    for (const char *name : {"one.css", "two.css", "three.css"})
        paths << writeFile(QString::fromLatin1(name), "p {}\n");
    for (const QString &path : paths)
        ASSERT_EQ(open(path), 0);
    prgptr->vol->ready = 1;
    EXPECT_EQ(currentPath(), u16(paths[2]));
    // The third file is the last tab, so next wraps to index 0 and previous wraps back to index 2.
    // One more previous then goes to index 1 without wrapping.
    form->ViewNextDocumentClick(nullptr);
    EXPECT_EQ(currentPath(), u16(paths[0]));
    form->ViewPreviousDocumentClick(nullptr);
    EXPECT_EQ(currentPath(), u16(paths[2]));
    form->ViewPreviousDocumentClick(nullptr);
    EXPECT_EQ(currentPath(), u16(paths[1]));

    // The second strip lists the same documents; selecting there shows the
    // document in the second view and leaves the first view as it was.
    ASSERT_EQ(form->selectTabWithIndex(strip(2), 0, nullptr, 0), 0);
    EXPECT_EQ(getFileInfoOfTab(strip(2), strip(2)->currentIndex())->path.view(), u16(paths[0]));
    // The tag of an edit document points back to its fileinfoclass, which lets the test ask a view
    // directly what it shows. View 2 has one.css while view 1 keeps two.css.
    EXPECT_EQ(static_cast<fileinfoclass *>(form->LMDEdit2->editDocument()->tag)->path.view(), u16(paths[0]));
    EXPECT_EQ(static_cast<fileinfoclass *>(form->LMDEdit1->editDocument()->tag)->path.view(), u16(paths[1]));

    // A selection while another runs is refused; so is every selection while
    // selection is disabled.
    form->TabSelectionEnabled = false;
    EXPECT_EQ(form->selectTabWithIndex(strip(1), 0, nullptr, 0), 6);
    form->TabSelectionEnabled = true;
    // Selecting the current tab again with 0x2 reports it is current.
    EXPECT_EQ(form->selectTab(strip(1), current(), nullptr, 0x2), 2);
}

TEST_F(DocumentsWindowTest, AFileThatCannotBeReadIsReportedAndNothingIsLeftBehind)
{
    const QString missing = temp.filePath(QStringLiteral("gone.html"));
    g_answers = {vandrel::taskbox::Cancel};
    EXPECT_EQ(open(missing), -6);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Error Opening File");
    EXPECT_EQ(g_boxes[0].instruction, u"Can't open document.");
    // 34 is the length of the opening words up to and including the quote, and 2 covers the
    // closing quote and the full stop. Only this beginning is compared, as more text may follow
    // it.
    EXPECT_EQ(g_boxes[0].content.substr(0, 34 + missing.size() + 2),
              u"An error occurred trying to open \"" + u16(missing) + u"\".");
    EXPECT_EQ(captions(1), QStringList{QStringLiteral("[Untitled]")});
    // The one entry is the blank document from the start. A failed open must not leave a half-made
    // document in the list.
    EXPECT_EQ(prgptr->vol->filearray->count, 1u);

    // "Try Again" after the file appeared opens it.
    g_boxes.clear();
    const QString later = temp.filePath(QStringLiteral("later.html"));
    // The file appears after the first attempt has failed and before the box returns its answer,
    // so only a real second read can succeed.
    g_whileBoxShows = [&] { writeFile(QStringLiteral("later.html"), "<p>late</p>\n"); };
    g_answers = {vandrel::taskbox::FirstCustom};
    EXPECT_EQ(open(later), 0);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(currentPath(), u16(later));

    // A directory cannot be read as a document.
    g_boxes.clear();
    g_answers = {vandrel::taskbox::Cancel};
    // The name ends in .html so that the type gives no reason to refuse it; what fails is the
    // reading.
    QDir(temp.path()).mkdir(QStringLiteral("folder.html"));
    EXPECT_EQ(open(temp.filePath(QStringLiteral("folder.html"))), -6);
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(DocumentsWindowTest, CancelOpeningAllLeavesTheFirstOpenAndSkipsTheRest)
{
    const QString first = writeFile(QStringLiteral("first.html"), "<p>1</p>\n");
    const QString missing = temp.filePath(QStringLiteral("missing.html"));
    EXPECT_EQ(open(first, 0x300 | 0x10000), 0);
    g_answers = {vandrel::taskbox::FirstCustom + 1}; // "Cancel Opening &All"
    // The second custom button gives 5, not the -6 that Cancel gives for a single missing file, so
    // a caller can tell stopping the whole batch from one failure.
    EXPECT_EQ(open(missing, 0x300 | 0x10000), 5);
    EXPECT_EQ(form->statusText(), QStringLiteral("Cancelled opening all documents."));
    EXPECT_EQ(captions(1), (QStringList{QStringLiteral("first.html")}));
}

TEST_F(DocumentsWindowTest, AMissingRecentFileCanBeRemovedFromTheList)
{
    const QString missing = temp.filePath(QStringLiteral("moved.html"));
    const QString kept = temp.filePath(QStringLiteral("kept.html"));
    StringArrayStoreW &recent = prgptr->iface->recentFiles;
    recent.addStringEx2(u16(kept).c_str(), 1, nullptr, 0);
    recent.addStringEx2(u16(missing).c_str(), 1, nullptr, 0);
    g_answers = {vandrel::taskbox::FirstCustom + 1}; // "&Remove from List"
    // With 0x8000 the box speaks of the recent files list, and the second custom button now means
    // removal. The result is still -6, because removing the entry does not open anything.
    EXPECT_EQ(open(missing, 0x8000), -6);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].instruction, u"Can't open document from the recent files list.");
    // findString gives -1 when there is no match. The check after it makes sure that only the
    // missing file's entry went, not the whole list.
    EXPECT_EQ(recent.findString(u16(missing).c_str(), 0x1 | 0x4), -1);
    EXPECT_GE(recent.findString(u16(kept).c_str(), 0x1 | 0x4), 0);
}

TEST_F(DocumentsWindowTest, RefusedAndUnknownTypesAskOrRefuse)
{
    const QString png = writeFile(QStringLiteral("picture.png"), "\x89PNG");
    // No answer is scripted, so the box gets Ok. This type is turned down outright, whereas the
    // unknown type below leaves the choice to the user.
    EXPECT_EQ(open(png), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Cannot Open in Editor");
    EXPECT_EQ(g_boxes[0].instruction, u"Cannot open files of type \"png\" in the editor.");

    g_boxes.clear();
    const QString xyz = writeFile(QStringLiteral("notes.xyz"), "text\n");
    g_answers = {vandrel::taskbox::No};
    EXPECT_EQ(open(xyz), 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].instruction, u"Open in editor?");
    g_answers = {vandrel::taskbox::Yes};
    // The same file that No kept out is opened by Yes, so the earlier refusal is not remembered.
    // It gets type 7 instead of a type taken from its extension.
    EXPECT_EQ(open(xyz), 0);
    EXPECT_EQ(current()->fileType, 7);
}

TEST_F(DocumentsWindowTest, AnEditedBlankDocumentStaysWhenAFileOpens)
{
    current()->document->insertText(0, u"draft");
    ASSERT_EQ(open(fixturePath("style.css")), 0);
    EXPECT_EQ(captions(1), (QStringList{QStringLiteral("[Untitled]**"), QStringLiteral("style.css")}));
    // The edit took away the replaceable flag, so the file got a tab of its own. Had the flag
    // stayed, opening the file would have thrown the draft away.
    EXPECT_EQ(getFileInfoOfTab(strip(1), 0)->flags & 0x1, 0u);
}

TEST_F(DocumentsWindowTest, ARelativeNameHandedOverOpensAgainstTheWorkingFolder)
{
    const QString sub = temp.filePath(QStringLiteral("site"));
    QDir().mkpath(sub);
    const QString page = sub + QStringLiteral("/index.html");
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<p>hi</p>\n");
    file.close();
    // The working folder belongs to the whole process, so it is put back once the command has run;
    // later tests would otherwise start in a deleted folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.path()));
    form->ReceiveCommand(u"site/index.html");
    // ReceiveCommand queues the name and the idle call works the queue off. Both happen before the
    // folder is put back, as the relative name has meaning only against it.
    form->scheduler().ApplicationEvents1Idle();
    QDir::setCurrent(before);
    EXPECT_EQ(currentPath(), u16(page));
    EXPECT_EQ(captions(1), QStringList{QStringLiteral("index.html")});
}

TEST_F(DocumentsWindowTest, TheViewColoursTheDocumentItShowsThroughThatDocumentsScheme)
{
    form->show();
    form->resize(900, 700);
    ASSERT_EQ(open(fixturePath("page.html")), 0);
    EditView *view = form->LMDEdit1;
    // Scintilla counts in bytes while the text search below counts in UTF-16 units. The two drift
    // apart after a non-ASCII character, so the offset is converted before the style is read.
    auto styleAt = [view](int utf16) {
        const long byte = view->editDocument()->toBytePosition(utf16);
        return view->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(byte));
    };
    view->grab(); // paints, and so styles, the visible lines
    const std::u16string text = view->editDocument()->text();
    // Both strings have to occur in the fixture, since a failed search would end up as offset -1.
    const int tag = static_cast<int>(text.find(u"<html"));
    const int word = static_cast<int>(text.find(u"Smile"));
    // Text that has not been styled has style 0, so a nonzero value shows that colouring ran. The
    // offset is one past the "<", inside the tag name.
    EXPECT_NE(styleAt(tag + 1), 0);
    EXPECT_NE(styleAt(tag + 1), styleAt(word));

    // Another document in the same view is coloured by its own scheme, and
    // the first keeps its colours when it comes back.
    ASSERT_EQ(open(fixturePath("style.css")), 0);
    view->grab();
    EXPECT_NE(styleAt(0), 0); // "p" selector
    // style.css is the last tab, so next wraps round to page.html.
    form->ViewNextDocumentClick(nullptr);
    EXPECT_EQ(currentPath(), u16(fixturePath("page.html")));
    view->grab();
    EXPECT_NE(styleAt(tag + 1), 0);
}

TEST_F(DocumentsWindowTest, ANewerVersionTakesTheTabsAndViewsOfTheOldOne)
{
    const QString path = writeFile(QStringLiteral("tool.html"), "<p>one</p>\n<p>two</p>\n");
    ASSERT_EQ(open(path), 0);
    fileinfoclass *old = current();
    // The first line takes 11 units with its line break, so 12 is just after the "<" of the second
    // line. The new text has the same length, so the caret must come out at the same offset.
    form->LMDEdit1->setCaretPosition(12);
    auto *newer = new fileinfoclass(old->filearray);
    newer->path = old->path;
    newer->isFile = 1;
    newer->document->loadText(u"<p>ONE</p>\n<p>TWO</p>\n");
    PointerArrayManagerT<fileinfoclass> *list = old->filearray;
    // The new version takes the old one's slot in the list, so the order of documents does not
    // change. This is done before the tabs and views are told of the swap.
    list->setPointer(newer, static_cast<unsigned>(list->indexOf(old)), false, 1);
    ASSERT_NE(DocumentHost::documentReplaced, nullptr);
    DocumentHost::documentReplaced(old, newer);
    // The old version is handed over last, once the tabs and views have been moved to the new one.
    newer->setPreviousVersion(old, nullptr);
    EXPECT_EQ(current(), newer);
    EXPECT_EQ(getFileInfoOfTab(strip(2), 0), newer);
    EXPECT_EQ(form->LMDEdit1->editDocument(), newer->document);
    EXPECT_EQ(form->LMDEdit1->caretPosition(), 12);
}

TEST_F(DocumentsWindowTest, DroppedFilesOpenInOrderAndFoldersAreSkipped)
{
    const QString a = writeFile(QStringLiteral("drop a.html"), "<p>a</p>\n");
    const QString b = writeFile(QStringLiteral("drop b.css"), "p {}\n");
    QDir().mkpath(temp.filePath(QStringLiteral("a folder")));
    // The folder stands between the two files, so the test also shows that skipping it does not
    // stop the files after it. Both names contain a space.
    form->WMDropFiles({a, temp.filePath(QStringLiteral("a folder")), b});
    EXPECT_EQ(captions(1), (QStringList{QStringLiteral("drop a.html"), QStringLiteral("drop b.css")}));
    EXPECT_EQ(currentPath(), u16(b)); // only the last one is selected
    EXPECT_TRUE(g_boxes.empty());
}

// The template menu lists the template folders as they are when it first
// opens, through the File menu as the user opens it.
TEST_F(DocumentsWindowTest, TheTemplateMenuListsTheFoldersWhenItFirstOpens)
{
    QDir().mkpath(temp.filePath(QStringLiteral("mine")));
    QDir().mkpath(temp.filePath(QStringLiteral("shared")));
    writeFile(QStringLiteral("mine/Letter.txt"), "Dear ...\n");
    writeFile(QStringLiteral("shared/Plain Page.txt"), "<!DOCTYPE html>\n<p>template</p>\n");
    prgptr->vol->userTemplateFolder = StrStoreW(u16(temp.filePath(QStringLiteral("mine"))).c_str());
    prgptr->vol->templateFolder = StrStoreW(u16(temp.filePath(QStringLiteral("shared"))).c_str());

    QMenuBar *bar = form->menuBar();
    QAction *holder = form->commands().action("FileNewFromTemplate");
    ASSERT_TRUE(holder && holder->menu());
    // The path holds the menus leading to the entry; the entry's own submenu is added as the last
    // one to open.
    std::vector<QMenu *> path = vandrel::test::menuPathTo(bar, {}, holder);
    path.push_back(holder->menu());
    QStringList listed;
    // The callback gets the template menu once it is open and returns the entry to choose. The
    // list is taken there, as nothing in this test refreshes the templates beforehand.
    ASSERT_TRUE(vandrel::test::chooseThroughMenus(bar, path, [&listed](QMenu *templates) {
        QAction *chosen = nullptr;
        for (QAction *item : templates->actions()) {
            listed << (item->isSeparator() ? QStringLiteral("-") : item->text());
            if (item->text() == QStringLiteral("Plain Page"))
                chosen = item;
        }
        return chosen;
    }));
    // The user's templates come first and the shared ones after them, each group ended by a
    // separator.
    EXPECT_EQ(listed, (QStringList{"Blank Document", "-", "Letter", "-", "Plain Page", "-", "Refresh", "Quick Help"}));
    EXPECT_EQ(current()->document->text(), u"<!DOCTYPE html>\n<p>template</p>\n");
    EXPECT_EQ(current()->isFile, 0);
}

TEST_F(DocumentsWindowTest, ATemplateOpensAsANewUntitledUnmodifiedDocument)
{
    QDir().mkpath(temp.filePath(QStringLiteral("templates")));
    writeFile(QStringLiteral("templates/Plain Page.txt"), "<!DOCTYPE html>\n<p>template</p>\n");
    // Neither this file, with the hyphen at the end of its name, nor notes.md may turn up in the
    // menu.
    writeFile(QStringLiteral("templates/Plain Page-.txt"), "");
    writeFile(QStringLiteral("templates/Tool JavaScript.txt"), "var a = 1;\n");
    writeFile(QStringLiteral("templates/notes.md"), "not a template");
    prgptr->vol->templateFolder = StrStoreW(u16(temp.filePath(QStringLiteral("templates"))).c_str());
    // This folder is never created. Its group stays empty, which is why two separators stand side
    // by side in the expected list.
    prgptr->vol->userTemplateFolder = StrStoreW(u16(temp.filePath(QStringLiteral("none"))).c_str());
    form->RefreshTemplates(nullptr);
    form->UpdateInterface(0x2000);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("FileNewFromTemplateMenu"));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction *action : menu->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Blank Document", "-", "-", "Plain Page", "Tool JavaScript", "-", "Refresh",
                                  "Quick Help"}));

    // Separators count as actions: 0 is "Blank Document", 1 and 2 are separators, so "Plain Page"
    // is 3 and "Tool JavaScript" is 4.
    menu->actions().at(3)->trigger();
    fileinfoclass *page = current();
    EXPECT_EQ(page->isFile, 0);
    // The document must not keep the template's path, or a plain save would overwrite the
    // template.
    EXPECT_EQ(page->path.length, 0);
    EXPECT_FALSE(page->document->isModified());
    EXPECT_EQ(page->document->text(), u"<!DOCTYPE html>\n<p>template</p>\n");
    EXPECT_EQ(page->fileType, 1); // from its text
    EXPECT_EQ(strip(1)->tabText(strip(1)->currentIndex()), QStringLiteral("[Untitled]"));

    menu->actions().at(4)->trigger();
    EXPECT_EQ(current()->fileType, 13);
    EXPECT_NE(current(), page);
}

// The window with the validator engine of the program folder.
class DocumentsWithEngineTest : public DocumentsWindowTest {
protected:
    int (*engineLoader())(QWidget *) override
    {
        // A lambda without captures converts to the plain function pointer that loadEngine needs,
        // and it supplies the second argument that this pointer type has no place for.
        return [](QWidget *owner) { return loadDLL(owner, 0); };
    }
};

TEST_F(DocumentsWithEngineTest, ValidateWhenOpenedValidatesAnHtmlFileButNotAFileJustCreated)
{
    // Checked first, because without an engine the negative handles expected below would prove
    // nothing.
    ASSERT_NE(prgptr->vol->engineModule, nullptr);
    prgptr->iface->Flags2V45 |= 0x2;
    const QString page = writeFile(QStringLiteral("faults.html"), "<!DOCTYPE html>\n<html><head></head><body><p>x</body></html>\n");
    ASSERT_EQ(open(page), 0);
    // A handle of 0 or more stands for a validation result, a negative one for a document that has
    // none.
    EXPECT_GE(current()->resultHandle, 0);
    const QString created = writeFile(QStringLiteral("created.html"), "");
    // The option is still on here, so it is not what holds validation back; the file is opened
    // with 0x40 as one just created.
    ASSERT_EQ(open(created, 0x40), 0);
    EXPECT_LT(current()->resultHandle, 0);
    // Clears only this bit and leaves the other options as they were. The last file is opened
    // without 0x40, so its missing result comes from the option being off.
    prgptr->iface->Flags2V45 &= ~0x2u;
    const QString other = writeFile(QStringLiteral("other.html"), "<p>y</p>\n");
    ASSERT_EQ(open(other), 0);
    EXPECT_LT(current()->resultHandle, 0);
}

} // namespace
