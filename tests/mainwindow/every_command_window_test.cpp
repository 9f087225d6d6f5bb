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
#include "core/TaskBoxModel.h"
#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "engine/EngineJobs.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "web/UpdateCheck.h"
#include "window_test_support.h"

#include <gtest/gtest-spi.h>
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
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <regex>

using namespace vandrel::test;

namespace {

std::vector<RecordedBox> &g_boxes = BoxRecorder::instance().boxes;
std::deque<int> &g_answers = BoxRecorder::instance().answers;
std::vector<std::string> g_outside; // what was handed to help, viewers and programs

int32_t recordHelp(ZNTWindow, int32_t action, const ZNTChar *target, int32_t)
{
    g_outside.push_back("help " + std::to_string(action) + " " +
                        QString::fromStdU16String(target ? target : u"").toStdString());
    return 0;
}

int realEngine(QWidget *owner)
{
    return loadDLL(owner, 0);
}

std::string escaped(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return out.toStdString();
}

std::string hex(uint32_t value)
{
    return QString::number(value, 16).toStdString();
}

// The state a row starts from. Every row starts with the settings of a
// fresh start, its own copies of the fixture files, the focus in the editor.
enum class Start {
    Page,            // page.html, the caret inside "<p>Smile"
    Word,            // page.html with "Smile" selected
    Changed,         // page.html with "x" typed at the caret
    Undone,          // page.html with "x" typed and undone
    AfterTool,       // page.html after Quick Uppercase Tags
    AfterToolUndone, // ... and Undo Last Major Change
    Two,             // page.html and style.css, the first current
    TwoSecond,       // ... the second current
    Repeat,          // page.html after "&Bold" was chosen
    Validated,       // validate-faults.html validated, the caret on line 1
    TwoValidated,    // page.html (no problems) and validate-faults.html, both validated
    Nested,          // nested.html, the caret on the body's line
    Folded,          // nested.html with every fold folded
    Blank,           // a new blank document
    Log,             // a validation log on disk, named in the engine's settings
    LogOpen,         // ... and open in a tab
    Split,           // page.html in split view
    Gutterless,      // page.html without line numbers
    NoMainToolbar,   // page.html with the Main toolbar hidden
    Results,         // page.html with the results window shown
    Bookmarked,      // page.html with bookmark 1 on line 2, the caret on line 5
    Searched,        // page.html after a search for "html" was set up
    Upper,           // upper.html: tags in upper case
    Unquoted,        // unquoted.html: attribute values without quotes
    Plain,           // plain.txt: two lines of text
    Lines,           // lines.html with every line selected
    IndentedLine,    // lines.html, the caret on its indented second line
    TemplateAdded,   // the template menu was built, then a template was added to the user's folder
    FileName,        // names.txt with "style.css" selected
    ChangedOnDisk,   // page.html changed on disk after it was opened
    Recent,          // style.css opened and closed, then page.html opened
    InserterEdited,  // page.html; the HTML inserter's file gives its first menu another caption
};

// What a command must show. Each string is a regular expression that some
// line of the capture after it must match while the capture before did not
// have that line; "flip WORD BITS" asks that the settings word changed in
// exactly those bits.
struct Row {
    const char *item;  // the action's name; "Holder/Caption" for an item a holder's submenu makes
    Start setup;
    std::vector<const char *> effects;
    const char *noEffect = nullptr; // why the command shows nothing here
    std::vector<int> answers = {};  // for the boxes it asks, in order
    bool colourDialog = false;      // the colour dialog is answered with red
    const char *knownFailure = nullptr; // a fault that is not mended yet, with who mends it
    const char *input = nullptr;        // what is typed into an input box it asks
};

const char kPageText[] = "<!DOCTYPE html>\\n<html>\\n<head><title>Café 😀</title></head>\\n<body>\\n<p>Smile 😀 "
                         "here</p>\\n</body>\\n</html>\\n";

// The fixtures written for the rows.
const std::pair<const char *, const char *> kWrittenFixtures[] = {
    {"nested.html", "<html>\n<body>\n<div>\n<ul>\n<li>a</li>\n</ul>\n</div>\n<div>\n<p>b</p>\n</div>\n</body>\n</html>\n"},
    {"upper.html", "<HTML>\n<BODY>\n<P CLASS=\"x\">Text</P>\n</BODY>\n</HTML>\n"},
    {"unquoted.html", "<html>\n<body>\n<p class=x id=y>Text</p>\n</body>\n</html>\n"},
    {"plain.txt", "first line\nsecond line\n"},
    {"lines.html", "beta line\n  alpha <b>x</b>  \n\nbeta line\n\n\ngamma &amp; é\nDelta UP\n"},
    {"names.txt", "see style.css\n"},
};

} // namespace

class EveryCommandWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startOffscreenApplication("every_command_window_test"); }
    void SetUp() override;
    void TearDown() override;

    // Back to the state every row starts from, then the row's own.
    void reset();
    bool prepare(Start setup);
    EditView *openFixture(const char *name);
    QString logPath() const { return temp.filePath(QStringLiteral("validator.log")); }
    Capture capture();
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
    ModalWatcher *watcher = nullptr;
    PfnZNTDisplayHelpW realHelp = nullptr;
    struct Words {
        uint32_t flags40, flags2, flags3, flags4, flags5, inserters, options, print;
    } baseline{};
    std::map<int, uint32_t> baselineEngine;
    std::vector<QPointer<QWidget>> baselineWindows;
    std::map<QString, QByteArray> inserterFiles; // the shipped inserter files, put back after each row
    QString userTemplates;                        // the user's template folder
};

void EveryCommandWindowTest::SetUp()
{
    BoxRecorder::instance().install();
    g_outside.clear();
    new prgclass(prgptr);
    pointProgramFolderAtBuild();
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
    userTemplates = QString::fromStdString((temp.path().toStdString())) + QStringLiteral("-templates");
    prgptr->vol->userTemplateFolder = StrStoreW(userTemplates.toStdU16String().c_str());
    prgptr->vol->flags &= ~RunFlag::TemplateMenuBuilt; // built anew from these folders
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
    realHelp = pfnZNTDisplayHelpW;
    pfnZNTDisplayHelpW = &recordHelp;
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
    form->UpdateInterface(0x80000);
    const interfaceclass &iface = *prgptr->iface;
    baseline = {iface.Flags40, iface.Flags2V45,         iface.Flags3,           iface.Flags4,
                iface.Flags5,  iface.TextInserterFlags, prgptr->config->Flags40, prgptr->config->PrintFlags};
    for (int id : {1006, 1021, 1022, 1029, 1030, 1031, 1032, 1037})
        baselineEngine[id] = uint32_t(pfnZNTGetFlag(engineConfigHandle(), id, 0));
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            baselineWindows.emplace_back(top);
    for (uint32_t i = 0; i < prgptr->vol->inserters->extent(); ++i)
        if (const inserterclass *inserter = prgptr->vol->inserters->at(i)) {
            QFile file(inserter->configPath.toQString());
            if (file.open(QIODevice::ReadOnly))
                inserterFiles[file.fileName()] = file.readAll();
        }
    ASSERT_TRUE(temp.isValid());
}

void EveryCommandWindowTest::TearDown()
{
    delete watcher;
    pfnZNTDisplayHelpW = realHelp;
    TZNTQEForm::openInViewer = nullptr;
    TZNTQEForm::openFolder = nullptr;
    TZNTQEForm::startProgram = nullptr;
    UpdateCheckState::serverOverride.clear();
    closeWindowAndProgram();
}

void EveryCommandWindowTest::reset()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const bool known = std::any_of(baselineWindows.begin(), baselineWindows.end(),
                                       [top](const QPointer<QWidget> &w) { return w == top; });
        if (top->isVisible() && !known)
            top->hide();
    }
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
    prgptr->config->DocChangeAction = 1;
    QDir(userTemplates).removeRecursively();
    QDir().mkpath(userTemplates);
    const int handle = engineConfigHandle();
    for (const auto &[id, word] : baselineEngine) {
        pfnZNTSetFlag(handle, id, ~word & 0x7FFFFFFF, 0);
        pfnZNTSetFlag(handle, id, word, 1);
    }
    pfnZNTSetStringW(handle, 7008, u"");
    form->ApplyViewSettings(0x2);
    for (const auto &[path, bytes] : inserterFiles)
        writeTestFile(path, bytes);
    QDir dir(temp.path());
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
    for (const char *name : {"page.html", "style.css", "validate-faults.html"})
        QFile::copy(fixturePath(name), temp.filePath(QString::fromLatin1(name)));
    for (const auto &[name, text] : kWrittenFixtures)
        writeTestFile(temp.filePath(QString::fromLatin1(name)), QByteArray(text));
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    settle(5);
    g_boxes.clear();
    g_answers.clear();
    g_outside.clear();
    watcher->seen.clear();
    watcher->answer = nullptr;
}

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

bool EveryCommandWindowTest::prepare(Start setup)
{
    reset();
    // A command the setup uses, judged by its rule as the window would
    // between two events.
    const auto run = [this](const char *name) {
        form->commands().applyRules(form->gatherCommandState());
        QAction *action = form->findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        settle(5);
        return true;
    };
    const auto lineStart = [this](int line) { return form->ActiveEditView->editDocument()->lineStart(line); };
    const auto page = [&] {
        if (!openFixture("page.html"))
            return false;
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
        form->ActiveEditView->selectRange(lineStart(4) + 3, lineStart(4) + 8);
        return true;
    case Start::Changed:
    case Start::Undone:
        if (!page())
            return false;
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
        return setup == Start::TwoSecond || run("ViewFirstDocument");
    case Start::Repeat:
        if (!page())
            return false;
        return run("TagsBold");
    case Start::Validated:
    case Start::TwoValidated:
        if (setup == Start::TwoValidated) {
            if (!openFixture("page.html") || !run("ValidateMenuItem"))
                return false;
        }
        if (!openFixture("validate-faults.html") || !run("ValidateMenuItem"))
            return false;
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
        writeTestFile(logPath(), "validated page.html: 0 errors\n");
        const std::u16string path = logPath().toStdU16String();
        pfnZNTSetStringW(engineConfigHandle(), 7008, path.c_str());
        if (setup == Start::LogOpen && !openFixture("validator.log"))
            return false;
        return page();
    }
    case Start::Split:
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
        form->ActiveEditView->setCaretPosition(lineStart(1));
        QMenu *toggles = holderMenu("EditToggleBookmark");
        if (!toggles || toggles->actions().size() < 2)
            return false;
        toggles->actions()[1]->trigger();
        form->ActiveEditView->setCaretPosition(lineStart(4));
        g_boxes.clear();
        return true;
    }
    case Start::Searched:
        if (!page())
            return false;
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
        emit holderMenu("FileNewFromTemplate")->aboutToShow();
        writeTestFile(userTemplates + QStringLiteral("/My Page.txt"), "<p>mine</p>\n");
        return true;
    case Start::FileName:
        if (!openFixture("names.txt"))
            return false;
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
        for (auto [path, bytes] : inserterFiles)
            if (path.endsWith(QStringLiteral("taginsertercfg.txt"))) {
                const int at = bytes.indexOf("menu=\"");
                if (at < 0)
                    return false;
                bytes.insert(at + 6, "Edited ");
                writeTestFile(path, bytes);
            }
        return page();
    }
    return false;
}

Capture EveryCommandWindowTest::capture()
{
    Capture c;
    auto &lines = c.lines;
    for (const char *stripName : {"LMDTabControl1", "LMDTabControl2"}) {
        auto *strip = form->findChild<QTabBar *>(QString::fromLatin1(stripName));
        std::string tabs = std::string("tabs ") + stripName + ":";
        for (int i = 0; i < strip->count(); ++i) {
            tabs += " [" + strip->tabText(i).toStdString() + "]";
            if (fileinfoclass *document = getFileInfoOfTab(strip, i); document && document->document)
                lines.push_back(std::string("text ") + stripName + "." + std::to_string(i) + " " +
                                escaped(QString::fromStdU16String(document->document->text())));
        }
        lines.push_back(tabs + " current " + std::to_string(strip->currentIndex()));
    }
    if (EditView *view = form->ActiveEditView) {
        lines.push_back("caret " + std::to_string(view->caretPosition()) + " anchor " +
                        std::to_string(view->selectionAnchor()));
        std::string marks = "markers";
        std::string hidden = "hidden lines";
        for (int line = 0; line < view->lines(); ++line) {
            if (const unsigned mask = view->markersAtLine(line))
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
    for (const QFileInfo &file : QDir(temp.path()).entryInfoList(QDir::Files, QDir::Name))
        files += " " + file.fileName().toStdString() + ":" + std::to_string(file.size());
    lines.push_back(files);
    for (const RecordedBox &box : g_boxes)
        lines.push_back("box " + QString::fromStdU16String(box.title).toStdString() + " | " +
                        QString::fromStdU16String(box.instruction).toStdString());
    for (const std::string &dialog : watcher->seen)
        lines.push_back("dialog " + dialog);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const bool known = std::any_of(baselineWindows.begin(), baselineWindows.end(),
                                       [top](const QPointer<QWidget> &w) { return w == top; });
        if (top->isVisible() && !known && (top->windowFlags() & Qt::WindowType_Mask) != Qt::Popup)
            lines.push_back(std::string("window ") + top->metaObject()->className() + ": " +
                            top->windowTitle().toStdString());
    }
    for (const std::string &call : g_outside)
        lines.push_back("outside " + call);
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
    const interfaceclass &iface = *prgptr->iface;
    lines.push_back("Flags40 " + hex(iface.Flags40));
    lines.push_back("Flags2V45 " + hex(iface.Flags2V45));
    lines.push_back("Flags3 " + hex(iface.Flags3));
    lines.push_back("Flags4 " + hex(iface.Flags4));
    lines.push_back("Flags5 " + hex(iface.Flags5));
    lines.push_back("TextInserterFlags " + hex(iface.TextInserterFlags));
    lines.push_back("options " + hex(prgptr->config->Flags40));
    lines.push_back("PrintFlags " + hex(prgptr->config->PrintFlags));
    for (int id : {1006, 1021, 1022, 1029, 1030, 1031, 1032, 1037})
        lines.push_back("engine" + std::to_string(id) + " " +
                        hex(uint32_t(pfnZNTGetFlag(engineConfigHandle(), id, 0))));
    lines.push_back("status " + form->statusText().toStdString());
    lines.push_back("clipboard " + escaped(QGuiApplication::clipboard()->text()));
    lines.push_back("caption " + form->windowTitle().toStdString());
    lines.push_back("window state " + std::to_string(int(form->windowState())));
    return c;
}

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
    if (caption.rfind('#', 0) == 0) {
        const std::size_t n = std::stoul(caption.substr(1));
        return n < items.size() ? items[n] : nullptr;
    }
    const bool part = caption.rfind('~', 0) == 0;
    const QString wanted = QString::fromStdString(part ? caption.substr(1) : caption);
    for (QAction *item : items) {
        QString text = item->text().section(QLatin1Char('\t'), 0, 0);
        text.remove(QLatin1Char('&'));
        if (part ? text.contains(wanted) : text == wanted)
            return item;
    }
    return nullptr;
}

std::pair<std::string, std::string> splitItem(const std::string &item)
{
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
    const std::vector<QMenu *> roots = {form->findChild<QMenu *>(QStringLiteral("ResultsPopupMenu")),
                                        form->findChild<QMenu *>(QStringLiteral("ResultsPopup")),
                                        form->findChild<QMenu *>(QStringLiteral("StatusBarPopupMenu"))};
    const auto [name, caption] = splitItem(row.item);
    if (!caption.empty()) {
        QAction *holder = form->findChild<QAction *>(QString::fromStdString(name));
        QMenu *menu = holderMenu(name);
        if (!holder || !menu)
            return false;
        std::vector<QMenu *> path = menuPathTo(form->menuBar(), roots, holder);
        if (path.empty())
            return false;
        path.push_back(menu);
        return chooseThroughMenus(form->menuBar(), path, [&](QMenu *last) { return pickItem(last, caption); });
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
    const std::string prefix = "text LMDTabControl1\\.0 .*<body>\\\\n<p>";
    const std::string suffix = "Smile .* here</p>.*";
    if (effect.rfind("at-caret~", 0) == 0)
        return prefix + effect.substr(9) + suffix;
    if (effect.rfind("at-caret ", 0) == 0)
        return prefix + regexQuoted(effect.substr(9)) + suffix;
    return effect;
}

} // namespace

void EveryCommandWindowTest::expectEffects(const Row &row, const Capture &before, const Capture &after)
{
    const std::vector<std::string> changes = after.differencesFrom(before);
    std::string shown;
    for (const std::string &line : changes)
        shown += "\n    " + line;
    if (row.noEffect) {
        EXPECT_TRUE(changes.empty()) << "no effect expected (" << row.noEffect << "), yet:" << shown;
        return;
    }
    EXPECT_FALSE(changes.empty()) << "the command did nothing";
    for (const char *effect : row.effects) {
        const std::string wanted(effect);
        if (wanted.rfind("flip ", 0) == 0) {
            const std::string word = wanted.substr(5, wanted.find(' ', 5) - 5) + " ";
            const uint32_t bits = std::stoul(wanted.substr(wanted.find(' ', 5) + 1), nullptr, 16);
            const uint32_t was = std::stoul(before.value(word), nullptr, 16);
            const uint32_t now = std::stoul(after.value(word), nullptr, 16);
            EXPECT_EQ(was ^ now, bits) << word << "changed in other bits:" << shown;
            continue;
        }
        const std::regex pattern(atCaret(wanted));
        bool found = false;
        for (const std::string &line : after.lines)
            found = found || (std::regex_match(line, pattern) && !before.has(line));
        EXPECT_TRUE(found) << "missing: " << wanted << "\n  what changed:" << shown;
    }
}

void EveryCommandWindowTest::runRow(const Row &row)
{
    const auto run = [&](bool byKey, Capture &before, Capture &after) {
        if (!prepare(row.setup)) {
            ADD_FAILURE() << "the fixture could not be prepared";
            return false;
        }
        form->scheduler().ApplicationEvents1Idle(); // as the window does between two events
        g_answers.assign(row.answers.begin(), row.answers.end());
        if (row.input)
            watcher->answer = [&row](QWidget *dialog) {
                auto *input = qobject_cast<QInputDialog *>(dialog);
                if (!input)
                    return false;
                input->setTextValue(QString::fromUtf8(row.input));
                input->accept();
                return true;
            };
        if (row.colourDialog)
            watcher->answer = [](QWidget *dialog) {
                auto *colours = qobject_cast<QColorDialog *>(dialog);
                if (!colours)
                    return false;
                colours->setCurrentColor(Qt::red);
                colours->accept();
                return true;
            };
        before = capture();
        const bool ran = byKey ? pressKey(row) : choose(row);
        settle(20);
        after = capture();
        return ran;
    };
    // An item that writes the time may see the minute change between its
    // two tries: it gets a second pair.
    const bool clocked = std::string(row.item).rfind("TagsDateTime", 0) == 0;
    for (int attempt = 0;; ++attempt) {
        Capture menuBefore, menuAfter, keyBefore, keyAfter;
        const bool chosen = run(false, menuBefore, menuAfter);
        QAction *action = resolve(row.item);
        const bool hasKey = action && !action->shortcut().isEmpty();
        const bool pressed = hasKey && run(true, keyBefore, keyAfter);
        if (clocked && attempt == 0 && chosen && pressed && !(keyAfter == menuAfter))
            continue;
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
        EXPECT_TRUE(keyAfter == menuAfter) << "the key (+) and the item (-) differ:" << shown;
        return;
    }
}

void EveryCommandWindowTest::runRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.item);
        if (!row.knownFailure) {
            runRow(row);
            continue;
        }
        // A fault another part of the work mends: the row must still fail,
        // and says so once it passes.
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            runRow(row);
        }
        if (failures.size() == 0)
            ADD_FAILURE() << "passes now: take off its known-failure mark (" << row.knownFailure << ")";
        else
            std::printf("[ KNOWN    ] %s: %s\n", row.item, row.knownFailure);
    }
}

namespace {

namespace tb = vandrel::taskbox;

// The engine's tools write their output with CR LF whatever the document's
// own line breaks.
constexpr const char *kToolLineBreaks =
    "a tool's output takes CR LF line breaks in an LF document: mended with the line-break work";

// Regular expressions for lines the rows look for.
#define PAGE_TEXT(x) "text LMDTabControl1\\.0 " x
#define TABS(x) "tabs LMDTabControl1: " x

const std::vector<Row> kFileRows = {
    {"FileNew", Start::Page, {TABS(R"(\[page\.html\] \[\[Untitled\]\] current 1)")}},
    {"FileNewFromTemplate/Blank Document", Start::Page, {TABS(R"(\[page\.html\] \[\[Untitled\]\] current 1)")}},
    {"FileNewFromTemplate/HTML5 Document", Start::Page,
     {TABS(R"(\[page\.html\] \[\[Untitled\]\] current 1)"), R"(text LMDTabControl1\.1 <!DOCTYPE html>.*)"}},
    {"FileNewFromTemplate/Refresh", Start::TemplateAdded, {R"(templates Blank Document \| My Page \| .*)"}},
    {"FileNewFromTemplate/Quick Help", Start::Page, {"box .*"}},
    {"FileOpen", Start::Page, {"dialog QFileDialog: Select File or Files to Open"}},
    {"FileOpenWithEncoding", Start::Page, {"dialog TFileEncodingDlg: Open File with Encoding"}},
    {"FileRecentFiles/~style.css", Start::Recent, {TABS(R"(\[page\.html\] \[style\.css\] current 1)")}},
    {"FileOpenFromRecentFolder/#0", Start::Recent, {"dialog QFileDialog: .*"}},
    {"FileOpenFromTheWeb", Start::Page, {"dialog QDialog: Open From the Web"}},
    {"FileReload", Start::ChangedOnDisk, {PAGE_TEXT(R"(<p>changed on disk</p>\\n)")}},
    {"FileReloadAll", Start::ChangedOnDisk, {PAGE_TEXT(R"(<p>changed on disk</p>\\n)")}},
    {"FileSave", Start::Changed, {R"(files .*page\.html:109 .*)", R"(status Saved "page\.html"\.)"}},
    {"FileSaveWithEncoding", Start::Changed, {"dialog TFileEncodingDlg: Save File with Encoding"}},
    {"FileSaveAs", Start::Changed, {"dialog QFileDialog: Save As"}, nullptr, {}, false,
     "Shift+Ctrl+S reads its own Shift as the Shift that asks for the encoding: mended with the saving work"},
    {"FileSaveAsToRecentFolder/#0", Start::Recent, {"dialog QFileDialog: Save As"}},
    {"FileSaveAll", Start::Changed, {R"(files .*page\.html:109 .*)"}},
    {"FileSaveCopy", Start::Page, {"dialog QFileDialog: Save Copy/Backup As"}},
    {"FileClose", Start::Page, {TABS(R"(\[\[Untitled\]\] current 0)")}},
    {"FileCloseComplete", Start::TwoValidated, {TABS(R"(\[validate-faults\.html\] current 0)")}},
    {"FileCloseAll", Start::Two, {TABS(R"(\[\[Untitled\]\] current 0)")}},
    {"FileCopyPathToClipboard", Start::Page, {R"(clipboard /.*/page\.html)"}},
    {"FileOpenFileLocation", Start::Page, {"outside folder .+"}},
    {"FilePrint", Start::Page, {"dialog QPrintDialog: Print"}},
    {"FilePrintPreview", Start::Page, {R"(dialog QPrintPreviewDialog: Print Preview - .*page\.html - Vandrel Lite)"}},
    {"FilePrintHiddenText", Start::Page, {"flip PrintFlags 2"}},
    {"FilePrintLineNumbers", Start::Page, {"flip PrintFlags 1"}},
    {"FilePrintSpecialChars", Start::Page, {"flip PrintFlags 10000"}},
    {"FilePageSetup", Start::Page, {"dialog QPageSetupDialog: Page Setup"}},
    {"FilePrinterSetup", Start::Page, {"dialog QPrintDialog: Printer Setup"}},
    // Cancelled at its question, so the window stays for the rows after it.
    {"FileExit", Start::Changed, {R"(box Vandrel: Save Changes\? \| .*)"}, nullptr, {tb::Cancel}},
};

const std::vector<Row> kEditRows = {
    {"EditUndo", Start::Changed, {PAGE_TEXT(".*<p>Smile .*")}},
    {"EditRedo", Start::Undone, {PAGE_TEXT(".*<p>xSmile .*")}},
    {"EditRedoHidden", Start::Undone, {PAGE_TEXT(".*<p>xSmile .*")}},
    {"EditUndoLastMajorChange", Start::AfterTool, {PAGE_TEXT(R"(<!DOCTYPE html>\\n<html>.*)")}, nullptr, {tb::Yes}},
    {"EditRedoLastMajorChange", Start::AfterToolUndone, {PAGE_TEXT(R"(<!DOCTYPE html>\\n<HTML>.*)")}, nullptr,
     {tb::Yes}, false, kToolLineBreaks},
    {"EditCut", Start::Word, {PAGE_TEXT(".*<p> .* here</p>.*"), "clipboard Smile"}},
    {"EditHiddenCut", Start::Word, {PAGE_TEXT(".*<p> .* here</p>.*"), "clipboard Smile"}},
    {"EditCopy", Start::Word, {"clipboard Smile"}},
    {"EditPaste", Start::Page, {"at-caret clip"}},
    {"EditSelectAll", Start::Page, {"caret 0 anchor 103"}},
    {"EditGoToLine", Start::Page, {"dialog QDialog: Go To Line"}},
    {"EditGotoBookmark/Bookmark 1", Start::Bookmarked, {"caret 16 anchor 16"}},
    {"EditToggleBookmark/Bookmark 1", Start::Page, {"markers 4:.*"}},
    {"EditToggleBookmark/Bookmark 0", Start::Page, {"markers 4:.*"}},
    {"EditToggleBookmark/Bookmark 9", Start::Page, {"markers 4:.*"}},
    {"EditDeleteLine", Start::Page, {PAGE_TEXT(R"(.*<body>\\n</body>.*)")}},
    {"EditDeleteToEndOfLine", Start::Page, {PAGE_TEXT(R"(.*<body>\\n<p>\\n</body>.*)")}},
    {"EditDeleteWordToLeft", Start::Page, {PAGE_TEXT(R"(.*<body>\\n<pSmile .*)")}},
    {"EditDeleteWordToRight", Start::Page, {PAGE_TEXT(R"(.*<body>\\n<p>😀 here</p>.*)")}},
    {"EditDuplicateLine", Start::Page, {PAGE_TEXT(R"(.*(<p>Smile .* here</p>\\n){2}</body>.*)")}},
    {"EditHiddenShiftPlusEnter", Start::Page, {"at-caret \n"}},
    {"SpTBXItem2", Start::Page, {PAGE_TEXT(R"(.*<body>\\n\s+<p>Smile .*)")}},
    {"EditIndentBlock", Start::Page, {PAGE_TEXT(R"(.*<body>\\n\s+<p>Smile .*)")}},
    {"EditUnindentBlock", Start::IndentedLine, {R"(text LMDTabControl1\.0 beta line\\nalpha .*)"}},
    {"EditFoldFoldAllTopFolds", Start::Nested, {"hidden lines 1 2 3 4 5 6 7 8 9 10 11"}},
    {"EditFoldFoldAll", Start::Nested, {"hidden lines 1 2 3 4 5 6 7 8 9 10 11"}},
    {"EditFoldFoldCurrentTop", Start::Nested, {"hidden lines 1 2 3 4 5 6 7 8 9 10 11"}},
    {"EditFoldFoldTopsHere", Start::Nested, {"hidden lines 3 4 5 6 8 9"}},
    {"EditFoldFoldAllHere", Start::Nested, {"hidden lines 3 4 5 6 8 9"}},
    {"EditFoldUnfoldAllTopFolds", Start::Folded, {"hidden lines.*"}},
    {"EditFoldUnfoldAll", Start::Folded, {"hidden lines"}},
    {"EditFoldUnfoldTopsHere", Start::Folded, {"hidden lines.*"}},
    {"EditFoldUnfoldAllHere", Start::Folded, {"hidden lines"}},
};

#define LINES_TEXT(x) "text LMDTabControl1\\.0 " x

// The Selection submenu (Edit > Selection and the editor pop-up's), on
// lines.html with every line selected.
const std::vector<Row> kSelectionRows = {
    {"EditorPopupLowercase", Start::Lines, {LINES_TEXT(R"(.*\\ndelta up\\n)")}},
    {"EditorPopupUppercase", Start::Lines, {LINES_TEXT(R"(BETA LINE\\n  ALPHA <B>X</B>.*)")}},
    {"EditorPopupCapitalize", Start::Lines, {LINES_TEXT(R"(Beta Line\\n  Alpha .*)")}},
    {"EditorPopupInvertCase", Start::Lines, {LINES_TEXT(R"(BETA LINE\\n  ALPHA .*)")}},
    {"EditorPopupEncloseInLI", Start::Lines, {LINES_TEXT(R"(<li>beta line</li>\\n.*)")}},
    {"EditorPopupEncloseInP", Start::Lines, {LINES_TEXT(R"(<p>beta line</p>\\n.*)")}},
    {"EditorPopupEncloseInCustomElement", Start::Lines, {"dialog QInputDialog: Vandrel: Specify Element Name", LINES_TEXT(R"(<div>beta line</div>\\n<div>  alpha .*)")}, nullptr, {}, false, nullptr, "div"},
    {"EditorPopupRemoveAllBlankLines", Start::Lines, {LINES_TEXT(R"(beta line\\n  alpha <b>x</b>  \\nbeta line\\ngamma.*)")}},
    {"EditorPopupRemoveEveryOtherLineBreak", Start::Lines, {LINES_TEXT(R"(beta line\\n  alpha <b>x</b>  \\nbeta line\\n\\ngamma .*)")}},
    {"EditorPopupRemoveDuplicateLines", Start::Lines, {LINES_TEXT(R"(beta line\\n  alpha <b>x</b>  \\n\\n\\n\\ngamma.*)")}},
    {"EditorPopupRemoveExtraBlankLines", Start::Lines, {LINES_TEXT(R"(beta line\\n  alpha <b>x</b>  \\n\\nbeta line\\n\\ngamma.*)")}},
    {"EditorPopupRemoveLineBreaks", Start::Lines, {LINES_TEXT(R"(beta line\s+alpha.*)")}},
    {"EditorPopupRemoveTags", Start::Lines, {LINES_TEXT(R"(beta line\\n  alpha x  \\n.*)")}},
    {"EditorPopupWhitespaceAtLineEnds", Start::Lines, {LINES_TEXT(R"(beta line\\n  alpha <b>x</b>\\n.*)")}},
    {"EditorPopupWhitespaceChars", Start::Lines, {LINES_TEXT(R"(betalinealpha<b>x</b>betalinegamma&amp;éDeltaUP)")}},
    {"EditPopupSortLinesCaseAscending", Start::Lines, {LINES_TEXT(R"((\\n){3}  alpha <b>x</b>  \\nDelta UP\\nbeta line\\nbeta line\\ngamma .*)")}},
    {"EditPopupSortLinesCaseDescending", Start::Lines, {LINES_TEXT(R"(gamma .*\\nbeta line\\nbeta line\\nDelta UP\\n  alpha <b>x</b>  (\\n){4})")}},
    {"EditPopupSortLinesNoCaseAscending", Start::Lines, {LINES_TEXT(R"((\\n){3}  alpha <b>x</b>  \\nbeta line\\nbeta line\\nDelta UP\\ngamma .*)")}},
    {"EditPopupSortLinesNoCaseDescending", Start::Lines, {LINES_TEXT(R"(gamma .*\\nDelta UP\\nbeta line\\nbeta line\\n  alpha <b>x</b>  (\\n){4})")}},
    {"ConvertNonASCIIToReferences", Start::Lines, {LINES_TEXT(R"(.*gamma &amp; &#?\w+;.*)")}},
    {"ConvertToReferences", Start::Lines, {LINES_TEXT(R"(&#98;&#101;&#116;&#97;&#32;.*&#233;&#13;&#10;&#68;.*)")}},
    {"EditorPopupConvertToEntities", Start::Lines, {LINES_TEXT(R"(.*&lt;b&gt;x&lt;/b&gt;.*)")}},
    {"EditorPopupChangeReferencesToChars", Start::Lines, {LINES_TEXT(R"(.*gamma & é.*)")}},
    {"EditorPopupEndInBR", Start::Lines, {LINES_TEXT(R"(beta line<br>\\n.*)")}},
    {"EditorPopupHelp", Start::Lines, {"outside help 35002 selected_text_processing.htm"}},
    {"EditorPopupSpellCheck", Start::Lines, {"dialog QDialog: Vandrel: Spell Check"}},
    {"EditorPopupOpenFile", Start::FileName, {TABS(R"(\[names\.txt\] \[style\.css\] current 1)")}},
};

const std::vector<Row> kSearchRows = {
    {"SearchFind", Start::Page, {"dialog QDialog: Find Text"}},
    {"SearchFindAgain", Start::Searched, {"caret 14 anchor 10"}},
    {"SearchReplace", Start::Page, {"dialog QDialog: Replace Text"}},
    {"SearchReplaceAllOpen", Start::Page, {"dialog QDialog: Replace Text"}},
    {"SearchDisplayContinueMessage", Start::Page, {"flip Flags3 8000"}},
    {"ViewLastReplaceAllOpenResults", Start::Page, {R"(box Vandrel: Not Available \| No results available\.)"}},
    {"SearchFindMatchingTag", Start::Page, {"caret 84 anchor 84", R"(status Found possible matching end tag - </p>\.)"}},
};

const std::vector<Row> kViewRows = {
    {"ViewFullScreen", Start::Page, {"flip Flags40 800", "window state 4"}},
    {"ViewStatusBar", Start::Page, {"flip Flags40 8"}},
    {"HideStatusBar", Start::Page, {"flip Flags40 8"}},
    {"ViewBookmarkGutter", Start::Page, {"flip Flags4 800"}},
    {"ViewFoldBar", Start::Page, {"flip Flags4 400"}},
    {"ViewLineNumbers", Start::Page, {"flip Flags40 80"}},
    {"ViewAllGutterBars", Start::Gutterless, {"flip Flags40 80"}},
    {"ViewHorzSplit", Start::Split, {"flip Flags40 400000"}},
    {"ViewLineHighlighting", Start::Page, {"flip options 20000000"}},
    {"ViewMultiLineTabs", Start::Page, {"flip Flags5 4000"}},
    {"ViewRightMargin", Start::Page, {"flip Flags40 200"}},
    {"ViewSpecialSymbols", Start::Page, {"flip Flags2V45 8"}},
    {"ViewSplitView", Start::Page, {"flip Flags40 8000"}},
    {"ViewWordWrap", Start::Page, {"flip Flags40 2"}},
    {"ViewWordWrapAtMargin", Start::Page, {"flip Flags40 200000"}},
    {"ViewWrapBookmark", Start::Page, {"flip Flags3 100"}},
    {"ViewMenusDragAndDrop", Start::Page, {"flip Flags4 1"}},
    {"ViewMenusDynamicHelp", Start::Page, {"flip Flags5 1000"}},
    {"ViewMenusTag", Start::Page, {"flip Flags4 8000000"}},
    {"ViewMessage", Start::Page, {"flip Flags3 20"}},
    {"ViewResults", Start::Page, {"flip Flags40 400"}},
    {"ViewCSSInserter", Start::Page, {"flip TextInserterFlags 2"}},
    {"ViewTagInserter", Start::Page, {"flip TextInserterFlags 1"}},
    {"ViewJavaScriptInserter", Start::Page, {"flip TextInserterFlags 4000"}},
    {"ViewPHPInserter", Start::Page, {"flip TextInserterFlags 1000"}},
    {"ViewUserInserter", Start::Page, {"flip TextInserterFlags 2000"}},
    {"ViewInsertersAll", Start::Page, {"flip TextInserterFlags 7002"}},
    {"ViewInsertersNone", Start::Page, {"flip TextInserterFlags 1"}},
    {"ViewToolbarsEditor", Start::Page, {"flip Flags2V45 8000000"}},
    {"ViewToolbarsFile", Start::Page, {"flip Flags3 4000"}},
    {"ViewToolbarsMain", Start::Page, {"flip Flags40 4"}},
    {"ViewToolbarsAll", Start::NoMainToolbar, {"flip Flags40 4"}},
    {"ViewToolbarsNone", Start::Page, {"flip Flags40 4", "flip Flags2V45 8000000", "flip Flags3 4000"}},
    {"ViewToolbarsLockToolbars", Start::Page, {"flip Flags4 4"}},
    {"ViewExternalViewer", Start::Page, {"outside viewer page.html"}},
    {"ViewRefreshMainWindow", Start::Page, {}, "it paints the window again at once; nothing else changes"},
    {"ViewPreviousDocument", Start::TwoSecond, {TABS(R"(\[page\.html\] \[style\.css\] current 0)")}},
    {"ViewNextDocument", Start::Two, {TABS(R"(\[page\.html\] \[style\.css\] current 1)")}},
    {"ViewFirstDocument", Start::TwoSecond, {TABS(R"(\[page\.html\] \[style\.css\] current 0)")}},
    {"ViewLastDocument", Start::Two, {TABS(R"(\[page\.html\] \[style\.css\] current 1)")}},
    // Validation selected the first error (row 1; row 0 is a message about
    // the whole document, with no line to go to).
    {"ViewPreviousMessage", Start::Validated, {"results row 0"}},
    {"ViewNextMessage", Start::Validated, {"results row 2", R"(caret \d+ anchor \d+)"}},
    {"ViewLog", Start::Log, {TABS(R"(\[page\.html\] \[validator\.log\] current 1)")}},
};

// The Tags menu on page.html, the caret inside "<p>|Smile": each item puts
// its texts there (with a line break where its flags ask for one).
const std::vector<Row> kTagsRows = {
    {"TagsInsertAutoEndTag", Start::Page, {"at-caret </p>"}},
    {"TagsColor", Start::Page, {"at-caret #ff0000"}, nullptr, {}, true},
    {"TagsRepeatLast", Start::Repeat, {"at-caret <b><b></b></b>"}},
    {"TagsDeclHTML5", Start::Page, {"at-caret <!DOCTYPE html>\n"}},
    {"TagsDeclHTML401Strict", Start::Page, {"at-caret <!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"}},
    {"TagsDeclHTML401Transitional", Start::Page, {"at-caret <!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n"}},
    {"TagsDeclHTML401Frameset", Start::Page, {"at-caret <!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" \"http://www.w3.org/TR/html4/frameset.dtd\">\n"}},
    {"TagsDeclXHTML10Strict", Start::Page, {"at-caret <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"}},
    {"TagsDeclXHTML10Transitional", Start::Page, {"at-caret <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"}},
    {"TagsDeclXHTML10Frameset", Start::Page, {"at-caret <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"}},
    {"TagsDeclXHTMLBasic10", Start::Page, {"at-caret <!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.0//EN\" \"http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd\">\n"}},
    {"TagsDeclXHTMLBasic11", Start::Page, {"at-caret <!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.1//EN\" \"http://www.w3.org/TR/xhtml-basic/xhtml-basic11.dtd\">\n"}},
    {"TagsDeclXHTML11", Start::Page, {"at-caret <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n"}},
    {"TagsDeclXML10", Start::Page, {"at-caret <?xml version=\"1.0\"?>\n"}},
    {"TagsDeclXML10UTF8", Start::Page, {"at-caret <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"}},
    {"TagsDeclWML12", Start::Page, {"at-caret <?xml version=\"1.0\"?>\n<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.2//EN\" \"http://www.wapforum.org/DTD/wml_1.2.xml\">\n"}},
    {"TagsEntNbsp", Start::Page, {"at-caret &nbsp;"}},
    {"TagsEntQuot", Start::Page, {"at-caret &quot;"}},
    {"TagsEntLt", Start::Page, {"at-caret &lt;"}},
    {"TagsEntGt", Start::Page, {"at-caret &gt;"}},
    {"TagsEntAmp", Start::Page, {"at-caret &amp;"}},
    {"TagsEntCopy", Start::Page, {"at-caret &copy;"}},
    {"TagsEntTrade", Start::Page, {"at-caret &#8482;"}},
    {"TagsFormsFORM", Start::Page, {"at-caret <form action=\"\"></form>"}},
    {"TagsFormsINPUT", Start::Page, {"at-caret <input type=\"\"></input>"}},
    {"TagsFormsOPTION", Start::Page, {"at-caret <option></option>"}},
    {"TagsFormsSELECT", Start::Page, {"at-caret <select></select>"}},
    {"TagsFormsTEXTAREA", Start::Page, {"at-caret <textarea></textarea>"}},
    {"TagsFramesFRAMESET", Start::Page, {"at-caret <frameset></frameset>"}},
    {"TagsFramesFRAME", Start::Page, {"at-caret <frame src=\"\">"}},
    {"TagsFramesIFRAME", Start::Page, {"at-caret <iframe></iframe>"}},
    {"TagsFramesNOFRAMES", Start::Page, {"at-caret <noframes></noframes>"}},
    {"TagsHeadingsH1", Start::Page, {"at-caret <h1></h1>"}},
    {"TagsHeadingsH2", Start::Page, {"at-caret <h2></h2>"}},
    {"TagsHeadingsH3", Start::Page, {"at-caret <h3></h3>"}},
    {"TagsHeadingsH4", Start::Page, {"at-caret <h4></h4>"}},
    {"TagsHeadingsH5", Start::Page, {"at-caret <h5></h5>"}},
    {"TagsHeadingsH6", Start::Page, {"at-caret <h6></h6>"}},
    {"TagsListsOL", Start::Page, {"at-caret <ol></ol>"}},
    {"TagsListsUL", Start::Page, {"at-caret <ul></ul>"}},
    {"TagsListsLI", Start::Page, {"at-caret <li></li>"}},
    {"TagsListsDD", Start::Page, {"at-caret <dd></dd>"}},
    {"TagsListsDT", Start::Page, {"at-caret <dt></dt>"}},
    {"TagsListsMENU", Start::Page, {"at-caret <menu></menu>"}},
    {"TagsMediaAPPLET", Start::Page, {"at-caret <applet></applet>"}},
    {"TagsMediaEMBED", Start::Page, {"at-caret <embed></embed>"}},
    {"TagsMediaIMG", Start::Page, {"at-caret <img src=\"\" alt=\"\">"}},
    {"TagsMediaOBJECT", Start::Page, {"at-caret <object></object>"}},
    {"TagsMetaAuthor", Start::Page, {"at-caret <meta name=\"author\" content=\"\n\">"}},
    {"TagsMetaCopyright", Start::Page, {"at-caret <meta name=\"copyright\" content=\"\n\">"}},
    {"TagsMetaCSS1", Start::Page, {"at-caret <meta http-equiv=\"Content-Style-Type\" content=\"text/css\">\n"}},
    {"TagsMetaCSS2", Start::Page, {"at-caret <meta http-equiv=\"Content-Style-Type\" content=\"text/css2\">\n"}},
    {"TagsMetaDescription", Start::Page, {"at-caret <meta name=\"description\" content=\"\n\">"}},
    {"TagsMetaKeywords", Start::Page, {"at-caret <meta name=\"keywords\" content=\"\n\">"}},
    {"TagsMetaRSACiRating", Start::Page, {"at-caret <meta http-equiv=\"PICS-Label\" content='\n'>"}},
    {"TagsTablesTABLE", Start::Page, {"at-caret <table></table>"}},
    {"TagsTablesTR", Start::Page, {"at-caret <tr></tr>"}},
    {"TagsTablesTH", Start::Page, {"at-caret <th></th>"}},
    {"TagsTablesTD", Start::Page, {"at-caret <td></td>"}},
    {"TagsTablesCAPTION", Start::Page, {"at-caret <caption></caption>"}},
    {"TagsTablesTHEAD", Start::Page, {"at-caret <thead></thead>"}},
    {"TagsTablesTBODY", Start::Page, {"at-caret <tbody></tbody>"}},
    {"TagsTablesTFOOT", Start::Page, {"at-caret <tfoot></tfoot>"}},
    {"TagsTextACRONYM", Start::Page, {"at-caret <acronym></acronym>"}},
    {"TagsTextCITE", Start::Page, {"at-caret <cite></cite>"}},
    {"TagsTextCODE", Start::Page, {"at-caret <code></code>"}},
    {"TagsTextDEL", Start::Page, {"at-caret <del></del>"}},
    {"TagsTextDFN", Start::Page, {"at-caret <dfn></dfn>"}},
    {"TagsTextEM", Start::Page, {"at-caret <em></em>"}},
    {"TagsTextFONT", Start::Page, {"at-caret <font ></font>"}},
    {"TagsTextINS", Start::Page, {"at-caret <ins></ins>"}},
    {"TagsTextKBD", Start::Page, {"at-caret <kbd></kbd>"}},
    {"TagsTextQ", Start::Page, {"at-caret <q></q>"}},
    {"TagsTextS", Start::Page, {"at-caret <s></s>"}},
    {"TagsTextSAMP", Start::Page, {"at-caret <samp></samp>"}},
    {"TagsTextSMALL", Start::Page, {"at-caret <small></small>"}},
    {"TagsTextSTRIKE", Start::Page, {"at-caret <strike></strike>"}},
    {"TagsTextSTRONG", Start::Page, {"at-caret <strong></strong>"}},
    {"TagsTextSUB", Start::Page, {"at-caret <sub></sub>"}},
    {"TagsTextSUP", Start::Page, {"at-caret <sup></sup>"}},
    {"TagsTextTT", Start::Page, {"at-caret <tt></tt>"}},
    {"TagsTextVAR", Start::Page, {"at-caret <var></var>"}},
    {"TagsEndTag", Start::Page, {"at-caret </>"}},
    {"TagsStartTag", Start::Page, {"at-caret <>"}},
    {"TagsBold", Start::Page, {"at-caret <b></b>"}},
    {"TagsItalic", Start::Page, {"at-caret <i></i>"}},
    {"TagsUnderline", Start::Page, {"at-caret <u></u>"}},
    {"TagsA", Start::Page, {"at-caret <a href=\"\"></a>"}},
    {"TagsBlockquote", Start::Page, {"at-caret <blockquote></blockquote>"}},
    {"TagsBreak", Start::Page, {"at-caret <br>"}},
    {"TagsBreakAndNewline", Start::Page, {"at-caret <br>\n"}},
    {"TagsCenter", Start::Page, {"at-caret <center></center>"}},
    {"TagsComment", Start::Page, {"at-caret <!--  -->"}},
    {"TagsHorizontalRule", Start::Page, {"at-caret <hr>"}},
    {"TagsParagraph", Start::Page, {"at-caret <p></p>"}},
};

// The time and date items write what the engine's pictures and the fixed
// ones ask for, with the English names of a fresh system.
#define DATE R"([A-Z][a-z]+ \d{1,2}, \d{4})"
#define TIME R"(\d{1,2}:\d{2} [AP]M)"
#define DAY_DATE R"([A-Z][a-z]+, [A-Z][a-z]+ \d{1,2}, \d{4})"
#define NUMERIC_DATE R"(\d{1,2}/\d{1,2}/\d{4})"
#define SECONDS_TIME R"(\d{1,2}:\d{2}:\d{2} [AP]M)"
const std::vector<Row> kDateRows = {
    {"TagsDateTimeDate", Start::Page, {"at-caret~" DATE}},
    {"TagsDateTimeTime", Start::Page, {"at-caret~" TIME}},
    {"TagsDateTimeDateTime", Start::Page, {"at-caret~" DATE " " TIME}},
    {"TagsDateTimeTimeDate", Start::Page, {"at-caret~" TIME " " DATE}},
    {"TagsDateTimeDate2", Start::Page, {"at-caret~" NUMERIC_DATE}},
    {"TagsDateTimeDate3", Start::Page, {"at-caret~" DAY_DATE}},
    {"TagsDateTimeDateTime2", Start::Page, {"at-caret~" NUMERIC_DATE " " SECONDS_TIME}},
    {"TagsDateTimeDateTime3", Start::Page, {"at-caret~" DAY_DATE " " SECONDS_TIME}},
    {"TagsDateTimeSetFormat", Start::Page, {"dialog QDialog: Vandrel: Validator Engine Options"}},
};

const std::vector<Row> kToolsRows = {
    {"DragDropViewDragDropWindow", Start::Page, {"flip Flags40 1000", "window .*"}},
    {"DragDropUseTool", Start::Page, {"flip options 2"}},
    {"DragDropUseValidator", Start::Page, {"flip options 1"}},
    {"RevalidateLastDocument1", Start::Page, {R"(box Vandrel: No Previous Document \| Validate a document first\.)"}},
    {"DragDropOptions", Start::Page, {"dialog QDialog: Drag and Drop Default Tool Select"}},
    {"ToolsSpellCheck", Start::Page, {"dialog QDialog: Vandrel: Spell Check"}},
    {"ToolsSpellCheckAll", Start::Page, {"dialog QDialog: Vandrel: Spell Check"}},
    {"OptionsSpellChecker", Start::Page, {"dialog QInputDialog: Vandrel: Spelling Options"}},
    {"ToolsTidy", Start::Page, {R"(box Vandrel: Not Available \| Feature not available\.)"}},
    {"ToolsTidyNoDialog", Start::Page, {R"(box Vandrel: Not Available \| Feature not available\.)"}},
    {"ToolsConvert", Start::Page, {"dialog QFileDialog: Select File to Convert"}},
    {"ToolsLowercase", Start::Upper, {PAGE_TEXT(R"(<html>\\n<body>\\n<p CLASS="x">Text</p>.*)")}, nullptr, {}, false,
     kToolLineBreaks},
    {"ToolsUppercase", Start::Page, {PAGE_TEXT(R"(<!DOCTYPE html>\\n<HTML>\\n<HEAD><TITLE>.*)")}, nullptr, {}, false,
     kToolLineBreaks},
    {"ToolsStrip", Start::Page, {PAGE_TEXT(R"(.*Smile .* here.*)")}},
    {"ToolsTemplate", Start::Plain, {PAGE_TEXT(R"(.*<html.*first line.*)")}},
    {"ToolsQuote", Start::Unquoted, {PAGE_TEXT(R"(.*<p class="x" id="y">Text</p>.*)")}},
    {"EditWithUltraEdit", Start::Page, {R"(box Vandrel: UltraEdit/UEStudio Not Found \| A required program was not found\.)"}},
    {"ToolsToolsOptions", Start::Page, {"dialog QDialog: Vandrel: Validator Engine Options"}},
    {"ToolsHelp", Start::Page, {"outside help 35002 tools.htm"}},
};

const std::vector<Row> kValidateOptionsHelpRows = {
    {"ValidateModeFull", Start::Page, {"messages 1"}},
    {"ValidateMenuItem", Start::Page, {"messages 1"}},
    {"ValidateAllMenuItem", Start::Two, {R"(box Vandrel: Validate All Results \| .*)"}},
    {"ValidateAllMessageItem", Start::Page, {"flip Flags4 800000"}},
    {"OptionsLiveSpell", Start::Page, {"flip Flags3 80"}},
    {"OptionsSyntaxHighlighting", Start::Page, {"flip options 200000"}},
    {"OptionsWordWrap", Start::Page, {"flip Flags40 2"}},
    {"OptionsWrapAtMargin", Start::Page, {"flip Flags40 200000"}},
    {"OptionsEditorOptions", Start::Page, {"dialog QDialog: Vandrel Editor Options"}},
    {"OptionsValidatorEngineOptions2", Start::Page, {"dialog QDialog: Vandrel: Validator Engine Options"}},
    {"OptionsEnableAccessibilityChecking", Start::Page, {"flip engine1021 100000"}},
    {"OptionsEnableCSSChecking", Start::Page, {"flip engine1022 1"}},
    {"OptionsEnableHTMLTidy", Start::Page, {"flip engine1029 1"}},
    {"OptionsEnableJavaScript", Start::Page, {"flip engine1032 10000"}},
    {"OptionsEnableJSLint", Start::Page, {"flip engine1037 1"}},
    {"OptionsEnableNsgmls", Start::Page, {"flip engine1030 1"}},
    {"OptionsEnablePHP", Start::Page, {"flip engine1031 1"}},
    {"OptionsLoggingEnable", Start::Page, {"flip engine1006 8"}},
    {"OptionsLoggingView", Start::Log, {TABS(R"(\[page\.html\] \[validator\.log\] current 1)")}},
    {"OptionsLoggingDelete", Start::Log, {R"(files (?!.*validator\.log).*)"}, nullptr, {tb::Yes}},
    // With the log open in a tab: the tab closes and the file goes too.
    {"OptionsLoggingDelete", Start::LogOpen, {TABS(R"(\[page\.html\] current 0)"), R"(files (?!.*validator\.log).*)",
     R"(box Vandrel: Log File Will Close \| .*)"}, nullptr, {tb::Yes, tb::Ok}},
    {"OptionsCSSInserterEdit", Start::Page, {TABS(R"(\[page\.html\] \[cssinsertercfg\.txt\] current 1)")}},
    {"OptionsTagInserterEdit", Start::Page, {TABS(R"(\[page\.html\] \[taginsertercfg\.txt\] current 1)")}},
    {"OptionsJavaScriptInserterEdit", Start::Page, {TABS(R"(\[page\.html\] \[javascriptinsertercfg\.txt\] current 1)")}},
    {"OptionsPHPInserterEdit", Start::Page, {TABS(R"(\[page\.html\] \[phpinsertercfg\.txt\] current 1)")}},
    {"OptionsUserInserterEdit", Start::Page, {TABS(R"(\[page\.html\] \[userinsertercfg\.txt\] current 1)")}},
    {"OptionsTagInserterReload", Start::InserterEdited, {"inserter TagInserterMenuSPX Edited .*"}},
    {"OptionsCSSInserterReload", Start::Page, {}, "the file did not change: the same toolbar is built again"},
    {"OptionsJavaScriptInserterReload", Start::Page, {}, "the file did not change: the same toolbar is built again"},
    {"OptionsPHPInserterReload", Start::Page, {}, "the file did not change: the same toolbar is built again"},
    {"OptionsUserInserterReload", Start::Page, {}, "the file did not change: the same toolbar is built again"},
    {"HelpContents", Start::Page, {"outside help 35002 getting_started.htm"}},
    {"HelpOnline", Start::Page, {"outside help 35001 https://.*"}},
    {"HelpWebCheck", Start::Page, {"outside help 35001 https://.*"}},
    {"HelpGettingStarted", Start::Page, {"outside help 35002 getting_started.htm"}},
    {"HelpStartupTips", Start::Page, {"window .*: Tip #.*"}},
    {"HelpCheckVersion", Start::Page, {R"(box Vandrel: Update Check Failed \| .*)"}},
    {"CopyProgramInfoToClipboard", Start::Page, {"clipboard PROGRAM NAME: Vandrel Lite.*", "box Vandrel: Information Copied.*"}},
    {"LinksZNTHome", Start::Page, {"outside help 35001 https://.*"}},
    {"LinksSupport", Start::Page, {"outside help 35001 https://.*"}},
    {"LinksSupportForum", Start::Page, {"outside help 35001 https://.*"}},
    {"LinksWhatsNew", Start::Page, {"outside help 35001 https://.*"}},
    {"LinksWorldWideWebConsortium", Start::Page, {"outside help 35001 https://www.w3.org/"}},
    {"LinksRecommendedResources", Start::Page, {"outside help 35001 https://.*"}},
    {"LinksSection508Accessibility", Start::Page, {"outside help 35001 https://www.section508.gov/.*"}},
    {"LinksWCAG10", Start::Page, {"outside help 35001 https://www.w3.org/TR/WAI-WEBCONTENT/"}},
    {"LinksWCAG20", Start::Page, {"outside help 35001 https://www.w3.org/TR/WCAG20/"}},
    {"LinksSpecsCSS3", Start::Page, {"outside help 35001 https://www.w3.org/Style/CSS/"}},
    {"LinksSpecsCSS1", Start::Page, {"outside help 35001 https://www.w3.org/TR/REC-CSS1"}},
    {"LinksSpecsCSS21", Start::Page, {"outside help 35001 https://www.w3.org/TR/CSS21/"}},
    {"LinksSpecsHTML401", Start::Page, {"outside help 35001 https://www.w3.org/TR/html401/"}},
    {"LinksSpecsHTML5", Start::Page, {"outside help 35001 https://www.w3.org/TR/html5/"}},
    {"LinksSpecsXHTML10", Start::Page, {"outside help 35001 https://www.w3.org/TR/xhtml1/"}},
    {"LinksSpecsXHTML11", Start::Page, {"outside help 35001 https://www.w3.org/TR/xhtml11/"}},
    {"HelpAboutZNT", Start::Page, {"dialog QMessageBox: Vandrel: About"}},
    // The results window's pop-up menus.
    {"ResultsPopupOptionsJumpToFirst", Start::Results, {"flip Flags2V45 2000000"}},
    {"ResultsPopupOptionsSelectText", Start::Results, {"flip Flags2V45 2000"}},
    {"ResultsPopupOptionsShowMessageWindow", Start::Results, {"flip Flags3 20"}},
    {"ResultsPopupOptionsSingleClickFocus", Start::Results, {"flip Flags2V45 200"}},
    {"ResultsPopupOptionsMsgWindowShowsAll", Start::Results, {"flip Flags5 2000"}},
    {"SpTBXItem9", Start::Results, {"dialog QDialog: Vandrel Editor Options"}},
    {"HideResultsWindow", Start::Results, {"flip Flags40 400"}},
    {"ResultsPopupHideResultsWindow", Start::Results, {"flip Flags40 400"}},
};

// Holders of submenus: their items are rows of their own.
const std::set<std::string> kHolders = {"FileNewFromTemplate", "FileRecentFiles", "FileOpenFromRecentFolder",
                                        "FileSaveAsToRecentFolder", "EditGotoBookmark", "EditToggleBookmark",
                                        "EditSelection"};

} // namespace

TEST_F(EveryCommandWindowTest, EveryCommandHasARow)
{
    std::set<std::string> rows;
    for (const auto *table : {&kFileRows, &kEditRows, &kSelectionRows, &kSearchRows, &kViewRows, &kTagsRows,
                              &kDateRows, &kToolsRows, &kValidateOptionsHelpRows})
        for (const Row &row : *table)
            rows.insert(splitItem(row.item).first);
    for (const vandrel::mainwindow::CommandRow &command : TZNTQEForm::commandRows())
        EXPECT_TRUE(rows.count(command.name) || kHolders.count(command.name)) << command.name << " has no row";
    // The items of the Tags menu and of the Selection submenu, made from
    // tables of their own.
    for (const char *menuName : {"TagsMenu", "EditorPopupSelection"})
        for (QAction *item : form->findChild<QMenu *>(QString::fromLatin1(menuName))->findChildren<QAction *>()) {
            (void)item;
        }
    const auto walk = [&](QMenu *menu, const auto &self) -> void {
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            if (item->menu()) {
                self(item->menu(), self);
                continue;
            }
            EXPECT_TRUE(rows.count(item->objectName().toStdString()))
                << item->objectName().toStdString() << " (" << item->text().toStdString() << ") has no row";
        }
    };
    for (const char *menuName : {"TagsMenu", "EditorPopupSelection"})
        walk(form->findChild<QMenu *>(QString::fromLatin1(menuName)), walk);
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(std::regex_match(capture().lines.front(), std::regex(atCaret("at-caret <strong><em></em></strong>"))))
        << capture().lines.front();
    // Unticked in the options dialog: b and i, at once.
    ASSERT_TRUE(prepare(Start::Page));
    bool unticked = false;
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
    EXPECT_TRUE(std::regex_match(capture().lines.front(), std::regex(atCaret("at-caret <b><i></i></b>"))))
        << capture().lines.front();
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
    form->menuBar()->setActiveAction(view->menuAction());
    settle(10);
    ASSERT_TRUE(view->isVisible());
    view->close();
    QAction *next = form->commands().action("ViewNextDocument");
    QAction *previous = form->commands().action("ViewPreviousDocument");
    EXPECT_FALSE(next->isEnabled());
    ASSERT_NE(openFixture("style.css"), nullptr);
    auto *strip = form->findChild<QTabBar *>(QStringLiteral("LMDTabControl1"));
    ASSERT_EQ(strip->currentIndex(), 1);
    ASSERT_TRUE(pressShortcut(next));
    EXPECT_EQ(strip->currentIndex(), 0);
    ASSERT_TRUE(pressShortcut(previous));
    EXPECT_EQ(strip->currentIndex(), 1);
    // With one document again the keys do nothing (and the editor gets them).
    form->commands().action("FileClose")->trigger();
    settle(5);
    form->ActiveEditView->setFocus();
    ASSERT_TRUE(pressShortcut(next));
    EXPECT_EQ(strip->count(), 1);
    EXPECT_FALSE(next->isEnabled());
}

TEST_F(EveryCommandWindowTest, ToolbarDropDownsOfferTheirItemsAndRunThem)
{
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
        const std::regex effect(d.effect);
        bool found = false;
        for (const std::string &line : after.lines)
            found = found || (std::regex_match(line, effect) && !before.has(line));
        EXPECT_TRUE(found) << d.effect;
    }
}

TEST_F(EveryCommandWindowTest, TheTabStripShowsTheEditorPopUpMenuForTheTabUnderThePointer)
{
    ASSERT_TRUE(prepare(Start::Two)); // page.html current, style.css beside it
    auto *strip = form->findChild<QTabBar *>(QStringLiteral("LMDTabControl1"));
    const QPoint onSecond = strip->tabRect(1).center();
    QString shownMenu;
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
    const auto walk = [&](QMenu *menu, const auto &self) -> void {
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            if (item->menu()) {
                self(item->menu(), self);
                continue;
            }
            EXPECT_FALSE(item->statusTip().isEmpty()) << item->objectName().toStdString();
        }
    };
    walk(form->findChild<QMenu *>(QStringLiteral("TagsMenu")), walk);
    const std::pair<const char *, const char *> hints[] = {
        {"TagsBold", "Render as bold text style."},
        {"TagsHeadingsH1", "Heading 1. Most important heading (largest heading font)."},
        {"TagsTextSTRONG", "Indicate stronger emphasis. Use \"em\" to indicate weaker emphasis."},
    };
    for (const auto &[name, hint] : hints)
        EXPECT_EQ(form->findChild<QAction *>(QString::fromLatin1(name))->statusTip().toStdString(), hint);
}
