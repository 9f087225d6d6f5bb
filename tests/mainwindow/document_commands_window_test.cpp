// The document commands of the File and Tools menus in the window,
// offscreen: the recent-files and recent-folders menus with their stored
// code pages and Clear, Close Complete, the outside editor, Repeat Last after
// the selected-text tools, and the toolbar layout kept for the next start.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/Settings.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentMessages.h"
#include "documents/fileinfoclass.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "platform/RegistryStore.h"
#include "test_env.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <deque>
#include <map>
#include <optional>

namespace {

namespace tb = vandrel::taskbox;
using vandrel::RegistryStore;
using vandrel::RegistryValue;

// Each list is kept as numbered values under its own key, String0 holding the newest recent file,
// so the tests read a list entry by entry through stored().
constexpr char16_t kReopenKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Reopen";
constexpr char16_t kReopenFoldersKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\ReopenFolders";

// One message box as the program asked for it. The texts are copied, and a null pointer is kept as
// an empty string, so a test can compare any field.
struct Box {
    std::u16string title, instruction, content;
};
// Shared by the handler and the tests. SetUp empties it, but within a test it keeps growing, so a
// check on its size needs a clear() first, or an earlier check that it was still empty.
std::vector<Box> g_boxes;
std::deque<int> g_answers; // scripted answers, else Ok

// Stands in for the user: it notes the box, then gives the next scripted answer. Answers are used
// up in order, so an unexpected extra box would take the one meant for a later box; once the queue
// is empty, the answer is Ok.
int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction, QVTDInfo *)
{
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u""});
    if (g_answers.empty())
        return tb::Ok;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

// Reads the store afresh on each call, so it sees what the program has written so far. Whatever
// keeps the value from being read, absence included, comes back as nullopt, which the tests take
// to mean "no such entry".
std::optional<QString> stored(const char16_t *key, const char16_t *name)
{
    RegistryValue value;
    if (RegistryStore::forRoot(HKEY_CURRENT_USER)->readValue(QStringView(key), QStringView(name), value) !=
        RegistryStore::Result::Ok)
        return std::nullopt;
    return value.toText();
}

// Result counts a validation would have given, by handle.
class CountingReader : public ResultReader {
public:
    std::map<int, std::pair<int, int>> counts; // errors, warnings
    int messageCount(int) override { return 0; }
    int messageInteger(int, int, int) override { return 0; }
    std::u16string messageText(int, int) override { return {}; }
    std::u16string typeLabel(int, int) override { return {}; }
    void setMessageLine(int, int, int) override {}
    int resultInteger(int handle, int id) override
    {
        // operator[] adds a missing handle with 0 and 0, so a handle nobody filled in reads as a
        // validated document without problems.
        const auto &[errors, warnings] = counts[handle];
        // 6000 asks for the errors and 6001 for the warnings; any other id gets the sum. With
        // counts {0, 1} the answers are 0, 1 and 1.
        return id == 6000 ? errors : id == 6001 ? warnings : errors + warnings;
    }
};

// Gives each test a program and window of its own. Tests that need a second start take both down
// and call startWindow() again, after which form points to the new window.
class DocumentCommandsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("document_commands_window_test"); }
    void SetUp() override
    {
        g_boxes.clear();
        g_answers.clear();
        // Set before the window is built, so that a box raised during the start is recorded too.
        vandrel::setMessageBoxHandler(&recordBox);
        startWindow();
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        // These hooks are static and so outlive the test, while the lambdas put in them hold
        // references to its local variables. They are emptied before the window closes, so that
        // closing cannot call into variables that are gone.
        TZNTQEForm::startProgram = nullptr;
        TZNTQEForm::askSaveName = nullptr;
        TZNTQEForm::askSaveEncoding = nullptr;
        vandrel::test::closeWindowAndProgram();
        // Comes after the window has closed, because open documents may still ask the reader for
        // their counts until then.
        fileinfoclass::setResultReader(nullptr);
    }
    // resultsShown: the settings show the results window from the start.
    void startWindow(bool resultsShown = false)
    {
        // The pointer from new is not kept: the code from here on reaches the program through
        // prgptr, and closeWindowAndProgram() takes it down again.
        new prgclass(prgptr);
        // Must fall between the program and the window: the options exist only once the program
        // does, and the window has to find the flag already set when it is built.
        if (resultsShown)
            prgptr->iface->Flags40 |= 0x400;
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &vandrel::test::standInEngine;
        form = new TZNTQEForm();
        // No event loop runs here, so the idle step is called by hand. Only after it is the
        // program marked ready, as at the end of a real start.
        form->scheduler().ApplicationEvents1Idle();
        prgptr->vol->ready = 1;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void. A failure here is noted and the test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Opens a file in a new tab and returns the document that is current afterwards, which callers
    // take to be the one just opened. A code page of -1 asks for detection; 0 or more names the
    // code page to use.
    fileinfoclass *open(const QString &path, int codePage = -1)
    {
        // Held in a variable because parms is given only a pointer into it, which must stay valid
        // through AddNewFileTab().
        const std::u16string name = path.toStdU16String();
        AddNewFileTabParmClass parms(name.c_str(), codePage, 0);
        EXPECT_EQ(form->AddNewFileTab(parms), 0);
        return form->getCurrentFileInfo();
    }
    QString status() const { return form->statusText(); }
    // Null both when no action has that name and when the action has no menu, so callers check the
    // result before using it.
    QMenu *submenu(const char *name) const
    {
        QAction *item = form->commands().action(name);
        return item ? item->menu() : nullptr;
    }
    // The texts of a menu's items, "-" for a separator.
    static QStringList texts(const QMenu *menu)
    {
        QStringList out;
        for (const QAction *item : menu->actions())
            out << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return out;
    }
    // Matches the whole text, as shown in the menu, and returns the first hit or null.
    static QAction *item(const QMenu *menu, const QString &text)
    {
        for (QAction *each : menu->actions())
            if (each->text() == text)
                return each;
        return nullptr;
    }
    int openDocuments() const
    {
        return form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"))->count();
    }

    // Replaced by each startWindow(). Between closeWindowAndProgram() and the next start it points
    // to a window that is gone.
    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
    CountingReader reader; // outlives the documents that read through it
};

// Seventeen files, page00 to page16, are opened in turn. The list holds fifteen, so page00 and
// page01 drop off the end and page16 stands on top.
TEST_F(DocumentCommandsWindowTest, RecentFilesMenuShowsFifteenAndReopensWithTheStoredCodePage)
{
    QStringList paths;
    for (int i = 0; i < 17; ++i)
        paths << writeFile(QStringLiteral("page%1.html").arg(i, 2, 10, QLatin1Char('0')), "<p>text</p>\n");
    // The last one opened with a code page chosen, one with UTF-8 as code
    // page 0 (kept without a value).
    int detected = 0;
    // Every file has the same bytes, so the code page left over from the last turn is the detected
    // one for all of them.
    for (int i = 0; i < 15; ++i)
        detected = open(paths[i])->codePage;
    open(paths[15], 0);
    open(paths[16], 1252);

    QMenu *menu = submenu("FileRecentFiles");
    ASSERT_NE(menu, nullptr);
    QStringList expected;
    // Newest first: 16 down to 2 makes the fifteen entries.
    for (int i = 16; i >= 2; --i)
        expected << paths[i];
    expected << QStringLiteral("-") << QStringLiteral("Clear Recent Files List");
    EXPECT_EQ(texts(menu), expected);
    EXPECT_EQ(item(menu, paths[16])->statusTip(), QStringLiteral("Open \"") + paths[16] + QStringLiteral("\"."));
    // The Open button's drop-down: the folders first, then the same files.
    QMenu *dropDown = form->findChild<QMenu *>(QStringLiteral("FileOpenBtnMenu"));
    ASSERT_NE(dropDown, nullptr);
    // The first two entries are skipped, since they come before the files; from the third on, the
    // drop-down must match the menu exactly, separator and Clear item included.
    EXPECT_EQ(texts(dropDown).mid(2), expected);
    EXPECT_EQ(texts(dropDown).front(), QStringLiteral("Open from Recent Folder"));

    // Stored: a code page only above 0, as the first value of its entry.
    EXPECT_EQ(stored(kReopenKey, u"String0"), QStringLiteral("::1,1252::") + paths[16]);
    EXPECT_EQ(stored(kReopenKey, u"String1"), paths[15]);
    EXPECT_EQ(stored(kReopenKey, u"String2"), paths[14]);
    // Fifteen entries fill String0 to String14, so a String15 would mean that the stored list is
    // not cut to the same length as the menu.
    EXPECT_EQ(stored(kReopenKey, u"String15"), std::nullopt);
    EXPECT_EQ(stored(kReopenFoldersKey, u"String0"), QFileInfo(paths[0]).absolutePath());

    // Closed and reopened from the menu: with its stored code page, or
    // detected (-1) when none was kept.
    struct Case {
        int path;
        int codePage;
    };
    // The second case shows what a bare path loses: page15 was opened with 0, but comes back with
    // the detected code page. It also starts from second place, so the check for the top entry
    // proves that it moved.
    for (const Case &c : {Case{16, 1252}, Case{15, detected}}) {
        SCOPED_TRACE(c.path);
        const std::u16string name = paths[c.path].toStdU16String();
        DocumentTabStrip *strip = nullptr;
        // Fills in strip as well as returning the document; CloseFileTab() needs both.
        fileinfoclass *before = form->FindOpenDocument(name.c_str(), &strip);
        ASSERT_NE(before, nullptr);
        form->CloseFileTab(strip, before, 0x2);
        // Looked up anew in each turn, because reopening a file reorders the menu.
        QAction *entry = item(menu, paths[c.path]);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        fileinfoclass *reopened = form->getCurrentFileInfo();
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->path.toQString(), paths[c.path]);
        EXPECT_EQ(reopened->codePage, c.codePage);
        // Reopening puts it on top again.
        EXPECT_EQ(texts(menu).front(), paths[c.path]);
    }
}

// Opens one file in the temporary folder and one in its subfolder, so that both lists have
// something to clear, then answers each question first with No and then with Yes.
TEST_F(DocumentCommandsWindowTest, ClearAsksAndNoKeepsTheList)
{
    const QString page = writeFile(QStringLiteral("a.html"), "<p>a</p>\n");
    QDir(temp.path()).mkdir(QStringLiteral("sub"));
    const QString other = writeFile(QStringLiteral("sub/b.css"), "p{}\n");
    open(page);
    open(other);
    QMenu *files = submenu("FileRecentFiles");
    QMenu *folders = submenu("FileOpenFromRecentFolder");
    ASSERT_NE(files, nullptr);
    ASSERT_NE(folders, nullptr);
    // The folder menus are filled on request, so the test calls the update itself before reading
    // them.
    form->UpdateOpenFromFolderMenu();
    // Folders sorted, each with its hint; Save As to Recent Folder likewise.
    EXPECT_EQ(texts(folders), (QStringList{temp.path(), temp.path() + QStringLiteral("/sub"), QStringLiteral("-"),
                                           QStringLiteral("Clear Recent Folders List")}));
    EXPECT_EQ(folders->actions().front()->statusTip(),
              QStringLiteral("Open from folder \"") + temp.path() + QStringLiteral("\"."));
    form->UpdateSaveToFolderMenu();
    EXPECT_EQ(submenu("FileSaveAsToRecentFolder")->actions().front()->statusTip(),
              QStringLiteral("Save to folder \"") + temp.path() + QStringLiteral("\"."));

    struct Step {
        const char *clear;     // the item's name
        QMenu *menu;
        int answer;
        const char *instruction;
        const char *content;
        const char *statusAfter;
        bool cleared;
    };
    // The order matters: No comes first for each list, while there is still something to keep.
    // After Yes the menu has no Clear item left to trigger.
    const Step steps[] = {
        {"ClearRecentFiles", files, tb::No, "Are you sure?", "Are you sure you want to clear the recent files list?",
         "Clear cancelled.", false},
        {"ClearRecentFiles", files, tb::Yes, "Are you sure?", "Are you sure you want to clear the recent files list?",
         "Recent files list cleared.", true},
        {"ClearRecentFolders", folders, tb::No, "Are you sure?",
         "Are you sure you want to clear the recent folder list?", "Clear cancelled.", false},
        {"ClearRecentFolders", folders, tb::Yes, "Are you sure?",
         "Are you sure you want to clear the recent folder list?", "Recent folder list cleared.", true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.clear) + " " + step.statusAfter);
        if (step.menu == folders)
            form->UpdateOpenFromFolderMenu();
        QAction *clear = nullptr;
        // Found by object name, as the two Clear items have different texts. The search is
        // repeated in each step because the folder menu has been updated since.
        for (QAction *each : step.menu->actions())
            if (each->objectName() == QLatin1String(step.clear))
                clear = each;
        ASSERT_NE(clear, nullptr);
        g_boxes.clear();
        g_answers = {step.answer};
        clear->trigger();
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].title, u"Vandrel: Clear List?");
        EXPECT_EQ(QString::fromStdU16String(g_boxes[0].instruction), QString::fromLatin1(step.instruction));
        EXPECT_EQ(QString::fromStdU16String(g_boxes[0].content), QString::fromLatin1(step.content));
        EXPECT_EQ(status(), QString::fromLatin1(step.statusAfter));
        if (step.menu == folders)
            form->UpdateOpenFromFolderMenu();
        // A cleared menu has no items at all: the separator and the Clear item go along with the
        // entries.
        EXPECT_EQ(step.menu->actions().isEmpty(), step.cleared);
        const char16_t *key = step.menu == files ? kReopenKey : kReopenFoldersKey;
        EXPECT_EQ(stored(key, u"String0").has_value(), !step.cleared);
    }
    EXPECT_EQ(prgptr->iface->recentFiles.count, 0u);
    EXPECT_EQ(prgptr->iface->recentFolders.count, 0u);
    EXPECT_FALSE(form->commands().action("FileRecentFiles")->isEnabled());
}

// The opened file serves only to put its folder on the recent list. The save is then made from a
// new document, and the empty name returned by the hook counts as Cancel.
TEST_F(DocumentCommandsWindowTest, SaveAsToARecentFolderStartsThere)
{
    QDir(temp.path()).mkdir(QStringLiteral("site"));
    open(writeFile(QStringLiteral("site/index.html"), "<p>a</p>\n"));
    form->FileNewClick(nullptr);
    form->UpdateSaveToFolderMenu();
    QAction *folder = item(submenu("FileSaveAsToRecentFolder"), temp.path() + QStringLiteral("/site"));
    ASSERT_NE(folder, nullptr);
    QString started;
    TZNTQEForm::askSaveName = [&](const QString &, const QString &start) {
        started = start;
        return QString();
    };
    folder->trigger();
    EXPECT_EQ(started, temp.path() + QStringLiteral("/site"));
    EXPECT_EQ(status(), QStringLiteral("Save cancelled."));
}

TEST_F(DocumentCommandsWindowTest, SaveWithEncodingWritesTheChosenEncodingAndRemembersIt)
{
    // One way through the encoding dialog and what it must leave behind. In documentCodePage, -2
    // stands for "the same as before the dialog".
    struct Case {
        const char *name;
        bool confirm;
        int codePage;
        bool preamble;
        QByteArray bytes; // on disk afterwards
        int documentCodePage;
        const char *stored; // recent entry, "%1" for the path; null: as opened
    };
    // The é of the file is c3 a9 in UTF-8, the single byte e9 in windows-1252 and e9 00 in UTF-16.
    // The UTF-16 text is a 2-byte mark and five characters of 2 bytes, 12 in all; the length is
    // given because the zero bytes would end the string early. The literal is split after \xfe, or
    // the following "c" would be read as another hex digit.
    const Case cases[] = {
        {"windows-1252", true, 1252, false, QByteArray("caf\xe9\n"), 1252, "::1,1252::%1"},
        {"UTF-16 with its mark", true, 1200, true, QByteArray("\xff\xfe" "c\0a\0f\0\xe9\0\n\0", 12), 1200,
         "::1,1200::%1"},
        {"cancelled", false, 1252, false, QByteArray("caf\xc3\xa9\n"), -2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case goes into the name, so each case has its own file and its own
        // entry at the top of the recent list.
        const QString path = writeFile(QStringLiteral("cafe-%1.txt").arg(&c - cases), "caf\xc3\xa9\n");
        fileinfoclass *document = open(path);
        const int before = document->codePage;
        QString caption;
        // A value the dialog should not offer, so that a hook that is never called fails the
        // comparison with before.
        int offered = -3;
        // The arguments are passed by reference and work both ways: the code page offered is read
        // first, then overwritten with the choice. The cancelled case writes its choice too and
        // only returns false, which shows that values from a refused dialog are ignored.
        TZNTQEForm::askSaveEncoding = [&](const QString &title, const QString &start, QString &name, int &codePage,
                                          bool &preamble) {
            caption = title;
            offered = codePage;
            name = start;
            codePage = c.codePage;
            preamble = c.preamble;
            return c.confirm;
        };
        form->commands().action("FileSaveWithEncoding")->trigger();
        TZNTQEForm::askSaveEncoding = nullptr;
        EXPECT_EQ(caption, QStringLiteral("Save File with Encoding"));
        EXPECT_EQ(offered, before);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
        EXPECT_EQ(document->codePage, c.documentCodePage == -2 ? before : c.documentCodePage);
        // Follows the storage rule for opened files: a code page above 0 is put in front,
        // otherwise the path stands alone.
        const QString asOpened = before > 0 ? QStringLiteral("::1,%1::%2").arg(before).arg(path) : path;
        EXPECT_EQ(stored(kReopenKey, u"String0"), c.stored ? QString::fromLatin1(c.stored).arg(path) : asOpened);
        if (!c.confirm) {
            EXPECT_EQ(status(), QStringLiteral("Save cancelled."));
        }
    }
}

// Covers the ways a document can fail to qualify: errors, a warning alone, or no validation at
// all. Only clean.html and also.css are left to close.
TEST_F(DocumentCommandsWindowTest, CloseCompleteClosesTheValidatedDocumentsWithoutProblems)
{
    fileinfoclass::setResultReader(&reader);
    struct Doc {
        const char *name;
        int errors; // -1: not validated
        int warnings;
        bool closed;
    };
    const Doc docs[] = {
        {"clean.html", 0, 0, true},   {"errors.html", 2, 0, false}, {"plain.html", -1, 0, false},
        {"warned.html", 0, 1, false}, {"also.css", 0, 0, true},
    };
    std::vector<fileinfoclass *> opened;
    int handle = 1;
    for (const Doc &doc : docs) {
        fileinfoclass *document = open(writeFile(QString::fromLatin1(doc.name), "<p>a</p>\n"));
        if (doc.errors >= 0) {
            // Handles run from 1 to 4 over the validated documents; plain.html gets none. After
            // the loop handle is 5, free for the second part of the test.
            reader.counts[handle] = {doc.errors, doc.warnings};
            document->resultHandle = handle++;
        }
        opened.push_back(document);
    }
    // The current document stays current when it is not closed.
    DocumentTabStrip *strip = form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"));
    form->selectTab(strip, opened[1], nullptr, 0x2);
    form->FileCloseCompleteClick(nullptr);
    // Two of the five are closed, but four count as validated, since those with errors or warnings
    // are included.
    EXPECT_EQ(status(), QStringLiteral("2 documents closed. 4 documents validated."));
    QStringList left;
    for (int i = 0; i < strip->count(); ++i)
        left << getFileInfoOfTab(strip, i)->path.toQString().section(QLatin1Char('/'), -1);
    EXPECT_EQ(left, (QStringList{"errors.html", "plain.html", "warned.html"}));
    EXPECT_EQ(form->getCurrentFileInfo(), opened[1]);

    // A changed clean document asks first; Cancel stops the walk.
    reader.counts[handle] = {0, 0};
    // warned.html gets the new handle with no errors or warnings, so it now qualifies, and its
    // unsaved change is what brings up the question. The first and last pointers in opened must
    // not be used any more: those documents are closed.
    opened[3]->resultHandle = handle;
    opened[3]->document->loadText(u"<p>changed</p>\n");
    opened[3]->setSaved(false);
    g_boxes.clear();
    g_answers = {tb::Cancel};
    form->FileCloseCompleteClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Save Changes?");
    EXPECT_EQ(status(), QStringLiteral("0 documents closed. Operation cancelled by user."));
    EXPECT_EQ(strip->count(), 3);
}

TEST_F(DocumentCommandsWindowTest, OutsideEditorRunsOnlyTheSetProgramWithThePathAsOneArgument)
{
    struct Start {
        QString program;
        QStringList arguments;
    };
    std::vector<Start> starts;
    bool startSucceeds = true;
    // Starts nothing; it notes the call and returns whatever startSucceeds holds at that moment,
    // so the test can make later starts fail. A failed start is therefore counted in starts as
    // well.
    TZNTQEForm::startProgram = [&](const QString &program, const QStringList &arguments) {
        starts.push_back({program, arguments});
        return startSucceeds;
    };
    // A name a shell would read as commands.
    const QString page = writeFile(QStringLiteral("a \"b\" $(touch x); `id`.html"), "<p>a</p>\n");
    fileinfoclass *document = open(page);

    // Not set: said so, nothing started.
    g_boxes.clear();
    form->EditWithUltraEditClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Outside Editor Not Set");
    EXPECT_EQ(g_boxes[0].instruction, u"A required program was not found.");
    EXPECT_TRUE(starts.empty());

    const QString editor = temp.filePath(QStringLiteral("editor"));
    // Written straight to the store while the window is open; the very next click must already use
    // it, without a restart.
    ASSERT_EQ(RegistryStore::forRoot(HKEY_CURRENT_USER)
                  ->writeValue(QStringView(vandrel::settings::kOptionsKey), u"UltraEditPath",
                               RegistryValue::fromText(editor)),
              RegistryStore::Result::Ok);
    g_boxes.clear();
    form->EditWithUltraEditClick(nullptr);
    EXPECT_TRUE(g_boxes.empty());
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, editor);
    // The list must hold exactly one element, the path as it is, with no quotes or escapes added
    // and no splitting at its spaces.
    EXPECT_EQ(starts[0].arguments, QStringList{page});

    // A changed document asks to be saved first; Don't Save hands nothing over.
    document->document->loadText(u"<p>changed</p>\n");
    document->setSaved(false);
    // The custom buttons are numbered from FirstCustom: that is Save, and the next one is Don't
    // Save.
    g_answers = {tb::FirstCustom + 1};
    form->EditWithUltraEditClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Save Document Now?");
    EXPECT_EQ(g_boxes[0].instruction, u"Save document now?");
    EXPECT_EQ(QString::fromStdU16String(g_boxes[0].content),
              QStringLiteral("\"") + QFileInfo(page).fileName() +
                  QStringLiteral("\" must be saved before editing in the outside editor.\n\nDo you want to save this document "
                                 "now?"));
    EXPECT_EQ(starts.size(), 1u);
    // Save: saved, then handed over.
    g_boxes.clear();
    g_answers = {tb::FirstCustom};
    form->EditWithUltraEditClick(nullptr);
    EXPECT_FALSE(document->document->isModified());
    ASSERT_EQ(starts.size(), 2u);
    QFile saved(page);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("<p>changed</p>\n"));

    // A program that does not start is reported.
    startSucceeds = false;
    g_boxes.clear();
    form->EditWithUltraEditClick(nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Could Not Open With Outside Editor");
    EXPECT_EQ(QString::fromStdU16String(g_boxes[0].content),
              QStringLiteral("An error occurred opening this document with \"") + editor + QStringLiteral("\"."));

    // A new document that is never saved is never handed over.
    form->FileNewClick(nullptr);
    TZNTQEForm::askSaveName = [](const QString &, const QString &) { return QString(); };
    g_boxes.clear();
    g_answers = {tb::FirstCustom};
    form->EditWithUltraEditClick(nullptr);
    // Three in all: the first click, the one after Save, and the one that was made to fail. The
    // new document added none, because choosing Save and then giving no name ends the command.
    EXPECT_EQ(starts.size(), 3u);
}

// Each step runs a tool on one word, selects another and triggers Repeat Last, so both words must
// show the same change.
TEST_F(DocumentCommandsWindowTest, RepeatLastRunsTheLastSelectedTextToolAgain)
{
    open(writeFile(QStringLiteral("words.txt"), "abc def ghi\n"));
    EditView *view = form->ActiveEditView;
    ASSERT_NE(view, nullptr);
    auto text = [view] { return QString::fromStdU16String(view->editDocument()->text()); };
    QAction *repeat = form->findChild<QAction *>(QStringLiteral("TagsRepeatLast"));
    ASSERT_NE(repeat, nullptr);
    struct Step {
        const char *tool; // run on the first word; Repeat Last on the second
        int first, second;
        const char *after;
    };
    // The words are three letters long and begin at 0, 4 and 8. The steps build on each other:
    // uppercasing the first two gives "ABC DEF ghi", and inverting the last two turns that into
    // "ABC def GHI". Reordering the steps changes the expected texts.
    const Step steps[] = {
        {"EditorPopupUppercase", 0, 4, "ABC DEF ghi\n"},
        {"EditorPopupInvertCase", 4, 8, "ABC def GHI\n"},
        {"EditorPopupLowercase", 0, 8, "abc def ghi\n"},
        {"EditorPopupCapitalize", 4, 0, "Abc Def ghi\n"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.tool);
        QAction *tool = form->findChild<QAction *>(QString::fromLatin1(step.tool));
        ASSERT_NE(tool, nullptr);
        view->selectRange(step.first, step.first + 3);
        tool->trigger();
        view->selectRange(step.second, step.second + 3);
        repeat->trigger();
        EXPECT_EQ(text(), QString::fromLatin1(step.after));
    }
}

TEST_F(DocumentCommandsWindowTest, ToolbarLayoutComesBackAtTheNextStart)
{
    auto *main = form->findChild<QToolBar *>(QStringLiteral("MainToolbarSPX"));
    auto *file = form->findChild<QToolBar *>(QStringLiteral("FileToolbarSPX"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(file, nullptr);
    // Read before the restart, to compare with the new window: the layout that is restored must
    // not decide whether the toolbar shows.
    const bool mainHidden = main->isHidden();
    form->addToolBar(Qt::LeftToolBarArea, main);
    form->addToolBar(Qt::BottomToolBarArea, file);
    // The program's own exit comes first, while the window and its toolbars still exist; the
    // helper then takes both down. From there until the lookups after startWindow(), form, main
    // and file point to objects that are gone.
    ASSERT_TRUE(form->ExitSequence());
    vandrel::test::closeWindowAndProgram();
    // Set again after every closing and before the next window, so that boxes from the new start
    // are recorded too.
    vandrel::setMessageBoxHandler(&recordBox);

    startWindow();
    main = form->findChild<QToolBar *>(QStringLiteral("MainToolbarSPX"));
    file = form->findChild<QToolBar *>(QStringLiteral("FileToolbarSPX"));
    EXPECT_EQ(form->toolBarArea(main), Qt::LeftToolBarArea);
    EXPECT_EQ(form->toolBarArea(file), Qt::BottomToolBarArea);
    // Which toolbars show stays with their own options.
    EXPECT_EQ(main->isHidden(), mainHidden);

    // A damaged stored value changes nothing.
    ASSERT_EQ(RegistryStore::forRoot(HKEY_CURRENT_USER)
                  ->writeValue(QStringView(vandrel::settings::kInterfaceKey), u"ToolbarLayout",
                               RegistryValue::fromText(QStringLiteral("bm90IGEgbGF5b3V0"))),
              RegistryStore::Result::Ok);
    // No ExitSequence() this time, so that the next start finds the value just written rather than
    // a layout saved on exit.
    vandrel::test::closeWindowAndProgram();
    vandrel::setMessageBoxHandler(&recordBox);
    startWindow();
    main = form->findChild<QToolBar *>(QStringLiteral("MainToolbarSPX"));
    // The top is where the toolbar stands without a usable layout; had the earlier one still been
    // applied, it would be on the left.
    EXPECT_EQ(form->toolBarArea(main), Qt::TopToolBarArea);
}

// The message window beside the results list keeps its place across starts:
// through a start that shows the results window at once, and through one
// that never opens it (which leaves the stored place as it was).
TEST_F(DocumentCommandsWindowTest, TheMessageWindowKeepsItsPlaceWhetherTheResultsShowAtTheStartOrNever)
{
    using vandrel::mainwindow::ResultsWindow;
    // A fatal assertion inside a lambda leaves only the lambda, so the test itself would carry on
    // after a failed exit. Capturing this means that form is read at each call and is the current
    // window.
    const auto restart = [this](bool resultsShown) {
        ASSERT_TRUE(form->ExitSequence());
        vandrel::test::closeWindowAndProgram();
        vandrel::setMessageBoxHandler(&recordBox);
        startWindow(resultsShown);
    };
    const auto toggleResults = [this] { form->commands().action("ViewResults")->trigger(); };
    toggleResults();
    // Looked up only after the toggle, since the results window is not created until it is first
    // shown.
    auto *results = form->findChild<ResultsWindow *>();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->isVisible());
    results->addDockWidget(Qt::LeftDockWidgetArea, results->MessagePanelSPX);

    restart(true);
    // The old pointer went with the old window, so it is fetched again after each restart that
    // uses it.
    results = form->findChild<ResultsWindow *>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->dockWidgetArea(results->MessagePanelSPX), Qt::LeftDockWidgetArea);

    restart(false);
    EXPECT_EQ(form->findChild<ResultsWindow *>(), nullptr);

    // The second start without results is the one that matters: the exit before it is the first
    // made with no results window, and it must not overwrite the stored place. Opening the window
    // now has to bring the panel back on the left.
    restart(false);
    toggleResults();
    results = form->findChild<ResultsWindow *>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->dockWidgetArea(results->MessagePanelSPX), Qt::LeftDockWidgetArea);
}

} // namespace
