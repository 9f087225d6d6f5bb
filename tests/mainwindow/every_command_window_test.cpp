// Every command of the main window, tried as a user tries it, offscreen with
// the real engine: each item of the command table, of the Tags menu with its
// time and date submenu, of the bookmark, recent and template submenus and of
// the Selection submenu is chosen through the real menus on a fixture, and
// its key (when it has one) is pressed in the editor on the same fixture.
// What the window shows afterwards (the documents' text and line breaks, the
// tabs, the files on disk, the boxes, dialogs and windows that opened, what
// was handed to help, viewers and programs, the settings, the status line,
// the clipboard) must show the row's effect; a command must do something,
// and its key must do what its item does. A row without an effect says why.
#include "mainwindow/TZNTQEForm.h"

#include "box_recorder.h"
#include "command_driver.h"
#include "every_command_rows.h"
#include "core/TaskBoxModel.h"
#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineJobs.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "web/UpdateCheck.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>


using namespace vandrel::test;
using namespace vandrel::test::commands;

namespace {

// References into the recorder, not copies: clearing g_boxes or filling g_answers here changes
// what the recorder itself holds. Answers must be queued before the command that asks for them
// runs.
std::vector<RecordedBox> &g_boxes = BoxRecorder::instance().boxes;
std::deque<int> &g_answers = BoxRecorder::instance().answers;
// Filled by the hooks that SetUp installs, in the order of the calls; capture() writes one
// "outside ..." line for each entry, and reset() empties it before a row.
std::vector<std::string> g_outside; // what was handed to help, viewers and programs

// Stands in for the engine's help call. Action 35002 with the target "getting_started.htm" is
// noted as "help 35002 getting_started.htm" and captured as "outside help 35002
// getting_started.htm". A null target counts as empty text, so the note then ends with the space
// after the number.
int32_t recordHelp(ZNTWindow, int32_t action, const ZNTChar *target, int32_t)
{
    g_outside.push_back("help " + std::to_string(action) + " " +
                        QString::fromStdU16String(target ? target : u"").toStdString());
    return 0;
}

// Wraps loadDLL in the signature that the window's loadEngine hook takes, with 0 as the second
// argument.
int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

// Keeps a whole document on one line of the capture, since effects are matched line by line. A
// line feed becomes the two characters backslash and n, so a pattern has to match a literal
// backslash followed by n.
std::string escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out.toStdString();
}

// Lower-case digits without "0x"; expectEffects reads them back with base 16 to compare the bits
// of a settings word.
std::string hex(uint32_t value)
{
    return QString::number(value, 16).toStdString();
}

} // namespace

// The fixture behind the tables. For a row, prepare() builds the start state, capture() writes
// down what the window shows, choose() or pressKey() runs the command, a second capture() follows,
// and expectEffects() judges the difference. The program and its window live for one test, which
// may run a whole table, so reset() must undo whatever a row can change.
class EveryCommandWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication("every_command_window_test"); }
    void SetUp() override;
    void TearDown() override;

    // Back to the state every row starts from, then the row's own.
    void reset();
    // False when the state could not be reached; the row is then reported as failed and its
    // command is not tried.
    bool prepare(Start setup);
    EditView *openFixture(const char *name);
    QString logPath() const { return temp.filePath(QStringLiteral("validator.log")); }
    Capture capture();
    // May be null. It can refill a submenu on the way, so the item is looked up again after a step
    // instead of keeping an earlier pointer.
    QAction *resolve(const std::string &item);
    // Chooses the item through the menus (or its toolbar button when no menu
    // holds it); false when it could not be chosen.
    bool choose(const Row &row);
    bool pressKey(const Row &row);
    void expectEffects(const Row &row, const Capture &before, const Capture &after);
    void runRow(const Row &row);
    void runRows(const std::vector<Row> &rows);
    QMenu *holderMenu(const std::string &holder);

    TZNTQEForm *form = nullptr;
    QTemporaryDir temp;
    // Made in SetUp and deleted in TearDown. Its answer handler belongs to one row and is dropped
    // by reset().
    ModalWatcher *watcher = nullptr;
    PfnZNTDisplayHelpW realHelp = nullptr;
    // SetUp fills this by position, so the order here and in that braced list must stay the same.
    // The last two words come from the configuration object, the others from the interface object.
    struct Words {
        uint32_t flags40, flags2, flags3, flags4, flags5, inserters, options, print;
    } baseline{};
    // Engine option number to its word as it stood at the end of SetUp.
    std::map<int, uint32_t> baselineEngine;
    // Guarded pointers: a window deleted during a row turns into null here, so a later window made
    // at the same address is not taken for a known one.
    std::vector<QPointer<QWidget>> baselineWindows;
    std::map<QString, QByteArray> inserterFiles; // the shipped inserter files, put back after each row
    QString userTemplates;                        // the user's template folder
};

// The order matters: the program object comes first, then the hooks the window needs while it is
// made, then the window and its start-up passes. The baselines are read last, when nothing of the
// start is left to change them.
void EveryCommandWindowTest::SetUp()
{
    BoxRecorder::instance().install();
    g_outside.clear();
    new prgclass(prgptr);
    pointProgramFolderAtBuild();
    // Set before the window is made, because the engine module is expected to be loaded as soon as
    // the constructor has returned.
    TZNTQEForm::loadEngine = &realEngine;
    form = new TZNTQEForm();
    ASSERT_NE(prgptr->vol->engineModule, nullptr);
    form->resize(1200, 1000);
    form->show();
    QApplication::setActiveWindow(form);
    // No welcome dialog comes in the middle of a row: as after "&Show this
    // at startup" was unticked. The start's one-time passes run now.
    prgptr->vol->flags &= ~RunFlag::FirstRunAfterInstall;
    prgptr->iface->Flags5 &= ~0x40000u;
    // Nor the hint that F4 repeats a command used twice in a row (each row
    // uses its command twice: by its item and by its key).
    prgptr->iface->TipFlags &= ~0x4000000u;
    // The shipped templates of the build's program folder.
    prgptr->vol->templateFolder = StrStoreW(
        QString::fromStdString((programDir() / "NewTemplates").string()).toStdU16String().c_str());
    // A sibling of the temporary folder, not a folder inside it, so templates stay out of the
    // "files" line of a capture; reset() empties and remakes it separately.
    userTemplates = QString::fromStdString((temp.path().toStdString())) + QStringLiteral("-templates");
    prgptr->vol->userTemplateFolder = StrStoreW(userTemplates.toStdU16String().c_str());
    prgptr->vol->flags &= ~RunFlag::TemplateMenuBuilt; // built anew from these folders
    // Run before the baselines are taken. Idle work left over from the start would otherwise
    // happen within the first rows and show up as an effect of their commands.
    for (int pass = 0; pass < 12; ++pass)
        form->scheduler().ApplicationEvents1Idle();
    prgptr->vol->ready = 1;
    ASSERT_GE(engineConfigHandle(), 0);
    settle(50);
    // The start-up tips come by themselves: closed before anything is tried.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != form && top->isVisible() && top->windowTitle().startsWith(QStringLiteral("Tip #")))
            top->close();
    settle(5);
    // The engine's pointer is global and outlives the test, so the real function is kept for
    // TearDown to put back.
    realHelp = pfnZNTDisplayHelpW;
    pfnZNTDisplayHelpW = &recordHelp;
    // Notes the file name without its folder, which differs from run to run, and returns true as
    // if the viewer had opened. The folder and program hooks below answer in the same way, so
    // nothing is started outside the test.
    TZNTQEForm::openInViewer = [](const QString &path) {
        g_outside.push_back("viewer " + QFileInfo(path).fileName().toStdString());
        return true;
    };
    TZNTQEForm::openFolder = [](const QUrl &folder) {
        g_outside.push_back("folder " + QFileInfo(folder.toLocalFile()).fileName().toStdString());
        return true;
    };
    TZNTQEForm::startProgram = [](const QString &program, const QStringList &arguments) {
        g_outside.push_back("program " + program.toStdString() + " " + arguments.join(' ').toStdString());
        return true;
    };
    // The update check talks to a closed port of this machine.
    UpdateCheckState::serverOverride = QStringLiteral("http://127.0.0.1:1");
    watcher = new ModalWatcher;
    // The Drag and Drop menu shows, as after View > Menus > Drag and Drop.
    prgptr->iface->Flags4 |= 0x1;
    // Applied before the baseline is read: the visible Drag and Drop menu is thus part of the
    // state that reset() returns to.
    form->UpdateInterface(0x80000);
    const interfaceclass &iface = *prgptr->iface;
    baseline = {iface.Flags40, iface.Flags2V45,         iface.Flags3,           iface.Flags4,
                iface.Flags5,  iface.TextInserterFlags, prgptr->config->Flags40, prgptr->config->PrintFlags};
    // These numbers must be the ones that capture() lists. An option that is captured but not kept
    // here would carry a change from one row into the next.
    for (int id : {1006, 1021, 1022, 1029, 1030, 1031, 1032, 1037})
        baselineEngine[id] = uint32_t(pfnZNTGetFlag(engineConfigHandle(), id, 0));
    // Taken after the tips were closed. The main window is among these, which is what keeps
    // reset() from hiding it and capture() from reporting it as newly opened.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            baselineWindows.emplace_back(top);
    for (uint32_t i = 0; i < prgptr->vol->inserters->extent(); ++i)
        if (const inserterclass *inserter = prgptr->vol->inserters->at(i)) {
            // The whole file is kept, since Start::InserterEdited rewrites one on disk. A file
            // that cannot be opened is left out and so is neither edited nor put back.
            QFile file(inserter->configPath.toQString());
            if (file.open(QIODevice::ReadOnly))
                inserterFiles[file.fileName()] = file.readAll();
        }
    ASSERT_TRUE(temp.isValid());
}

// The hooks are static members and a global pointer, so they would stay in force for the next test
// if they were not taken back here. The window and the program go last.
void EveryCommandWindowTest::TearDown()
{
    delete watcher;
    pfnZNTDisplayHelpW = realHelp;
    TZNTQEForm::openInViewer = nullptr;
    TZNTQEForm::openFolder = nullptr;
    TZNTQEForm::startProgram = nullptr;
    UpdateCheckState::serverOverride.reset();
    closeWindowAndProgram();
}

// Goes from the outside in: pop-ups, extra windows, documents, settings, then files. The recorders
// are cleared at the very end, because closing and restoring may themselves open boxes or call the
// hooks, and none of that belongs to the row.
void EveryCommandWindowTest::reset()
{
    // Pop-ups can be nested; closing the active one makes the one beneath it active, until none is
    // left.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const bool known = std::any_of(baselineWindows.begin(), baselineWindows.end(),
                                       [top](const QPointer<QWidget> &w) { return w == top; });
        if (top->isVisible() && !known)
            top->hide();
    }
    // Before the files are deleted and copied anew further down, so that no open document sees its
    // file vanish or change.
    form->CloseALLFiles(0x2);
    interfaceclass &iface = *prgptr->iface;
    iface.Flags40 = baseline.flags40;
    iface.Flags2V45 = baseline.flags2;
    iface.Flags3 = baseline.flags3;
    iface.Flags4 = baseline.flags4;
    iface.Flags5 = baseline.flags5;
    iface.TextInserterFlags = baseline.inserters;
    prgptr->config->Flags40 = baseline.options;
    prgptr->config->PrintFlags = baseline.print;
    // A fixed value, not one read in SetUp. Start::ChangedOnDisk sets 3 here, and without this
    // line the rows after it would keep that.
    prgptr->config->DocChangeAction = 1;
    QDir(userTemplates).removeRecursively();
    QDir().mkpath(userTemplates);
    const int handle = engineConfigHandle();
    // Two calls restore a word whatever it holds now: the first clears the bits that the baseline
    // lacks, the second sets those it has. With a baseline of 5 and a present value of 6, the
    // first call leaves 4 and the second makes it 5. The mask keeps the top bit out of the first
    // call.
    for (const auto &[id, word] : baselineEngine) {
        pfnZNTSetFlag(handle, id, ~word & 0x7FFFFFFF, 0);
        pfnZNTSetFlag(handle, id, word, 1);
    }
    pfnZNTSetStringW(handle, 7008, u"");
    // The words were written straight into the settings objects; this makes the window follow
    // them.
    form->ApplyViewSettings(0x2);
    for (const auto &[path, bytes] : inserterFiles)
        writeTestFile(path, bytes);
    QDir dir(temp.path());
    // The folder has to be empty before the copying below, because QFile::copy does not overwrite
    // an existing file: a page.html saved by the last row would stay as it was.
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
    for (const char *name : {"page.html", "style.css", "validate-faults.html"})
        QFile::copy(fixturePath(name), temp.filePath(QString::fromLatin1(name)));
    for (const auto &[name, text] : kWrittenFixtures)
        writeTestFile(temp.filePath(QString::fromLatin1(name)), QByteArray(text));
    // A known text, so that a command that copies shows as a changed clipboard line and one that
    // pastes inserts something a row can name.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    settle(5);
    g_boxes.clear();
    g_answers.clear();
    g_outside.clear();
    watcher->seen.clear();
    // The handler of the last row holds a reference to that row, and would also answer dialogs
    // that the next setup opens.
    watcher->answer = nullptr;
}

// Null when the file could not be opened or left no active view, which the setups treat as
// failure. The view gets the focus because typed keys go to whichever widget has it.
EditView *EveryCommandWindowTest::openFixture(const char *name)
{
    if (openInWindow(form, temp.filePath(QString::fromLatin1(name))) != 0)
        return nullptr;
    EditView *view = form->ActiveEditView;
    if (view) {
        QApplication::setActiveWindow(form);
        view->setFocus();
    }
    settle(5);
    return view;
}

// Starts from reset(), so the order of the rows in a table does not matter. Boxes that a setup is
// known to ask are answered in advance and then erased, so they do not appear in the row's
// captures.
bool EveryCommandWindowTest::prepare(Start setup)
{
    reset();
    // A command the setup uses, judged by its rule as the window would
    // between two events.
    const auto run = [this](const char *name) {
        // Enabled states date from the last time the rules were applied. Without this pass a
        // command could still be disabled from before the fixture was opened, and the setup would
        // give up. A missing or disabled command makes the setup fail.
        form->commands().applyRules(form->gatherCommandState());
        QAction *action = form->findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        settle(5);
        return true;
    };
    // Lines count from 0 here: lineStart(4) is the start of the fifth line.
    const auto lineStart = [this](int line) { return form->ActiveEditView->editDocument()->lineStart(line); };
    const auto page = [&] {
        if (!openFixture("page.html"))
            return false;
        // Three characters past the line's start skip "<p>" and put the caret right before the "S"
        // of "Smile", the place that the "at-caret" effects rely on.
        form->ActiveEditView->setCaretPosition(lineStart(4) + 3);
        return true;
    };
    const auto type = [](const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); };
    switch (setup) {
    case Start::Page:
        return page();
    case Start::Word:
        if (!page())
            return false;
        // "Smile" has five letters, so it runs from offset 3 to offset 8 of its line.
        form->ActiveEditView->selectRange(lineStart(4) + 3, lineStart(4) + 8);
        return true;
    case Start::Changed:
    case Start::Undone:
        if (!page())
            return false;
        // Typed as real key presses to the widget with the focus, so the change passes through the
        // editor's usual key handling and can be undone like a user's.
        type(QStringLiteral("x"));
        if (setup == Start::Undone)
            form->ActiveEditView->undo();
        return true;
    case Start::AfterTool:
    case Start::AfterToolUndone:
        if (!page())
            return false;
        if (!run("ToolsUppercase"))
            return false;
        if (setup == Start::AfterToolUndone) {
            // Queued before the command runs, since the box wants its answer while the command is
            // still at work. The record of the box is erased afterwards.
            g_answers = {vandrel::taskbox::Yes}; // "Undo and lose changes?"
            if (!run("EditUndoLastMajorChange"))
                return false;
            g_boxes.clear();
        }
        return true;
    case Start::Two:
    case Start::TwoSecond:
        if (!openFixture("page.html") || !openFixture("style.css"))
            return false;
        // The document opened last is the current one, so Start::TwoSecond is finished here, while
        // Start::Two goes back to the first tab.
        return setup == Start::TwoSecond || run("ViewFirstDocument");
    case Start::Repeat:
        if (!page())
            return false;
        return run("TagsBold");
    case Start::Validated:
    case Start::TwoValidated:
        // Page.html is opened and validated first, so validate-faults.html ends up as the second
        // tab and the current document.
        if (setup == Start::TwoValidated) {
            if (!openFixture("page.html") || !run("ValidateMenuItem"))
                return false;
        }
        if (!openFixture("validate-faults.html") || !run("ValidateMenuItem"))
            return false;
        // The third message selected, the caret away from every message.
        form->resultsWindow()->selectRow(2);
        // Selecting a message may have moved the focus or the caret, so both are set after it: the
        // focus in the editor, the caret at the end of the text.
        form->ActiveEditView->setFocus();
        form->ActiveEditView->setCaretPosition(form->ActiveEditView->editDocument()->length());
        settle(5);
        g_boxes.clear();
        return true;
    case Start::Nested:
    case Start::Folded:
        if (!openFixture("nested.html"))
            return false;
        form->ActiveEditView->setCaretPosition(lineStart(1) + 2);
        return setup == Start::Nested || run("EditFoldFoldAll");
    case Start::Blank:
        return run("FileNew") && form->ActiveEditView;
    case Start::Log:
    case Start::LogOpen: {
        // The file must exist before its path goes to the engine. For Start::LogOpen it becomes
        // the first tab and page.html, opened last, the current one.
        writeTestFile(logPath(), "validated page.html: 0 errors\n");
        const std::u16string path = logPath().toStdU16String();
        pfnZNTSetStringW(engineConfigHandle(), 7008, path.c_str());
        g_answers = {vandrel::taskbox::Yes}; // "Open in editor?": the editor knows no log files
        if (setup == Start::LogOpen && !openFixture("validator.log"))
            return false;
        // With Start::Log nothing asks, so the queued Yes is still there and would answer the
        // first box of the row's own command.
        g_answers.clear();
        g_boxes.clear();
        return page();
    }
    case Start::Split:
        // The setting is changed directly and then applied, before the page is opened, so the
        // document comes up in a window that is already split.
        prgptr->iface->Flags40 |= 0x8000;
        form->ApplyViewSettings(0);
        return page();
    case Start::Gutterless:
        return run("ViewLineNumbers") && page();
    case Start::NoMainToolbar:
        return run("ViewToolbarsMain") && page();
    case Start::Results:
        prgptr->iface->Flags40 |= 0x400;
        form->ApplyViewSettings(0);
        return page();
    case Start::Bookmarked: {
        if (!page())
            return false;
        // The bookmark is set with the caret on the second line, and then the caret moves to the
        // fifth, so that a jump to the bookmark is a visible move.
        form->ActiveEditView->setCaretPosition(lineStart(1));
        QMenu *toggles = holderMenu("EditToggleBookmark");
        if (!toggles || toggles->actions().size() < 2)
            return false;
        // Index 1 is the second entry of the submenu, hence the check for at least two; it toggles
        // bookmark 1, not the first entry.
        toggles->actions()[1]->trigger();
        form->ActiveEditView->setCaretPosition(lineStart(4));
        g_boxes.clear();
        return true;
    }
    case Start::Searched:
        if (!page())
            return false;
        // The search text goes straight into the view's search state, so no dialog opens, and from
        // position 0 the whole text lies ahead of the caret.
        form->ActiveEditView->setCaretPosition(0);
        form->editing().searchState(form->ActiveEditView).args.text = u"html";
        return true;
    case Start::Upper:
        return openFixture("upper.html");
    case Start::Unquoted:
        return openFixture("unquoted.html");
    case Start::Plain:
        return openFixture("plain.txt");
    case Start::Lines:
        if (!openFixture("lines.html"))
            return false;
        form->ActiveEditView->selectAll();
        return true;
    case Start::IndentedLine:
        if (!openFixture("lines.html"))
            return false;
        form->ActiveEditView->setCaretPosition(lineStart(1) + 4);
        return true;
    case Start::TemplateAdded:
        if (!page())
            return false;
        // Builds the template menu while the user's folder is still empty. The file written next
        // is therefore unknown to the menu until it is refreshed.
        emit holderMenu("FileNewFromTemplate")->aboutToShow();
        writeTestFile(userTemplates + QStringLiteral("/My Page.txt"), "<p>mine</p>\n");
        return true;
    case Start::FileName:
        if (!openFixture("names.txt"))
            return false;
        // The nine characters of "style.css" start at offset 4 of names.txt, so the selection ends
        // at 13.
        form->ActiveEditView->selectRange(4, 13);
        return true;
    case Start::ChangedOnDisk:
        // Only the command reloads: the window does not ask about the change
        // when it is activated again (as after the menu closes).
        prgptr->config->DocChangeAction = 3;
        if (!page())
            return false;
        writeTestFile(temp.filePath(QStringLiteral("page.html")), "<p>changed on disk</p>\n");
        return true;
    case Start::Recent:
        return openFixture("style.css") && run("FileClose") && page();
    case Start::InserterEdited:
        // The loop takes copies: the edit goes to disk while inserterFiles keeps the shipped bytes
        // that reset() writes back.
        for (auto [path, bytes] : inserterFiles)
            if (path.endsWith(QStringLiteral("taginsertercfg.txt"))) {
                const int at = bytes.indexOf("menu=\"");
                if (at < 0)
                    return false;
                // Six is the length of the text searched for, so the insertion falls just inside
                // the quotes: a first menu captioned "X" becomes "Edited X". Later menus in the
                // file keep their captions.
                bytes.insert(at + 6, "Edited ");
                writeTestFile(path, bytes);
            }
        return page();
    }
    // Reached only by a value that has no case above.
    return false;
}

// Writes the state as plain lines that start with a word of their own, so two captures can be
// compared line by line and one value can be found by its word. The text of the first strip's
// first document comes first when there is one; the Ctrl+B test reads it as the front line.
Capture EveryCommandWindowTest::capture()
{
    Capture c;
    auto &lines = c.lines;
    for (const char *stripName : {"LMDTabControl1", "LMDTabControl2"}) {
        auto *strip = form->findChild<DocumentTabStrip *>(QString::fromLatin1(stripName));
        std::string tabs = std::string("tabs ") + stripName + ":";
        for (int i = 0; i < strip->count(); ++i) {
            tabs += " [" + strip->tabText(i).toStdString() + "]";
            // A tab without a document gets no text line but still counts in the tabs line below.
            if (fileinfoclass *document = getFileInfoOfTab(strip, i); document && document->document)
                lines.push_back(std::string("text ") + stripName + "." + std::to_string(i) + " " +
                                escaped(QString::fromStdU16String(document->document->text())));
        }
        lines.push_back(tabs + " current " + std::to_string(strip->currentIndex()));
        lines.push_back(std::string("strip ") + stripName + (strip->isMultiLine() ? " wraps onto rows" : " one row"));
    }
    if (EditView *view = form->ActiveEditView) {
        lines.push_back("caret " + std::to_string(view->caretPosition()) + " anchor " +
                        std::to_string(view->selectionAnchor()));
        std::string marks = "markers";
        std::string hidden = "hidden lines";
        // The caret line's markers are how views draw the caret's line while
        // they have the focus, not marks of the text.
        const unsigned caretLines = ((1u << EditView::kFlashSlots) - 1) << EditView::kCaretMarkerBase;
        // Lines count from 0 and are listed only when they carry something. A mark with number 2
        // on the second line is written as "1:4", the mask being in hexadecimal.
        for (int line = 0; line < view->lines(); ++line) {
            if (const unsigned mask = view->markersAtLine(line) & ~caretLines)
                marks += " " + std::to_string(line) + ":" + hex(mask);
            if (!view->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)))
                hidden += " " + std::to_string(line);
        }
        lines.push_back(marks);
        lines.push_back(hidden);
        lines.push_back(std::string("view ") + view->objectName().toStdString());
    }
    if (fileinfoclass *current = form->getCurrentFileInfo())
        lines.push_back("messages " + std::to_string(current->messages.items.size()));
    lines.push_back("results row " + std::to_string(form->resultsWindow()->selectedRow()));
    std::string files = "files";
    // Sorted by name so that two captures agree when nothing changed. The size stands beside the
    // name so that a save which alters the length shows, not just a new or deleted file.
    for (const QFileInfo &file : QDir(temp.path()).entryInfoList(QDir::Files, QDir::Name))
        files += " " + file.fileName().toStdString() + ":" + std::to_string(file.size());
    lines.push_back(files);
    for (const RecordedBox &box : g_boxes)
        lines.push_back("box " + QString::fromStdU16String(box.title).toStdString() + " | " +
                        QString::fromStdU16String(box.instruction).toStdString());
    for (const std::string &dialog : watcher->seen)
        lines.push_back("dialog " + dialog);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Windows that were there at the end of SetUp are left out. The type is compared as a
        // whole because Qt builds other types, such as tool windows, from the same bits as
        // Qt::Popup; a test for the bit alone would hide those too.
        const bool known = std::any_of(baselineWindows.begin(), baselineWindows.end(),
                                       [top](const QPointer<QWidget> &w) { return w == top; });
        if (top->isVisible() && !known && (top->windowFlags() & Qt::WindowType_Mask) != Qt::Popup)
            lines.push_back(std::string("window ") + top->metaObject()->className() + ": " +
                            top->windowTitle().toStdString());
    }
    for (const std::string &call : g_outside)
        lines.push_back("outside " + call);
    // A replaced toolbar remains a child of the window until its deferred deletion runs, and would
    // be listed next to its successor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // toolbars made again
    for (QToolBar *bar : form->findChildren<QToolBar *>()) {
        if (!bar->objectName().endsWith(QStringLiteral("InserterMenuSPX")) || !bar->isVisible())
            continue;
        QStringList captions;
        for (QToolButton *button : bar->findChildren<QToolButton *>())
            if (!button->text().isEmpty())
                captions << button->text();
        lines.push_back("inserter " + bar->objectName().toStdString() + " " + captions.join(" | ").toStdString());
    }
    if (QMenu *templates = holderMenu("FileNewFromTemplate")) {
        emit templates->aboutToShow(); // as the user sees it when it opens
        QStringList captions;
        for (QAction *item : templates->actions())
            if (!item->isSeparator())
                captions << item->text();
        lines.push_back("templates " + captions.join(" | ").toStdString());
    }
    // The settings words are written in hexadecimal under the names that a "flip" effect uses.
    const interfaceclass &iface = *prgptr->iface;
    lines.push_back("Flags40 " + hex(iface.Flags40));
    lines.push_back("Flags2V45 " + hex(iface.Flags2V45));
    lines.push_back("Flags3 " + hex(iface.Flags3));
    lines.push_back("Flags4 " + hex(iface.Flags4));
    lines.push_back("Flags5 " + hex(iface.Flags5));
    lines.push_back("TextInserterFlags " + hex(iface.TextInserterFlags));
    lines.push_back("options " + hex(prgptr->config->Flags40));
    lines.push_back("PrintFlags " + hex(prgptr->config->PrintFlags));
    // The same option numbers as in SetUp, where their baseline is taken.
    for (int id : {1006, 1021, 1022, 1029, 1030, 1031, 1032, 1037})
        lines.push_back("engine" + std::to_string(id) + " " +
                        hex(uint32_t(pfnZNTGetFlag(engineConfigHandle(), id, 0))));
    lines.push_back("status " + form->statusText().toStdString());
    lines.push_back("clipboard " + escaped(QGuiApplication::clipboard()->text()));
    lines.push_back("caption " + form->windowTitle().toStdString());
    lines.push_back("window state " + std::to_string(int(form->windowState())));
    return c;
}

// A holder is usually an action with a menu of its own; failing that, a menu with the name itself
// is taken. Null when neither exists.
QMenu *EveryCommandWindowTest::holderMenu(const std::string &holder)
{
    const QString name = QString::fromStdString(holder);
    if (QAction *action = form->findChild<QAction *>(name); action && action->menu())
        return action->menu();
    return form->findChild<QMenu *>(name);
}

namespace {

// "Holder/Caption": the item of the holder's submenu whose caption (without
// "&" and the key after a tab) is Caption; "~text" finds a caption holding
// text, "#n" the n-th item.
QAction *pickItem(QMenu *menu, const std::string &caption)
{
    if (!menu)
        return nullptr;
    std::vector<QAction *> items;
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            items.push_back(item);
    // Counts from 0 and skips separators, so "#0" is the first real item. A number past the end
    // gives null.
    if (caption.rfind('#', 0) == 0) {
        const std::size_t n = std::stoul(caption.substr(1));
        return n < items.size() ? items[n] : nullptr;
    }
    const bool part = caption.rfind('~', 0) == 0;
    const QString wanted = QString::fromStdString(part ? caption.substr(1) : caption);
    for (QAction *item : items) {
        // Captions carry the key after a tab and "&" before the access letter: "&Print...", a tab
        // and a key is compared as "Print...". The first item that fits is taken.
        QString text = item->text().section(QLatin1Char('\t'), 0, 0);
        text.remove(QLatin1Char('&'));
        if (part ? text.contains(wanted) : text == wanted)
            return item;
    }
    return nullptr;
}

// Every item of a menu and of its submenus that runs something.
void forEachItem(QMenu *menu, const std::function<void(QAction *)> &visit)
{
    // An item that opens a submenu is not visited itself; its place is taken by the items inside
    // it, however deep they lie.
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        if (item->menu())
            forEachItem(item->menu(), visit);
        else
            visit(item);
    }
}

std::pair<std::string, std::string> splitItem(const std::string &item)
{
    // Splits at the first slash, so a caption may contain further ones.
    // "FileNewFromTemplate/Refresh" gives the holder and "Refresh"; a name without a slash gives
    // an empty caption, which the callers take as a plain action.
    const std::size_t slash = item.find('/');
    if (slash == std::string::npos)
        return {item, {}};
    return {item.substr(0, slash), item.substr(slash + 1)};
}

} // namespace

QAction *EveryCommandWindowTest::resolve(const std::string &item)
{
    const auto [name, caption] = splitItem(item);
    if (caption.empty())
        return form->findChild<QAction *>(QString::fromStdString(name));
    QMenu *menu = holderMenu(name);
    if (menu)
        emit menu->aboutToShow(); // a submenu fills itself as it opens
    return pickItem(menu, caption);
}

bool EveryCommandWindowTest::choose(const Row &row)
{
    // Pop-up menus that do not hang from the menu bar. The search for a path gets them as further
    // places to begin, so their items can be chosen too.
    const std::vector<QMenu *> roots = {form->findChild<QMenu *>(QStringLiteral("ResultsPopupMenu")),
                                        form->findChild<QMenu *>(QStringLiteral("ResultsPopup")),
                                        form->findChild<QMenu *>(QStringLiteral("StatusBarPopupMenu"))};
    const auto [name, caption] = splitItem(row.item);
    if (!caption.empty()) {
        QAction *holder = form->findChild<QAction *>(QString::fromStdString(name));
        QMenu *menu = holderMenu(name);
        // The path is searched for the holder's action, so a menu found by its name alone is not
        // enough here.
        if (!holder || !menu)
            return false;
        std::vector<QMenu *> path = menuPathTo(form->menuBar(), roots, holder);
        if (path.empty())
            return false;
        path.push_back(menu);
        // The item is picked when the last menu of the path is reached, not before, since a
        // submenu fills itself as it opens. The caption is copied into a variable of the lambda
        // because C++17 does not let a lambda capture a structured binding.
        return chooseThroughMenus(form->menuBar(), path,
                                  [&, wanted = caption](QMenu *last) { return pickItem(last, wanted); });
    }
    QAction *action = resolve(row.item);
    if (!action)
        return false;
    const std::vector<QMenu *> path = menuPathTo(form->menuBar(), roots, action);
    if (!path.empty())
        return chooseThroughMenus(form->menuBar(), path, [action](QMenu *) { return action; });
    // An item that no menu holds: its toolbar button.
    for (QToolButton *button : form->findChildren<QToolButton *>())
        if (button->defaultAction() == action && button->isVisible() && button->isEnabled()) {
            // Near the left edge, halfway down: on a button with a drop-down the arrow sits at the
            // other side, and a click there would open the menu instead of running the command.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
            settle();
            return true;
        }
    return false;
}

bool EveryCommandWindowTest::pressKey(const Row &row)
{
    QAction *action = resolve(row.item);
    return action && pressShortcut(action);
}

namespace {

// Makes literal text fit for a pattern: "a.b" becomes "a\.b". The line feed is handled first, as
// its replacement must match the backslash and n that escaped() writes and not a real line break.
std::string regexQuoted(const std::string &text)
{
    static const std::string special = "\\^$.|?*+()[]{}";
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\\\n"; // as the capture writes a line feed
            continue;
        }
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// "at-caret TEXT": the Page fixture with TEXT inserted where its caret was
// ("<p>|Smile"); "at-caret~REGEX" with what REGEX matches. Other effects are
// regular expressions as they stand.
std::string atCaret(const std::string &effect)
{
    // The text before and after the caret of the Page fixture. The effect "at-caret <b></b>"
    // therefore asks for a document in which "<p><b></b>Smile" follows the body tag.
    const std::string prefix = "text LMDTabControl1\\.0 .*<body>\\\\n<p>";
    const std::string suffix = "Smile .* here</p>.*";
    // Both keywords are nine characters long with their last sign, which is what substr(9) drops.
    // After "~" the rest is used as a pattern; after a space it is quoted first.
    if (effect.rfind("at-caret~", 0) == 0)
        return prefix + effect.substr(9) + suffix;
    if (effect.rfind("at-caret ", 0) == 0)
        return prefix + regexQuoted(effect.substr(9)) + suffix;
    return effect;
}

// The whole line matched by a pattern (Qt's, as the rows are written for it:
// std::regex trips GCC 12's uninitialised-use warning in the sanitizer build).
QRegularExpression wholeLine(const std::string &pattern)
{
    // Anchored at both ends, so a pattern has to cover the whole line. A faulty pattern is
    // reported here with its text, and as it matches nothing its effect is then reported as
    // missing too.
    QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));
    EXPECT_TRUE(re.isValid()) << pattern << ": " << re.errorString().toStdString();
    return re;
}

bool matches(const std::string &line, const QRegularExpression &re)
{
    return re.match(QString::fromStdString(line)).hasMatch();
}

} // namespace

void EveryCommandWindowTest::expectEffects(const Row &row, const Capture &before, const Capture &after)
{
    const std::vector<std::string> changes = after.differencesFrom(before);
    std::string shown;
    for (const std::string &line : changes)
        shown += "\n    " + line;
    // Such a row must leave both captures equal; its reason appears in the failure message and its
    // effects are not looked at.
    if (row.noEffect) {
        EXPECT_TRUE(changes.empty()) << "no effect expected (" << row.noEffect << "), yet:" << shown;
        return;
    }
    EXPECT_FALSE(changes.empty()) << "the command did nothing";
    for (const char *effect : row.effects) {
        const std::string wanted(effect);
        if (wanted.rfind("flip ", 0) == 0) {
            // In "flip Flags40 8000" the word runs from offset 5 to the next space. A space is put
            // back after it, so that looking for "Flags4 " does not stop at the line of "Flags40".
            const std::string word = wanted.substr(5, wanted.find(' ', 5) - 5) + " ";
            const uint32_t bits = std::stoul(wanted.substr(wanted.find(' ', 5) + 1), nullptr, 16);
            const uint32_t was = std::stoul(before.value(word), nullptr, 16);
            const uint32_t now = std::stoul(after.value(word), nullptr, 16);
            // Exclusive or leaves the bits that differ: 8001 before and 1 after give 8000. The
            // direction is not judged, but a further bit that changed makes the row fail.
            EXPECT_EQ(was ^ now, bits) << word << "changed in other bits:" << shown;
            continue;
        }
        const QRegularExpression pattern = wholeLine(atCaret(wanted));
        bool found = false;
        // A line that matches is not enough; it must also be absent from the capture before, or an
        // effect already showing at the start would pass.
        for (const std::string &line : after.lines)
            found = found || (matches(line, pattern) && !before.has(line));
        EXPECT_TRUE(found) << "missing: " << wanted << "\n  what changed:" << shown;
    }
}

void EveryCommandWindowTest::runRow(const Row &row)
{
    // One try from a fresh start state. It is made once for the item and once for the key, so both
    // begin alike and their captures can be compared.
    const auto run = [&](bool byKey, Capture &before, Capture &after) {
        if (!prepare(row.setup)) {
            ADD_FAILURE() << "the fixture could not be prepared";
            return false;
        }
        form->scheduler().ApplicationEvents1Idle(); // as the window does between two events
        // Queued after prepare(), which empties the queue and may use it for boxes of its own.
        g_answers.assign(row.answers.begin(), row.answers.end());
        if (row.input)
            watcher->answer = [&row](QWidget *dialog) {
                // False for a dialog of another kind: the handler is meant for the input box alone
                // and leaves the rest unanswered.
                auto *input = qobject_cast<QInputDialog *>(dialog);
                if (!input)
                    return false;
                input->setTextValue(QString::fromUtf8(row.input));
                input->accept();
                return true;
            };
        // There is one handler at a time, so a row that had both an input text and the colour
        // answer would use this one.
        if (row.colourDialog)
            watcher->answer = [](QWidget *dialog) {
                auto *colours = qobject_cast<QColorDialog *>(dialog);
                if (!colours)
                    return false;
                colours->setCurrentColor(Qt::red);
                colours->accept();
                return true;
            };
        // Taken after the answers are in place and directly before the command, so the setup's own
        // traces are in both captures and cancel out.
        before = capture();
        const bool ran = byKey ? pressKey(row) : choose(row);
        settle(20);
        after = capture();
        return ran;
    };
    // An item that writes the time may see the minute change between its
    // two tries: it gets a second pair.
    const bool clocked = std::string(row.item).rfind("TagsDateTime", 0) == 0;
    // Runs twice at most: the one way back to the top requires that this is the first attempt.
    for (int attempt = 0;; ++attempt) {
        Capture menuBefore, menuAfter, keyBefore, keyAfter;
        const bool chosen = run(false, menuBefore, menuAfter);
        // Looked up after the item's try, since its shortcut decides whether there is a second try
        // with the key.
        QAction *action = resolve(row.item);
        const bool hasKey = action && !action->shortcut().isEmpty();
        const bool pressed = hasKey && run(true, keyBefore, keyAfter);
        // Only a mismatch between two successful tries of a clock item is repeated. At 10:59 for
        // the item and 11:00 for the key the texts differ although both are right; the second pair
        // falls within the same minute. A mismatch there is reported.
        if (clocked && attempt == 0 && chosen && pressed && !(keyAfter == menuAfter))
            continue;
        // A command that could not be chosen is a failure here only when it has no key either;
        // with a key, it is judged by the key's captures further down.
        if (chosen)
            expectEffects(row, menuBefore, menuAfter);
        else if (!hasKey)
            ADD_FAILURE() << "neither a menu item nor a toolbar button runs it, and it has no key";
        if (!hasKey)
            return;
        SCOPED_TRACE("its key " + action->shortcut().toString().toStdString());
        // Alt and a menu's access key open that menu: no command takes them.
        for (QAction *menu : form->menuBar()->actions())
            EXPECT_NE(action->shortcut(), QKeySequence::mnemonic(menu->text()))
                << "the key of the menu " << menu->text().toStdString();
        EXPECT_TRUE(pressed);
        if (!chosen) {
            expectEffects(row, keyBefore, keyAfter); // a key of its own, without an item
            return;
        }
        // The key does what the item does.
        std::string shown;
        for (const std::string &line : keyAfter.differencesFrom(menuAfter))
            shown += "\n    " + line;
        // Compares the two results with each other, so a key that changes something beyond the
        // row's effects, or less than the item does, is caught even when the effects themselves
        // are there.
        EXPECT_TRUE(keyAfter == menuAfter) << "the key (+) and the item (-) differ:" << shown;
        return;
    }
}

void EveryCommandWindowTest::runRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        // Puts the row's name into the messages of failures within it. The loop goes on after a
        // failure, so one run reports the whole table.
        SCOPED_TRACE(row.item);
        runRow(row);
    }
}


TEST_F(EveryCommandWindowTest, EveryCommandHasARow)
{
    // Holds the part before the slash, so one row for an item of a submenu counts for its holder.
    std::set<std::string> rows;
    for (const auto *table : {&kFileRows, &kEditRows, &kSelectionRows, &kSearchRows, &kViewRows, &kTagsRows,
                              &kDateRows, &kToolsRows, &kValidateOptionsHelpRows})
        for (const Row &row : *table)
            rows.insert(splitItem(row.item).first);
    // Fails as soon as a command is added to the window's table without a row or an entry among
    // the holders.
    for (const vandrel::mainwindow::CommandRow &command : TZNTQEForm::commandRows())
        EXPECT_TRUE(rows.count(command.name) || kHolders.count(command.name)) << command.name << " has no row";
    // The items of the Tags menu and of the Selection submenu, made from
    // tables of their own.
    for (const char *menuName : {"TagsMenu", "EditorPopupSelection"})
        forEachItem(form->findChild<QMenu *>(QString::fromLatin1(menuName)), [&](QAction *item) {
            EXPECT_TRUE(rows.count(item->objectName().toStdString()))
                << item->objectName().toStdString() << " (" << item->text().toStdString() << ") has no row";
        });
}

TEST_F(EveryCommandWindowTest, TheFileMenu) { runRows(kFileRows); }
TEST_F(EveryCommandWindowTest, TheEditMenu) { runRows(kEditRows); }
TEST_F(EveryCommandWindowTest, TheSelectionSubmenu) { runRows(kSelectionRows); }
TEST_F(EveryCommandWindowTest, TheSearchMenu) { runRows(kSearchRows); }
TEST_F(EveryCommandWindowTest, TheViewMenu) { runRows(kViewRows); }
TEST_F(EveryCommandWindowTest, TheTagsMenu) { runRows(kTagsRows); }
TEST_F(EveryCommandWindowTest, TheTimeAndDateItems) { runRows(kDateRows); }
TEST_F(EveryCommandWindowTest, TheDragAndDropAndToolsMenus) { runRows(kToolsRows); }
TEST_F(EveryCommandWindowTest, TheValidateOptionsAndHelpMenusAndTheResultsPopUps) { runRows(kValidateOptionsHelpRows); }


TEST_F(EveryCommandWindowTest, CtrlBAndCtrlIFollowTheStrongAndEmOption)
{
    // On (as shipped): Ctrl+B and Ctrl+I insert strong and em.
    ASSERT_TRUE(prepare(Start::Page));
    // The first key leaves the caret between the new tags, so the second puts its pair inside the
    // first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(matches(capture().lines.front(), wholeLine(atCaret("at-caret <strong><em></em></strong>"))))
        << capture().lines.front();
    // Unticked in the options dialog: b and i, at once.
    ASSERT_TRUE(prepare(Start::Page));
    bool unticked = false;
    // Answers the dialog that contains the tick box and passes over others. The flag proves that
    // it was found; without it the keys below would be tested with the option still on.
    watcher->answer = [&](QWidget *dialog) {
        auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("UseStrongAndEmCheckBox"));
        if (!box)
            return false;
        box->setChecked(false);
        unticked = true;
        static_cast<QDialog *>(dialog)->accept();
        return true;
    };
    form->commands().action("OptionsEditorOptions")->trigger();
    settle(20);
    ASSERT_TRUE(unticked);
    QApplication::setActiveWindow(form); // back from the dialog
    form->ActiveEditView->setFocus();
    QTest::keyClick(form->ActiveEditView, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(form->ActiveEditView, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(matches(capture().lines.front(), wholeLine(atCaret("at-caret <b><i></i></b>"))))
        << capture().lines.front();
    // The key belongs to one action at a time: with the option off it sits on the bold item, and
    // the strong item has none.
    EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("TagsBold"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("TagsTextSTRONG"))->shortcut().isEmpty());
}

TEST_F(EveryCommandWindowTest, DocumentKeysWorkAfterTheViewMenuShowedThemDisabled)
{
    // The View menu opened with one document disables Next and Previous;
    // a second document opened after it must not wait for the menu to open
    // again before Ctrl+Tab and Shift+Ctrl+Tab work.
    ASSERT_TRUE(prepare(Start::Page));
    QMenu *view = form->findChild<QMenu *>(QStringLiteral("MainViewSubmenu"));
    // Opens the menu for real, so the rules run as they do for a user and disable the two commands
    // while one document is open.
    form->menuBar()->setActiveAction(view->menuAction());
    settle(10);
    ASSERT_TRUE(view->isVisible());
    view->close();
    QAction *next = form->commands().action("ViewNextDocument");
    QAction *previous = form->commands().action("ViewPreviousDocument");
    EXPECT_FALSE(next->isEnabled());
    ASSERT_NE(openFixture("style.css"), nullptr);
    auto *strip = form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"));
    ASSERT_EQ(strip->currentIndex(), 1);
    // The second of two tabs is current, so Next has to wrap round to the first, and Previous
    // wraps back again.
    ASSERT_TRUE(pressShortcut(next));
    EXPECT_EQ(strip->currentIndex(), 0);
    ASSERT_TRUE(pressShortcut(previous));
    EXPECT_EQ(strip->currentIndex(), 1);
    // With one document again the keys do nothing (and the editor gets them).
    form->commands().action("FileClose")->trigger();
    settle(5);
    form->ActiveEditView->setFocus();
    // Pressing the key must still succeed although the command has nothing to go to; the tab count
    // and the disabled state show that it did nothing.
    ASSERT_TRUE(pressShortcut(next));
    EXPECT_EQ(strip->count(), 1);
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(EveryCommandWindowTest, ToolbarDropDownsOfferTheirItemsAndRunThem)
{
    // A drop-down without an item to choose has null in the last two members and is checked for
    // its items alone. Items follow the rules of pickItem, so "~HTML5 Document" accepts a caption
    // that contains these words.
    struct DropDown {
        const char *button;
        std::vector<const char *> items; // captions without "&" and key
        const char *choose;              // the item chosen
        const char *effect;              // a line it adds
    };
    const DropDown dropDowns[] = {
        {"FileNewBtn", {"Blank Document", "~HTML5 Document", "Refresh", "Quick Help"}, "Blank Document",
         TABS(R"(\[page\.html\] \[\[Untitled\]\] current 1)")},
        {"FileOpenBtn", {"Open from Recent Folder"}, nullptr, nullptr},
        {"FileReloadBtn", {"Reload All"}, "Reload All", R"(status 1 document reloaded\.)"},
        {"FilePrintSubmenuBtn", {"Print...", "Print Preview", "Print Options"}, "Print Preview",
         "dialog QPrintPreviewDialog: .*"},
        {"HelpContentsBtn", {"Help Contents", "Check for Updates"}, "Help Contents",
         "outside help 35002 getting_started.htm"},
        {"SpellCheckBigBtn", {"Spell Check...", "Spell Check All...", "Spelling Options"}, "Spelling Options",
         "dialog QInputDialog: Vandrel: Spelling Options"},
        {"ValidateBigBtn", {"Full", "Validate Current Document", "Validate All Open Documents"},
         "Validate Current Document", "messages 1"},
    };
    for (const DropDown &d : dropDowns) {
        SCOPED_TRACE(d.button);
        ASSERT_TRUE(prepare(Start::Page));
        form->scheduler().ApplicationEvents1Idle();
        auto *button = form->findChild<QToolButton *>(QString::fromLatin1(d.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << "a click on it runs its own command";
        QMenu *menu = button->menu();
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        for (const char *item : d.items)
            EXPECT_NE(pickItem(menu, item), nullptr) << item;
        if (!d.choose)
            continue;
        // The arrow opens the drop-down (its own loop runs until it closes);
        // the item is chosen in it with Return.
        const Capture before = capture();
        bool chosen = false;
        // The timer is started before showMenu(), which does not return while the menu is open.
        // The menu must therefore be closed on both ways out of the handler, or the test would
        // hang.
        QTimer::singleShot(20, [&] {
            QMenu *shown = menu->isVisible() ? menu : nullptr;
            QAction *item = shown ? pickItem(shown, d.choose) : nullptr;
            if (!item) {
                menu->close();
                return;
            }
            chosen = true;
            shown->setActiveAction(item);
            QTest::keyClick(shown, Qt::Key_Return);
            menu->close();
        });
        button->showMenu();
        settle(20);
        ASSERT_TRUE(chosen);
        const Capture after = capture();
        const QRegularExpression effect = wholeLine(d.effect);
        bool found = false;
        for (const std::string &line : after.lines)
            found = found || (matches(line, effect) && !before.has(line));
        EXPECT_TRUE(found) << d.effect;
    }
}

TEST_F(EveryCommandWindowTest, TheTabStripShowsTheEditorPopUpMenuForTheTabUnderThePointer)
{
    ASSERT_TRUE(prepare(Start::Two)); // page.html current, style.css beside it
    auto *strip = form->findChild<DocumentTabStrip *>(QStringLiteral("LMDTabControl1"));
    // The second tab is not the current one, so closing it proves that the menu works on the tab
    // under the pointer and not on the active document.
    const QPoint onSecond = strip->tabRect(1).center();
    QString shownMenu;
    // Set up before the event is sent, to act while the menu is open. If no pop-up shows, the name
    // stays empty and the comparison below fails.
    QTimer::singleShot(20, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        shownMenu = popup->objectName();
        if (QAction *close = pickItem(popup, "Close")) {
            popup->setActiveAction(close);
            QTest::keyClick(popup, Qt::Key_Return);
        } else {
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, onSecond, strip->mapToGlobal(onSecond));
    QApplication::sendEvent(strip, &event);
    settle(20);
    EXPECT_EQ(shownMenu, QStringLiteral("EditorPopupMenu"));
    // "&Close" closed the document of the tab that was clicked.
    EXPECT_TRUE(capture().has("tabs LMDTabControl1: [page.html] current 0"));
}

TEST_F(EveryCommandWindowTest, EveryItemOfTheTagsMenuHasAHint)
{
    forEachItem(form->findChild<QMenu *>(QStringLiteral("TagsMenu")), [](QAction *item) {
        EXPECT_FALSE(item->statusTip().isEmpty()) << item->objectName().toStdString();
    });
    // Three exact texts besides the check for presence: they show that hints belong to their own
    // items, which a test for non-empty text would not notice.
    const std::pair<const char *, const char *> hints[] = {
        {"TagsBold", "Render as bold text style."},
        {"TagsHeadingsH1", "Heading 1. Most important heading (largest heading font)."},
        {"TagsTextSTRONG", "Indicate stronger emphasis. Use \"em\" to indicate weaker emphasis."},
    };
    for (const auto &[name, hint] : hints)
        EXPECT_EQ(form->findChild<QAction *>(QString::fromLatin1(name))->statusTip().toStdString(), hint);
}
