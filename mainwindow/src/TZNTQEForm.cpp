/*
 * Builds the main window and connects its parts: toolbars, menus, two editor views with tab
 * strips, the results panel and the status bar. The constructor sets these up in a fixed order,
 * because later steps use widgets and settings made by earlier ones. Afterwards the view is driven
 * by flag words: ApplyViewSettings turns the stored interface flags into visible parts, and
 * UpdateInterface refreshes the parts chosen by its bits. Commands from outside are queued, not
 * run on arrival. Many methods first ask shuttingDown, because events can still come in while the
 * program ends.
 */
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/ViewToggles.h"

#include "BusyCursor.h"
#include "ElidedLabel.h"
#include "InsertionCommands.h"
#include "ToolbarStyle.h"
#include "dialogs/WelcomeDialog.h"
#include "mainwindow/Caption.h"
#include "mainwindow/DeferredResultsList.h"
#include "mainwindow/DocumentTabStrip.h"
#include "platform/SciTextSource.h"

#include "core/MessageSink.h"
#include "core/QVTDInfo.h"
#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/ui/FormPlacement.h"
#include "mainwindow/EditorViewSettings.h"
#include "core/ui/TaskMessageBox.h"
#include "core/volatileclass.h"
#include "documents/DocumentSchemes.h"
#include "engine/EngineBinding.h"
#include "engine/EngineJobs.h"
#include "foundation/Exception.h"
#include "foundation/QVRegistryExW.h"
#include "mainwindow/BringToFront.h"
#include "mainwindow/OpenRequestLog.h"
#include "mainwindow/ResultsWindow.h"
#include "instance/RuntimeFolder.h"
#include "instance/SingleInstance.h"
#include "startup/StartupChecks.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

// Set early in the constructor and cleared in the destructor, or before the constructor throws. It
// can therefore point to a window that is still being built.
TZNTQEForm *ZNTQEForm = nullptr;

using namespace vandrel::mainwindow;

namespace {

constexpr char16_t kReopenKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Reopen";
constexpr char16_t kReopenFoldersKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\ReopenFolders";

QString qs(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The lowest byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Dereferences prgptr without a test, so code that may run during shutdown has to ask shuttingDown
// first.
interfaceclass &iface()
{
    return *prgptr->iface;
}

volatileclass &vol()
{
    return *prgptr->vol;
}

} // namespace

TZNTQEForm::TZNTQEForm(QWidget *owner)
    : QMainWindow(owner), statusLine_(*this, clock_), scheduler_(*this, timerFactory_),
      idleDriver_([this] { scheduler_.ApplicationEvents1Idle(); }, this)
{
    setObjectName(QStringLiteral("ZNTQEForm"));
    // Drops the remembered answer at each clipboard change, so that it cannot go stale.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { clipboardHasText_.reset(); });
    // Comes first because the steps below already use the toolbars, tab strips and panels made
    // here.
    buildLayout();
    ZNTQEForm = this;
    initValidation();
    BusyCursor busy;
    // Stays set until the views and menus are set up, so other code can tell that the window is
    // not complete.
    vol().flags |= RunFlag::MainWindowUnderConstruction;
    ShowSplash();
    ShowStartupStatus(u"Entering main form constructor...", 0);
    // A list that already exists is kept; a new one is made only when there is none.
    vol().flashLines = vol().flashLines ? vol().flashLines : new PointerArrayManagerT<FlashLineClass>(true);
    vandrel::setFormBoundsOnDesktop(this, iface().MainFormLeft, iface().MainFormTop, iface().MainFormWidth,
                           iface().MainFormHeight);
    // Not built yet: the spell checker, the edition trimming of the menus.
    ShowStartupStatus(u"Initializing editors and other controls...", 0);
    // Not built yet: the editor views' settings, the end-tag list's users.
    buildEditorViews();
    setUpEditorViews();
    ShowStartupStatus(u"Initializing syntax parsers...", 0);
    DocumentSchemes::initFileTypeTable(prgptr->globalConfig.programFolder.toQString());
    setUpTabStrips();
    FillAutoEndTagList(vol().autoEndTags);
    ShowStartupStatus(u"Initializing other properties...", 0);
    // This is 0x400000 plus 0x8000000: the toolbars' movable state is set, and the second bit
    // makes them movable even if the settings lock them.
    UpdateInterface(0x8400000);
    ShowStartupStatus(u"Updating menus...", 0);
    buildMenuBar();
    iface().recentFiles.loadFromRegistry(prgptr->globalConfig.registry, HKEY_CURRENT_USER, kReopenKey, 15, 0);
    iface().recentFolders.loadFromRegistry(prgptr->globalConfig.registry, HKEY_CURRENT_USER, kReopenFoldersKey, 15,
                                           0);
    // Closed only after both recent lists have been read through it.
    prgptr->globalConfig.registry->close();
    ResultsPanel->setMinimumHeight(150);
    // The normal bounds were set above, so the maximized window has a size to return to.
    if (iface().Flags40 & 0x4000)
        SetWindowStateCommand(this, 2);

    // Until this is set, ApplyViewSettings stops after its first checks, so a call during the
    // steps above does not touch the toolbars or panels.
    vol().viewUpdatesEnabled = 1;
    setUpEditorViewsLook();

    // Both tips are only queued here, so they do not interrupt the construction.
    if (iface().Flags40 & 0x800)
        vol().queueCommand(StrStoreW(u"-IFACETIPFLAGFULLSCREEN"), 2);
    vol().queueCommand(StrStoreW(u"-ShowStartupTips"), 2);
    vol().flags &= ~RunFlag::MainWindowUnderConstruction;
    installCommandActions();
    installInsertionCommands();
    installSaveCommands();
    installEditingCommands();
    installViewCommands();
    installPeripheralCommands();
    installOptionsDialog();
    installToggleCommands();
    installOptionMenus();
    installCommandIcons();
    installToolbarDropDowns();
    installTabStripPopups();
    releaseEditorKeys();
    // Every toolbar exists now: each goes back where it was last.
    LoadToolbarLayout(0);
    // From here on changeEvent and resizeEvent do their own work; before this, Qt can send them to
    // a window that is only partly built.
    constructed_ = true;

    // A loader that was set from outside has priority; without one, the missing library is
    // reported and the result is negative.
    if (!vol().engineModule) {
        const int loaded = loadEngine ? loadEngine(this) : reportEngineMissing();
        if (loaded < 0)
            return; // stays hidden; the first idle pass runs the queued "-Quit"
        // A loader can also return zero or more without having set the module. That case cannot go
        // on and ends in an exception.
        if (!vol().engineModule) {
            // No destructor runs for a constructor that throws: nothing may
            // keep pointing at this window (the documents' results list is
            // one of its members).
            finishValidation();
            vandrel::startup::setCommandActions(nullptr);
            ZNTQEForm = nullptr;
            throw Exception(u"Cannot continue - cannot load required library - please try reinstalling");
        }
    }
    // The engine learns the program's window: the low 32 bits of its id (all
    // of an X11 window id).
    if (pfnZNTSetInteger3)
        pfnZNTSetInteger3(ENGINE_GLOBAL_INT_APP_WINDOW, static_cast<int32_t>(winId()));
    // The window appears only now, with the engine loaded, so a failed start never shows it.
    show();
}

// Idle processing stops first, so no idle pass meets a partly destroyed window. The command
// actions are unregistered because the registered object is a member of this window.
TZNTQEForm::~TZNTQEForm()
{
    idleDriver_.uninstall();
    finishValidation();
    vandrel::startup::setCommandActions(nullptr);
    releaseTabStrips();
    // The global pointer is cleared only if it still means this window.
    if (ZNTQEForm == this)
        ZNTQEForm = nullptr;
}

// Creates the widgets and their nesting without applying settings. The toolbars must exist before
// the command set can fill them, and each one gets its object name, by which Qt recognises
// toolbars when it saves or restores a layout.
void TZNTQEForm::buildLayout()
{
    auto makeToolbar = [this](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setWindowTitle(QString::fromLatin1(name));
        useToolbarStyle(bar);
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    FileToolbarSPX = makeToolbar("FileToolbarSPX");
    MainToolbarSPX = makeToolbar("MainToolbarSPX");
    EditorToolbarSPX = makeToolbar("EditorToolbarSPX");
    commands_ = std::make_unique<CommandSet>(*this, commandRows());
    // The menu bar that shows them: buildMenuBar.
    commands_->buildMenus(this);
    QToolBar *const toolbars[] = {FileToolbarSPX, MainToolbarSPX, EditorToolbarSPX};
    commands_->buildToolbars(toolbars);

    EditorAndResultsPanel = new QSplitter(Qt::Vertical, this);
    EditorAndResultsPanel->setObjectName(QStringLiteral("EditorAndResultsPanel"));
    EditorAndResultsPanel->setChildrenCollapsible(false);
    BothLMDEditsPanel = new QSplitter(Qt::Horizontal, EditorAndResultsPanel);
    BothLMDEditsPanel->setObjectName(QStringLiteral("BothLMDEditsPanel"));
    // The results panel may take up to 85 % of the height, however little
    // that leaves the editors (their own minimum would stop it short).
    BothLMDEditsPanel->setMinimumHeight(1);
    // The strip is returned through a reference to the member pointer, while the return value is
    // the panel around it.
    auto makeStrip = [this](const char *panelName, const char *stripName, DocumentTabStrip *&strip) {
        auto *panel = new QWidget(BothLMDEditsPanel);
        panel->setObjectName(QString::fromLatin1(panelName));
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        strip = new DocumentTabStrip(panel);
        strip->setObjectName(QString::fromLatin1(stripName));
        layout->addWidget(strip);
        return panel;
    };
    LMDTabPanel1 = makeStrip("LMDTabPanel1", "LMDTabControl1", LMDTabControl1);
    LMDTabPanel2 = makeStrip("LMDTabPanel2", "LMDTabControl2", LMDTabControl2);
    // The editor views LMDEdit1 and LMDEdit2 under the strips:
    // buildEditorViews.
    LMDTabPanel2->hide();

    ResultsPanel = new QWidget(EditorAndResultsPanel);
    ResultsPanel->setObjectName(QStringLiteral("ResultsPanel"));
    auto *resultsLayout = new QVBoxLayout(ResultsPanel);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    MessagesPanel = new QLabel(ResultsPanel);
    MessagesPanel->setObjectName(QStringLiteral("MessagesPanel"));
    MessagesPanel->setTextFormat(Qt::PlainText);
    MessagesPanel->setAlignment(Qt::AlignCenter);
    MessagesPanel->setText(QString::fromUtf16(notValidatedText(1)));
    MessagesPanel->setAutoFillBackground(true);
    // Not built yet: the results list and the message viewer.
    resultsLayout->addWidget(MessagesPanel);
    // When the window grows, the extra height goes to the editors and the results panel keeps its
    // own.
    EditorAndResultsPanel->setStretchFactor(0, 1);
    EditorAndResultsPanel->setStretchFactor(1, 0);
    setCentralWidget(EditorAndResultsPanel);
    buildStatusBar();
}

// The menus themselves were made in buildLayout; here they are only put into the bar.
void TZNTQEForm::buildMenuBar()
{
    EditorMainMenuSPX = menuBar();
    EditorMainMenuSPX->setObjectName(QStringLiteral("EditorMainMenuSPX"));
    commands_->fillMenuBar(EditorMainMenuSPX);
}

void TZNTQEForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("TBXStatusBar"));
    bar->setSizeGripEnabled(true);
    auto label = [bar](const char *name, const char *text) {
        auto *item = new QLabel(QString::fromLatin1(text), bar);
        item->setObjectName(QString::fromLatin1(name));
        item->setTextFormat(Qt::PlainText);
        item->setContentsMargins(4, 0, 4, 0);
        bar->addWidget(item);
        return item;
    };
    DocLocationStatusBarLabel = label("DocLocationStatusBarLabel", "1: 1");
    EditorStatusBarInsOvrLabel = label("EditorStatusBarInsOvrLabel", "INS");
    DocModifiedStatusBarLabel = label("DocModifiedStatusBarLabel", "CHANGED");
    StatusTextStatusBarLabel = new ElidedLabel(bar);
    StatusTextStatusBarLabel->setObjectName(QStringLiteral("StatusTextStatusBarLabel"));
    // The stretch factor gives this label all the width the others leave, and it shortens its text
    // when even that is too little.
    bar->addWidget(StatusTextStatusBarLabel, 1);
}

// Fills the table of functions through which queued commands reach this window, then registers its
// address. The functions capture this window, so the table has to be unregistered before the
// window goes.
void TZNTQEForm::installCommandActions()
{
    actions_.mainWindow = this;
    actions_.bringToFront = [this] { BringFormToFront(this, 1); };
    actions_.quitNotice = [this] { SetStatusMessage(u"Quit signal received.", StatusInformation); };
    actions_.randomBelow = [](quint32 bound) {
        // A fresh generator is seeded from the system's random source on each call, and the result
        // lies from 0 up to bound - 1.
        QRandomGenerator generator(QRandomGenerator::system()->generate());
        return generator.bounded(bound);
    };
    actions_.openValidatorOptions = [](int page) {
        // A later start waits while the window is open (exit code 10).
        QString error;
        // The lock is held by this local object, so it is released as soon as OpenValidatorOptions
        // returns.
        const vandrel::startup::EngineWindowLock lock(vandrel::instance::runtimeFolder(&error));
        OpenValidatorOptions(nullptr, page);
    };
    // Commands whose window part does not exist yet stay uninstalled, and
    // the command processor leaves them out.
    actions_.openDocument = [this](const StrStoreW &name) {
        vandrel::mainwindow::recordOpenRequest(name.view());
        AddNewFileTabParmClass parms(name.text(), -1, 0x10);
        AddNewFileTab(parms);
    };
    // "http:" and "https:" names are fetched into a tab.
    actions_.openWebDocument = actions_.openDocument;
    installWebHooks();
    vandrel::startup::setCommandActions(&actions_);
}

// Tells the user which libraries were looked for and requests the end of the program. The result
// is always -1, which makes the constructor return without showing the window.
int TZNTQEForm::reportEngineMissing()
{
    const volatileclass &state = vol();
    StrStoreW text(u"Is \"");
    text.append(state.dllName1.text());
    text.append(u"\" or \"");
    text.append(state.dllName2.text());
    text.append(u"\" on your system?\n\nReinstalling this software may correct the problem.");
    QVTDInfo info(this);
    info.ownerOverride = true;
    vandrel::showTaskMessage(this, text.text(), u"Vandrel: Can't Load Required Library", 0x10010,
                             u"Can't load a required library.", &info);
    vol().requestQuit();
    return -1;
}

void TZNTQEForm::InitMainWindowExtras(vandrel::instance::SingleInstance &instance)
{
    // The receiver captures this window, so it must not be called after the window is destroyed.
    instance.server().setReceiver([this](const std::u16string &text) { ReceiveCommand(text); });
    RefreshCaptionAndView(0);
}

void TZNTQEForm::startIdleProcessing()
{
    idleDriver_.install();
}

// Only puts the text into the command queue, so a command that arrives at an awkward moment does
// not run in the middle of other work. Once the program is exiting, the text is dropped.
void TZNTQEForm::ReceiveCommand(const std::u16string &text)
{
    if (!prgptr || !prgptr->vol || prgptr->vol->exiting)
        return;
    StrStoreW line;
    line.setStringAndStringLength(text.data(), static_cast<int>(text.size()));
    prgptr->vol->queueCommand(line, 0);
}

// The tests run from left to right, so a global that is already gone counts as shutting down and
// is not dereferenced.
bool TZNTQEForm::shuttingDown() const
{
    return !prgptr || !prgptr->vol || prgptr->vol->exiting || terminating_;
}

// ---- view settings ----

int TZNTQEForm::ApplyViewSettings(int flags)
{
    // The results are 2 while shutting down, 1 for a minimized window, and 0 both when the
    // settings were applied and when updates are switched off.
    if (shuttingDown())
        return 2;
    if (!vol().viewUpdatesEnabled)
        return 0;
    applyEditorViewSettings();
    // With this bit only the editors' settings and the buttons are refreshed; toolbars, panels and
    // full screen stay as they are.
    if (flags & 0x4) {
        UpdateViewButtons();
        return 0;
    }
    if (isMinimized())
        return 1;
    // Painting stops until the end, so the many changes appear as one. viewUpdatesEnabled goes to
    // 0 as well, which makes a nested call return early. Both are set again at the end, so a
    // return added in between would leave the window frozen.
    setUpdatesEnabled(false);
    // Not built yet: the current document's scheme (unless 0x10).
    vol().viewUpdatesEnabled = 0;
    // Records the window's bounds before any change to full screen, when they are still the normal
    // ones.
    if (!(flags & 0x1))
        UpdateInterface(0x800);
    const interfaceclass &ui = iface();
    MainToolbarSPX->setVisible(ui.Flags40 & 0x4);
    FileToolbarSPX->setVisible(ui.Flags3 & 0x4000);
    EditorToolbarSPX->setVisible(ui.Flags2V45 & 0x8000000);
    if (MessagePanelSPX)
        MessagePanelSPX->setVisible(ui.Flags3 & 0x20);

    if (ui.Flags40 & 0x800) {
        // The state is saved only on the way into full screen. A second call while it is active
        // would otherwise overwrite the state to return to. The numbers are those
        // SetWindowStateCommand takes.
        if (vol().fullScreenActive != 1)
            vol().windowStateBeforeFullScreen = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
        statusBar()->hide();
        if (vol().fullScreenActive != 1) {
            vol().fullScreenActive = 1;
            setWindowState(windowState() | Qt::WindowFullScreen);
        }
        // In full screen the results panel needs bit 0x1 besides its normal bit 0x400.
        ShowResultsPanel((ui.Flags40 & 0x1) && (ui.Flags40 & 0x400) ? 1 : 0, 0);
    } else {
        if (vol().fullScreenActive == 1) {
            // Full screen is taken off first; then the saved state, such as maximized, is put
            // back.
            setWindowState(windowState() & ~Qt::WindowFullScreen);
            SetWindowStateCommand(this, vol().windowStateBeforeFullScreen);
        }
        statusBar()->setVisible(ui.Flags40 & 0x8);
        ShowResultsPanel(ui.Flags40 & 0x400 ? 1 : 0, 0);
        vol().fullScreenActive = 0;
    }

    if (ui.Flags40 & 0x8000) {
        BothLMDEditsPanel->setOrientation(ui.Flags40 & 0x400000 ? Qt::Vertical : Qt::Horizontal);
        // isHidden tells whether the panel itself was hidden. isVisible would also be false while
        // the main window is not shown yet, and the sizes would be set again needlessly.
        if (LMDTabPanel2->isHidden()) {
            LMDTabPanel2->show();
            const int whole = BothLMDEditsPanel->orientation() == Qt::Vertical ? BothLMDEditsPanel->height()
                                                                               : BothLMDEditsPanel->width();
            // The ratio is applied only when the second view appears, so later calls keep a split
            // the user has moved. A width of 1000 and a ratio of 0.4 give 400 and 600.
            const int first = int(whole * iface().editorSplitRatio);
            BothLMDEditsPanel->setSizes({first, whole - first});
        }
    } else if (!LMDTabPanel2->isHidden()) {
        LMDTabPanel2->hide();
    }
    if (flags & 0x2)
        UpdateInterface(1);
    setUpdatesEnabled(true);
    vol().viewUpdatesEnabled = 1;
    return 0;
}

int TZNTQEForm::UpdateInterface(int flags)
{
    if (shuttingDown())
        return 2;
    // Bit 0x1 stands for a full refresh, but this mask leaves out 0x2000, 0x4000000 and 0x8000000.
    // The template menu, the repaint of the editors and the forced movable toolbars must be asked
    // for by name.
    if (flags & 0x1)
        flags |= 0x3FF9FCE;
    // Not built yet: the Validate drop-down (0x20), the documents' parse
    // lengths (0x4).
    if (flags & 0x2000)
        BuildTemplateMenu();
    // A margin of zero or less becomes column 1.
    if (flags & 0x2)
        for (EditView *view : {LMDEdit1, LMDEdit2})
            view->setEdgeColumn(std::max(1, prgptr->config->RightMargin));
    if (flags & 0x8) {
        for (EditView *view : {LMDEdit1, LMDEdit2})
            vandrel::mainwindow::ApplyEditorColors(view, 0x1);
        // A results window not built yet takes its look when it is built.
        if (ResultsPageControl)
            vandrel::mainwindow::ApplyEditorColors(ResultsPageControl->LMDResultsMessageEdit, 0x4);
    }
    if (flags & 0x80) {
        UpdateMessageLineHighlighting();
        UpdateViewButtons();
    }
    if (flags & 0x800)
        RememberWindowBounds();
    // During construction the insertion commands do not exist until installInsertionCommands has
    // run, so the bit has no effect before that.
    if ((flags & 0x40000) && insertion_)
        insertion_->applyStrongEmKeys();
    if (flags & 0x80000) {
        if (QMenu *menu = commands_->menu("DragAndDropMenu"))
            menu->menuAction()->setVisible(iface().Flags4 & 0x1);
        if (auto *menu = findChild<QMenu *>(QStringLiteral("TagsMenu")))
            menu->menuAction()->setVisible(iface().Flags4 & 0x8000000);
    }
    // 0x4000000: both editor views are painted again (their look changed).
    if (flags & 0x4000000)
        for (EditView *view : {LMDEdit1, LMDEdit2})
            view->viewport()->update();
    if (flags & 0x100000)
        for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2})
            ApplyTabControlStyle(strip, 0x2);
    if (flags & 0x1000000)
        applyLiveSpelling();
    if ((flags & 0x200000) && ResultsPageControl) {
        ResultsPageControl->setFont(vandrel::mainwindow::resultsWindowFont());
        vandrel::mainwindow::ApplyEditorColors(ResultsPageControl->LMDResultsMessageEdit, 0x4);
    }
    if (flags & 0x400000) {
        // Toolbars are movable unless the lock bit 0x4 is set, and 0x8000000 overrides the lock.
        // That bit does nothing without 0x400000.
        const bool movable = !(iface().Flags4 & 0x4) || (flags & 0x8000000);
        for (QToolBar *bar : {FileToolbarSPX, MainToolbarSPX, EditorToolbarSPX})
            bar->setMovable(movable);
    }
    return 0;
}

// Bit 0x2 skips both steps. The result is 1 either way, so it tells nothing about what was done.
int TZNTQEForm::RefreshCaptionAndView(int flags)
{
    if (!(flags & 0x2)) {
        UpdateCaption(nullptr, nullptr);
        ApplyViewSettings(0);
    }
    return 1;
}

// Records bounds only from a visible window in its normal state. While it is minimized, maximized
// or full screen the last normal bounds stay, so they are what can be restored later.
void TZNTQEForm::RememberWindowBounds()
{
    if (!prgptr || !prgptr->vol || terminating_ || !vol().ready || !isVisible() || vol().fullScreenActive == 1)
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect bounds = geometry();
    vol().mainBounds[0] = bounds.x();
    vol().mainBounds[1] = bounds.y();
    vol().mainBounds[2] = bounds.width();
    vol().mainBounds[3] = bounds.height();
    vol().boundsValid = 1;
}

// A show value of 1 shows the panel, 0 hides it and -1 keeps its present state. Bit 0x1 of flags
// applies that state again even when nothing changes, which resizeEvent uses to fit the panel to
// the new height.
int TZNTQEForm::ShowResultsPanel(int show, int flags)
{
    if (shuttingDown())
        return 0;
    const bool visible = !ResultsPanel->isHidden();
    if (show == -1)
        show = visible ? 1 : 0;
    if ((visible || (flags & 0x1)) && show == 0) {
        iface().HorzSplit1Position = ResultsPanel->height();
        ResultsPanel->hide();
    } else if (show == 1 && (!visible || (flags & 0x1))) {
        results();
        ResultsPanel->show();
        // This is a reference to the stored setting, so the height after resultsPanelHeight has
        // limited it is also what is remembered.
        int &height = iface().HorzSplit1Position;
        height = resultsPanelHeight(height, EditorAndResultsPanel->height());
        fitResultsPanel(height);
    }
    // Message lines may be coloured only while the results window shows.
    UpdateMessageLineHighlighting();
    return 0;
}

void TZNTQEForm::fitResultsPanel(int height)
{
    // The splitter's handle takes its share of the area: the editors get
    // what is left beside the panel and the handle.
    const int editors = EditorAndResultsPanel->height() - EditorAndResultsPanel->handleWidth() - height;
    // With an area of 600, a handle of 5 and a panel of 150, the editors get 445. In an area that
    // is too small they get 0 instead of a negative size.
    EditorAndResultsPanel->setSizes({qMax(0, editors), height});
}

// State 2 maximizes, 1 minimizes and 0 restores; any other number changes nothing and still
// returns 0. A null form gives -1.
int TZNTQEForm::SetWindowStateCommand(QWidget *form, int state)
{
    if (shuttingDown())
        return 0;
    if (!form)
        return -1;
    switch (state) {
    // The minimized bit is cleared as well, since a window with both bits would stay minimized.
    case 2: form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized); break;
    // The maximized bit is left alone, so the window can come back maximized.
    case 1: form->setWindowState(form->windowState() | Qt::WindowMinimized); break;
    case 0:
        if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    default: break;
    }
    return 0;
}

// The steps and their order come from bringToFrontSteps, and this method only carries them out. A
// window is restored only if it is minimized, so a maximized one keeps its size.
void TZNTQEForm::BringFormToFront(QWidget *form, int flags)
{
    if (!form || shuttingDown())
        return;
    for (const FrontStep step : bringToFrontSteps(flags)) {
        switch (step) {
        case FrontStep::RestoreApplication:
            if (isMinimized())
                SetWindowStateCommand(this, 0);
            break;
        case FrontStep::Unminimise:
            if (form->isMinimized())
                SetWindowStateCommand(form, 0);
            break;
        case FrontStep::Show: form->show(); break;
        case FrontStep::Foreground:
            form->raise();
            form->activateWindow();
            break;
        case FrontStep::Focus:
        case FrontStep::Activate: form->activateWindow(); break;
        }
    }
}

// ---- status line, caption, message box ----

int TZNTQEForm::SetStatusMessage(std::u16string_view text, int flags)
{
    return statusLine_.SetStatusMessage(text, flags);
}

// The text always goes to the splash screen, but to the status line only once the program is
// ready. A null text does nothing and returns 0.
int TZNTQEForm::ShowStartupStatus(const char16_t *text, int flags)
{
    if (!text)
        return 0;
    ShowSplashStatus(text, !(flags & StartupStatusFollowed));
    if (prgptr && prgptr->vol && prgptr->vol->ready)
        SetStatusMessage(text, StatusSuccess | ((flags & 0x1) ? StatusCaption : 0));
    return 1;
}

int TZNTQEForm::ShowMessageBox(std::u16string_view text, std::u16string_view caption, QVTDInfo *info,
                               std::u16string_view instruction, int flags)
{
    const MessageBoxPlan plan = planMessageBox(text, caption, instruction, flags);
    // The status line is written before the box opens, since the box may wait for the user. A plan
    // can also ask for the status line alone, and then the result is 0.
    if (plan.echo)
        SetStatusMessage(plan.echoText, plan.echoFlags);
    if (!plan.show)
        return 0;
    // A view need not end with a zero character, but the message function takes plain pointers, so
    // both texts are copied first.
    const std::u16string content(text);
    const std::u16string head(instruction);
    const int result =
        vandrel::showTaskMessage(this, content.c_str(), plan.caption.c_str(), plan.style, head.c_str(), info);
    // The pressed button is returned only if the plan says so; otherwise the caller gets 0
    // whatever the user chose.
    return plan.buttonIsResult ? result : 0;
}

void TZNTQEForm::ShowStandardNotice(int flags)
{
    // Each known bit brings its own box, in this order: 0x3 shows the notice for 0x1 first, then
    // the one for 0x2. Bits without a notice are skipped.
    for (int flag : {0x1, 0x2, 0x8, 0x20, 0x40})
        if (flags & flag)
            if (const StandardNotice *notice = standardNotice(flag))
                ShowMessageBox(notice->text, notice->caption, nullptr, notice->instruction, MessageBoxInformation);
}


QString TZNTQEForm::statusText() const
{
    return StatusTextStatusBarLabel->fullText();
}

void TZNTQEForm::setStatusItemText(const std::u16string &text)
{
    StatusTextStatusBarLabel->setFullText(qs(text));
}

void TZNTQEForm::setStatusItemStyle(const StatusStyle &style)
{
    QPalette palette = StatusTextStatusBarLabel->palette();
    // Without a colour the application's own text colour is used, which undoes the colour of an
    // earlier message.
    palette.setColor(QPalette::WindowText, style.colour ? fromBgr(*style.colour)
                                                        : QApplication::palette().color(QPalette::WindowText));
    StatusTextStatusBarLabel->setPalette(palette);
    QFont font = StatusTextStatusBarLabel->font();
    font.setBold(style.bold);
    StatusTextStatusBarLabel->setFont(font);
}

void TZNTQEForm::setWindowCaption(const std::u16string &text)
{
    setWindowTitle(qs(text));
}

void TZNTQEForm::repaintStatusBar()
{
    statusBar()->update();
}

bool TZNTQEForm::statusBarVisible() const
{
    return statusBar()->isVisible();
}

void TZNTQEForm::beep()
{
    QApplication::beep();
}

std::u16string TZNTQEForm::rememberedNotice() const
{
    return std::u16string(iface().lastNotice.view());
}

void TZNTQEForm::setRememberedNotice(const std::u16string &text)
{
    iface().lastNotice.setStringAndStringLength(text.data(), static_cast<int>(text.size()));
}

void TZNTQEForm::showNewNotice(const std::u16string &content)
{
    StrStoreW text;
    text.setStringAndStringLength(content.data(), static_cast<int>(content.size()));
    ShowMessageText(this, text, u"Vandrel: New Update Notification", 0x10040,
                    u"A new update notification is available:", nullptr);
}

// ---- events ----

bool TZNTQEForm::event(QEvent *event)
{
    // Menu and toolbar hints go through the status line's rules instead of
    // the status bar's own message, which would cover the items.
    if (event->type() == QEvent::StatusTip) {
        // With flags of 0 a hint is a plain message, so it is refused while a coloured one is
        // held. The empty tip sent when the pointer leaves an item changes nothing, so the last
        // hint stays.
        if (!shuttingDown())
            SetStatusMessage(static_cast<QStatusTipEvent *>(event)->tip().toStdU16String(), 0);
        return true;
    }
    return QMainWindow::event(event);
}

void TZNTQEForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Qt reports activation changes in both directions; only becoming active counts here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && constructed_)
        scheduler_.FormActivate();
}

// Passing -1 keeps the panel shown or hidden as it is, and 1 makes its height be worked out again
// for the new size.
void TZNTQEForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (constructed_)
        ShowResultsPanel(-1, 1);
}

void TZNTQEForm::closeEvent(QCloseEvent *event)
{
    // A second close event after an accepted one goes through without asking the user again.
    if (terminating_) {
        event->accept();
        return;
    }
    if (!QueryCloseMainWindow()) {
        event->ignore();
        return;
    }
    event->accept();
    // From here shuttingDown is true, so late events no longer update the view. A refused close
    // returns above and leaves the window fully working.
    terminating_ = true;
    idleDriver_.uninstall();
    // Other top-level windows may still be open, and a window that was never
    // shown does not end the loop by closing: the loop is ended here.
    QCoreApplication::quit();
}
