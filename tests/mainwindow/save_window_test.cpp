// Saving, reloading and closing in the main window, offscreen: the save
// flags and their results, Save As to another type, Save All past a failed
// save, closing all with "Save All", files changed by other programs while
// open, the recent lists and the open-documents list.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/AtomicSave.h"
#include "documents/DocumentLists.h"
#include "documents/fileinfoclass.h"
#include "foundation/QVRegistryExW.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"
#include "test_env.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>
#include <QFileInfo>
#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using vandrel::test::standInEngine;
namespace tb = vandrel::taskbox;

struct Box {
    std::u16string title, instruction, content;
};
// What the program showed, in order. It outlives the single tests, so SetUp empties it, and tests
// that work in rounds empty it between rounds.
std::vector<Box> g_boxes;
std::deque<int> g_answers; // scripted answers, else Ok

int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction, QVTDInfo *)
{
    // The handler receives the content first, while Box starts with the title. A missing text
    // becomes an empty one, as a string must not be built from a null pointer.
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u""});
    // A box nobody scripted is answered with Ok and the test runs on; it still shows up in
    // g_boxes, where the comparison of the instructions catches it.
    if (g_answers.empty())
        return tb::Ok;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

std::deque<QString> g_names; // answers of the save dialog, else cancelled

// Runs the real window against scripted answers: message boxes and the save dialog are replaced by
// hooks that take their replies from the queues above, and files live in a temporary folder per
// test.
class SaveWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("save_window_test"); }
    void SetUp() override
    {
        g_boxes.clear();
        g_answers.clear();
        g_names.clear();
        vandrel::setMessageBoxHandler(&recordBox);
        // Takes the next scripted name. An empty string means that the user cancelled, which is
        // also what happens when the program asks more often than the test planned.
        TZNTQEForm::askSaveName = [](const QString &, const QString &) {
            if (g_names.empty())
                return QString();
            const QString name = g_names.front();
            g_names.pop_front();
            return name;
        };
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
        TZNTQEForm::loadEngine = &standInEngine;
        form = new TZNTQEForm();
        form->scheduler().ApplicationEvents1Idle();
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        // The injector goes first: it may refer to a local variable of the test that has just
        // ended, and closing the window should not run into its faults. Both hooks are global and
        // would otherwise carry over into the next test.
        documents::setSaveFaultInjector({});
        TZNTQEForm::askSaveName = nullptr;
        vandrel::test::closeWindowAndProgram();
    }
    // Replaces the content if the file exists. The QFile closes on return, so the bytes are on
    // disk when the caller goes on.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // The marker text keeps a file that is missing or cannot be read apart from one that is
        // empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    fileinfoclass *openFile(const QString &path)
    {
        EXPECT_EQ(vandrel::test::openInWindow(form, path), 0);
        return form->getCurrentFileInfo();
    }
    // Replaces the whole text in one go and then marks the document as unsaved, so the result does
    // not depend on how loadText leaves that mark.
    static void type(fileinfoclass *document, const std::u16string &text)
    {
        document->document->loadText(text);
        document->setSaved(false);
    }
    // Moves the file's time a second on, as another program's write would.
    static void touchLater(const QString &path)
    {
        struct stat st{};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        // The access time and the nanoseconds stay as they are. The whole second guarantees a
        // different time even when two writes fall within one tick of the file system's clock.
        const struct timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    bool modified(fileinfoclass *document) const { return document->document->isModified(); }
    std::u16string status() const { return form->statusText().toStdU16String(); }
    // Reduces the recorded boxes to their instructions, so one comparison checks which boxes came,
    // how many and in what order.
    std::vector<std::u16string> instructions() const
    {
        std::vector<std::u16string> out;
        for (const Box &box : g_boxes)
            out.push_back(box.instruction);
        return out;
    }

    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
};

TEST_F(SaveWindowTest, SaveFlagsGiveTheirResults)
{
    struct Case {
        const char *what;
        bool untitled, edit, readOnly, changedOnDisk;
        uint32_t flags;
        std::deque<int> answers;
        std::deque<QString> names;
        // 0 stands for a finished call, including those that had nothing to write, and 1 for a
        // save the user cancelled.
        int result;
        QByteArray onDisk; // of the document's file afterwards
        bool modifiedAfter;
        std::u16string statusStart;
        std::vector<std::u16string> boxes;
    };
    const QByteArray old = "<p>old</p>";
    const QByteArray typed = "<p>typed</p>";
    // 0x1 is Save As, 0x2 leaves an unmodified document alone, 0x4 overwrites a file changed on
    // disk without asking and 0x8 passes over a read-only one. FirstCustom is the box's first own
    // button, here Save, and FirstCustom + 1 the second. In the last case No rejects the existing
    // name and the save dialog is asked again; with no further name it counts as cancelled, hence
    // 1.
    const std::vector<Case> cases = {
        {"plain save", false, true, false, false, 0, {}, {}, 0, typed, false, u"Saved \"page.html\"", {}},
        {"only when modified, unmodified", false, false, false, false, 0x2, {}, {}, 0, old, false, u"", {}},
        {"read-only skipped", false, true, true, false, 0x8, {}, {}, 0, old, true, u"", {}},
        {"changed on disk, Don't Save", false, true, false, true, 0, {tb::FirstCustom + 1}, {}, 1, old, true,
         u"Save cancelled.", {u"Overwrite changes on disk?"}},
        {"changed on disk, Save", false, true, false, true, 0, {tb::FirstCustom}, {}, 0, typed, false,
         u"Saved \"page.html\"", {u"Overwrite changes on disk?"}},
        {"changed on disk, not asked", false, true, false, true, 0x4, {}, {}, 0, typed, false,
         u"Saved \"page.html\"", {}},
        {"untitled, dialog cancelled", true, true, false, false, 0, {}, {}, 1, old, true, u"Save cancelled.", {}},
        {"Save As over an existing file, No then cancel", false, true, false, false, 0x1, {tb::No},
         {QStringLiteral("other.html")}, 1, old, true, u"Save cancelled.", {u"Overwrite document?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_boxes.clear();
        g_answers = c.answers;
        // Both files are written anew for each case, as an earlier one may have saved over
        // page.html.
        const QString path = writeFile(QStringLiteral("page.html"), old);
        writeFile(QStringLiteral("other.html"), "<p>other</p>");
        g_names.clear();
        for (const QString &name : c.names)
            g_names.push_back(temp.filePath(name));
        // The untitled case takes the document that is current after the previous case closed its
        // tab. page.html exists there as well, to show that it is not touched.
        fileinfoclass *document = c.untitled ? form->getCurrentFileInfo() : openFile(path);
        ASSERT_NE(document, nullptr);
        if (c.edit)
            type(document, u"<p>typed</p>");
        document->document->setReadOnly(c.readOnly);
        // The time is moved after the file was opened, so the document still holds the older one.
        if (c.changedOnDisk)
            touchLater(path);
        // Without this the message of the previous case could pass for this one's.
        form->SetStatusMessage(u"", 0);
        EXPECT_EQ(form->SaveFileTabAt(nullptr, -1, c.flags, nullptr), c.result);
        EXPECT_EQ(readFile(path), c.onDisk);
        EXPECT_EQ(readFile(temp.filePath(QStringLiteral("other.html"))), QByteArray("<p>other</p>"));
        EXPECT_EQ(modified(document), c.modifiedAfter);
        // Only the beginning is compared; a case with an empty statusStart makes no demand on the
        // status line.
        EXPECT_EQ(status().substr(0, c.statusStart.size()), c.statusStart);
        EXPECT_EQ(instructions(), c.boxes);
        document->document->setReadOnly(false);
        // Closing the tab makes the next case open page.html afresh instead of meeting the
        // document left over from this one.
        form->CloseFileTab(form->getCurrentTabControl(), document, 0x2);
    }
}

TEST_F(SaveWindowTest, SaveAsToAnotherTypeChangesTheSchemeAndFillsTheRecentLists)
{
    const QString path = writeFile(QStringLiteral("page.html"), "<p>a</p>");
    fileinfoclass *document = openFile(path);
    // Kept beforehand, because the same document object goes on under the new name and its type
    // changes in place.
    const int htmlType = document->fileType;
    type(document, u"p { color: red }");
    const QString target = temp.filePath(QStringLiteral("sheet.css"));
    g_names = {target};
    EXPECT_EQ(form->SaveFileTabAt(nullptr, -1, 0x1, nullptr), 0);
    EXPECT_EQ(std::u16string(document->path.view()), target.toStdU16String());
    EXPECT_NE(document->fileType, htmlType);
    EXPECT_FALSE(modified(document));
    EXPECT_EQ(readFile(target), QByteArray("p { color: red }"));
    EXPECT_EQ(readFile(path), QByteArray("<p>a</p>"));
    const StringArrayStoreW &recent = prgptr->iface->recentFiles;
    // Fatal because entry 1 is read below. The newest file stands first: the Save As target, then
    // the page opened before it.
    ASSERT_GE(recent.count, 2u);
    EXPECT_EQ(std::u16string(recent.at(0)->text.view()), target.toStdU16String());
    EXPECT_EQ(std::u16string(recent.at(1)->text.view()), path.toStdU16String());
    EXPECT_EQ(prgptr->iface->recentFolders.at(0)->text.view(), temp.path().toStdU16String());

    // Save Copy writes the copy and leaves the document as it is.
    type(document, u"p { color: blue }");
    const QString copy = temp.filePath(QStringLiteral("copy.css"));
    g_names = {copy};
    EXPECT_EQ(form->SaveFileTabAt(nullptr, -1, 0x10, nullptr), 0);
    EXPECT_EQ(readFile(copy), QByteArray("p { color: blue }"));
    EXPECT_EQ(std::u16string(document->path.view()), target.toStdU16String());
    // The copy counts as a separate file: the document keeps its own path and still has unsaved
    // changes.
    EXPECT_TRUE(modified(document));

    // A Save As that fails keeps the old name and the changes.
    documents::setSaveFaultInjector([](documents::SaveStep step) { return step == documents::SaveStep::Rename ? EIO : 0; });
    g_names = {temp.filePath(QStringLiteral("lost.css"))};
    // The fault strikes at the rename, the step that would give the new file its final name, so
    // lost.css must not exist afterwards. The failure is reported as -6, distinct from the 1 of a
    // cancelled save.
    EXPECT_EQ(form->SaveFileTabAt(nullptr, -1, 0x1, nullptr), -6);
    EXPECT_EQ(std::u16string(document->path.view()), target.toStdU16String());
    EXPECT_TRUE(modified(document));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("lost.css"))));
    // The boxes were not cleared during this test, so a single entry also shows that the Save As
    // and the copy before it asked nothing.
    EXPECT_EQ(instructions(), std::vector<std::u16string>{u"Can't save document."});
}

TEST_F(SaveWindowTest, SaveAllReportsAFailedSaveAndStillSavesTheOthers)
{
    std::vector<std::pair<QString, fileinfoclass *>> documents;
    for (const char *name : {"a.html", "b.html", "c.html"}) {
        const QString path = writeFile(QString::fromLatin1(name), "old");
        fileinfoclass *document = openFile(path);
        type(document, u"new");
        documents.emplace_back(path, document);
    }
    // Counts the saves that get as far as creating their temporary file. The second one is told
    // that the disk is full; the other steps and saves go through.
    int saves = 0;
    documents::setSaveFaultInjector([&saves](documents::SaveStep step) {
        return step == documents::SaveStep::CreateTemporary && ++saves == 2 ? ENOSPC : 0;
    });
    EXPECT_EQ(form->SaveALLFiles(), -1);
    EXPECT_EQ(instructions(), std::vector<std::u16string>{u"Can't save document."});
    int written = 0;
    // The test does not presume in which order the files are saved. For whichever one failed, the
    // old text on disk and the modified mark have to go together.
    for (const auto &[path, document] : documents) {
        const bool saved = readFile(path) == "new";
        written += saved ? 1 : 0;
        EXPECT_EQ(modified(document), !saved) << path.toStdString();
    }
    EXPECT_EQ(written, 2);
}

TEST_F(SaveWindowTest, CloseAllOffersSaveAllAndSavesTheRestUnasked)
{
    std::vector<QString> paths;
    for (const char *name : {"a.html", "b.html", "c.html"}) {
        paths.push_back(writeFile(QString::fromLatin1(name), "old"));
        // c.html is opened last and so is the current document, the one the first question names.
        type(openFile(paths.back()), u"new");
    }
    g_answers = {tb::FirstCustom + 2}; // "Save &All" at the first question
    EXPECT_EQ(form->CloseALLFiles(0), 0);
    // One answer was scripted and one question came, so the other two files were saved without
    // asking.
    EXPECT_EQ(instructions(), std::vector<std::u16string>{u"Save changes to \"c.html\"?"});
    for (const QString &path : paths)
        EXPECT_EQ(readFile(path), QByteArray("new"));
    // One blank document is left in the strip.
    EXPECT_EQ(form->getCurrentTabControl()->count(), 1);

    // Cancel keeps everything open.
    type(openFile(paths[0]), u"again");
    g_boxes.clear();
    g_answers = {tb::Cancel};
    EXPECT_EQ(form->CloseALLFiles(0), 1);
    // The disk still holds "new" from the first round; "again" was not written.
    EXPECT_EQ(readFile(paths[0]), QByteArray("new"));
    EXPECT_NE(form->getCurrentFileInfo(), nullptr);
}

TEST_F(SaveWindowTest, AFileChangedByAnotherProgramIsHandledAsTheSettingSays)
{
    struct Case {
        const char *what;
        const char *how; // written, renamed, deleted, unreadable
        bool typed;
        int action; // DocChangeAction
        std::deque<int> answers;
        QByteArray textAfter;
        bool modifiedAfter;
        std::vector<std::u16string> boxes;
    };
    // Action 1 asks, 2 reloads and 3 ignores the change. Typed text brings a question of its own:
    // with 2 it comes although nothing would be asked otherwise, and with 1 it follows the first
    // Yes, so that case needs two answers.
    const std::vector<Case> cases = {
        {"written, ask, Yes", "written", false, 1, {tb::FirstCustom}, "disk", false, {u"Reload document?"}},
        {"written, ask, No", "written", false, 1, {tb::FirstCustom + 1}, "mine", false, {u"Reload document?"}},
        {"renamed over, ask, Yes", "renamed", false, 1, {tb::FirstCustom}, "disk", false, {u"Reload document?"}},
        {"written, reload", "written", false, 2, {}, "disk", false, {}},
        {"written, ignore", "written", false, 3, {}, "mine", false, {}},
        {"typed, reload asked, Don't Reload", "written", true, 2, {tb::FirstCustom + 1}, "typed", true,
         {u"Reload document?"}},
        {"typed, ask Yes, then Reload", "renamed", true, 1, {tb::FirstCustom, tb::FirstCustom}, "disk", false,
         {u"Reload document?", u"Reload document?"}},
        {"deleted", "deleted", false, 1, {}, "mine", true, {u"Warning! Document gone."}},
        {"unreadable", "unreadable", false, 1, {}, "mine", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prgptr->config->DocChangeAction = c.action;
        // Earlier cases overwrite or delete the file, so each one starts with "mine" on disk
        // again.
        const QString path = writeFile(QStringLiteral("page.html"), "mine");
        fileinfoclass *document = openFile(path);
        ASSERT_NE(document, nullptr);
        if (c.typed)
            type(document, u"typed");
        g_boxes.clear();
        g_answers = c.answers;
        const std::string how = c.how;
        if (how == "written") {
            // The time is pushed on as well, because this write may come so soon after the first
            // that both get the same one.
            writeFile(QStringLiteral("page.html"), "disk");
            touchLater(path);
        } else if (how == "renamed") {
            const QString other = writeFile(QStringLiteral("page.html.tmp"), "disk");
            // std::filesystem::rename replaces an existing target, which QFile::rename refuses to
            // do. The time is left as it is: the replacement has to be noticed from what the new
            // file brings along.
            std::filesystem::rename(other.toStdString(), path.toStdString());
        } else if (how == "deleted") {
            // The text stays in the editor and becomes unsaved, since it no longer exists on disk.
            QFile::remove(path);
        } else if (how == "unreadable") {
            // The file is still there but cannot be opened; the text must stay, with no question
            // and no modified mark.
            std::filesystem::permissions(path.toStdString(), std::filesystem::perms::none);
        }
        uint32_t answers = 0;
        form->CheckForFileTimeChange(0x64, &answers);
        EXPECT_EQ(QString::fromStdU16String(document->document->text()).toLatin1(), c.textAfter);
        EXPECT_EQ(modified(document), c.modifiedAfter);
        EXPECT_EQ(instructions(), c.boxes);
        // Asked once: a second check finds nothing new.
        g_boxes.clear();
        // This must hold after a refusal too: having answered No once, the user is not asked about
        // the same change again.
        form->CheckForFileTimeChange(0x64, &answers);
        EXPECT_TRUE(g_boxes.empty());
        // The rights are given back so that page.html can be written again by a case that follows.
        if (how == "unreadable")
            std::filesystem::permissions(path.toStdString(), std::filesystem::perms::owner_all);
        form->CloseFileTab(form->getCurrentTabControl(), document, 0x2);
    }
}

TEST_F(SaveWindowTest, TheOpenDocumentListIsWrittenWhenChangedAndHoldsTheCodePages)
{
    prgptr->config->Flags40 |= 0x400000;
    const QString a = writeFile(QStringLiteral("a.html"), "a");
    const QString b = writeFile(QStringLiteral("b.html"), "b");
    openFile(a)->codePage = 65001;
    openFile(b)->codePage = 0;
    // The timer's handler is called directly, which saves waiting for it.
    form->scheduler().FiveMinuteTimerTimer();
    constexpr char16_t key[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\LastOpenFiles";
    QVRegistryExW registry(false);
    StringArrayStoreW stored;
    stored.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -2, 0);
    registry.close();
    ASSERT_EQ(stored.count, 2u);
    EXPECT_EQ(std::u16string(stored.at(0)->text.view()), a.toStdU16String());
    EXPECT_EQ(stored.getItemValue(0, 0), 65001);
    // A document with code page 0 comes back as -1, while 65001 is kept as it is.
    EXPECT_EQ(stored.getItemValue(1, 0), -1);
    // Unchanged: not written again (what was stored meanwhile stays).
    StringArrayStoreW empty;
    // The empty list serves as a marker. Had the second timer call written the unchanged documents
    // again, two entries would be found below instead of none.
    empty.saveToRegistry(&registry, HKEY_CURRENT_USER, key, -2, 1);
    registry.close();
    form->scheduler().FiveMinuteTimerTimer();
    StringArrayStoreW again;
    again.loadFromRegistry(&registry, HKEY_CURRENT_USER, key, -2, 0);
    registry.close();
    EXPECT_EQ(again.count, 0u);
}

TEST_F(SaveWindowTest, CopyPathAndOpenFileLocationTellWhatTheyDid)
{
    std::vector<QUrl> opened;
    // Catches the address instead of opening a file manager, and reports success so that the
    // status line shows the good case.
    TZNTQEForm::openFolder = [&opened](const QUrl &url) {
        opened.push_back(url);
        return true;
    };
    const QString path = writeFile(QStringLiteral("page.html"), "<p>a</p>");
    // Never shown in a tab and without a path, which makes both commands take their failure
    // branch.
    fileinfoclass untitled(nullptr);
    struct Case {
        const char *what;
        bool local;
        bool location; // Open File Location, else Copy Path
        std::u16string status;
        QString clipboard;
        int foldersOpened;
    };
    const std::vector<Case> cases = {
        {"copy, a file", true, false, u"Path copied.", path, 0},
        {"location, a file", true, true,
         u"Opened \"" + temp.path().toStdU16String() + u"\".", QString(), 1},
        // An error stays on the status line over what follows; these come last.
        {"copy, untitled", false, false, u"Path NOT copied. Is a full path available?",
         QString(), 0},
        {"location, untitled", false, true,
         u"Can't get the path. Is a full path available?", QString(), 0},
    };
    fileinfoclass *file = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the location commands and the failed copy can be shown to
        // leave the clipboard alone.
        QGuiApplication::clipboard()->clear();
        opened.clear();
        // Opened at the first case that needs it and used again by the second, so both commands
        // work on the same document.
        if (c.local && !file)
            file = openFile(path);
        // Called by name: through a member-function pointer, g++ 12 with the
        // sanitizers' vptr check reads the test's own "this" from a stack
        // slot it never wrote on the path of a non-virtual member.
        fileinfoclass *document = c.local ? file : &untitled;
        if (c.location)
            form->OpenDocumentLocation(document);
        else
            form->CopyDocumentPath(document);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        // Fatal, as the first entry is read next. What has to be opened is the folder, not the
        // file itself.
        ASSERT_EQ(static_cast<int>(opened.size()), c.foldersOpened);
        if (c.foldersOpened) {
            EXPECT_EQ(opened[0], QUrl::fromLocalFile(temp.path()));
        }
    }
    // The hook is global and refers to the local vector, so it is removed before the vector goes.
    TZNTQEForm::openFolder = nullptr;
}

} // namespace
