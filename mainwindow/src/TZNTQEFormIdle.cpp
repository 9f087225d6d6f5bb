// The main window's idle work, timers and exit sequence.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/DropWindows.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/TabRules.h"

#include "web/UpdateCheck.h"
#include "mainwindow/DocumentTabStrip.h"

#include "BusyCursor.h"
#include "TipsWindow.h"
#include "dialogs/WelcomeDialog.h"

#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentSchemes.h"
#include "documents/fileinfoclass.h"
#include "engine/EngineBinding.h"
#include "engine/SpellCallbacks.h"
#include "foundation/QVRegistryExW.h"
#include "foundation/StringArrayStoreW.h"
#include "mainwindow/tabinfoclass.h"
#include "platform/EditDocument.h"

#include <QApplication>
#include <algorithm>
#include <charconv>
#include <future>
#include <memory>
#include <vector>
#include <QMenuBar>
#include <QSplitter>

using namespace vandrel::mainwindow;

namespace {

constexpr char16_t kReopenKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\Reopen";
constexpr char16_t kReopenFoldersKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\ReopenFolders";
constexpr char16_t kLastOpenFilesKey[] = u"Software\\Orvane\\Vandrel Lite v6\\Editor\\LastOpenFiles";

std::u16string decimal(uint32_t value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::u16string(digits, end);
}

void saveRecentListsToRegistry()
{
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    registry->reset(false);
    prgptr->iface->recentFiles.saveToRegistry(registry, HKEY_CURRENT_USER, kReopenKey, 15, 3);
    prgptr->iface->recentFolders.saveToRegistry(registry, HKEY_CURRENT_USER, kReopenFoldersKey, 15, 3);
    registry->close();
}

} // namespace

namespace {
constexpr char16_t kFinishingUp[] = u"Finishing up...";
} // namespace

// The splash's last text goes up before the waiting events of the window
// system run: the main window's first image (6 MB at 1600 x 1000) goes to the
// X server with them, and a splash painted after it would first wait for the
// server to take all of it. The status line gets the text once the program
// is ready (FinishStartup).
void TZNTQEForm::ShowLastStartupStatuses()
{
    ShowStartupStatus(u"Running...", StartupStatusFollowed);
    ShowStartupStatus(kFinishingUp, 0);
}

bool TZNTQEForm::guardPasses() const
{
    return !shuttingDown();
}

bool TZNTQEForm::ready() const
{
    return prgptr->vol->ready;
}

bool TZNTQEForm::quitRequested() const
{
    return prgptr->vol->flags & RunFlag::QuitRequested;
}

bool TZNTQEForm::engineLoadFailed() const
{
    return prgptr->vol->flags & RunFlag::EngineNotLoaded;
}

bool TZNTQEForm::modalDialogOpen() const
{
    return QApplication::activeModalWidget() != nullptr;
}

void TZNTQEForm::closeMainWindow()
{
    close();
}

void TZNTQEForm::FinishStartup()
{
    prgptr->vol->ready = 1;
    // Before anything here can ask for a check.
    editing().startLiveSpellingDictionaries();
    ToggleDragDropWindow();
    ShowStartupStatus(kFinishingUp, 0);
    AddDynamicHelpItem();
    if (prgptr->config->Flags40 & 0x400000)
        reopenLastDocuments();
    // The blank document takes keys at once; its syntax scheme is loaded in
    // the background and colours it when done.
    UpdateTabControls(OpenFlag::SchemeWhenIdle);
    startPendingSchemeLoads();
    ApplyDynamicHelpOption();
    LoadSearchHistory();
    // Not built yet: the Tags hints; the status-bar items of the current
    // document.
    if (LMDEdit1 && LMDEdit1->isVisible())
        LMDEdit1->setFocus();
    UpdateCaption(nullptr, nullptr);
    scheduler_.startFiveMinuteTimer();
    // Freed now, the splash would first wait for the X server to take the
    // main window's first image, and the keys typed meanwhile with it.
    hiddenSplash_ = HideSplash();
}

// The documents open at the end of the last run, each in its stored code
// page, in the first tab strip.
void TZNTQEForm::reopenLastDocuments()
{
    StringArrayStoreW list;
    QVRegistryExW *registry = prgptr->globalConfig.registry;
    list.loadFromRegistry(registry, HKEY_CURRENT_USER, kLastOpenFilesKey, -2, 0);
    registry->close();
    const uint32_t count = list.count;
    if (count == 0)
        return;
    std::u16string text = u"Reopening " + decimal(count) + u" last opened document";
    if (count != 1)
        text += u's';
    text += u"...";
    SetStatusMessage(text, StatusSuccess);
    for (uint32_t i = 0; i < count; ++i) {
        const StringArrayStoreObject *item = list.at(i);
        if (!item)
            continue;
        AddNewFileTabParmClass parms(item->text.text(), list.getItemValue(i, 0), 0x10748);
        if (AddNewFileTab(parms) == 5)
            break; // "Cancel Opening All"
    }
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2})
        if (strip && strip->count() > 0)
            selectTabWithIndex(strip, 0, nullptr, 4);
    SetStatusMessage(u"Done reopening documents.", 0);
    UpdateInterface(0x4008);
}

void TZNTQEForm::startPendingSchemeLoads()
{
    PointerArrayManagerT<fileinfoclass> *documents = prgptr->vol->filearray;
    for (uint32_t i = 0; documents && i < documents->extent(); ++i) {
        fileinfoclass *document = documents->at(i);
        if (!document || !document->document || document->pendingSyntaxScheme().isEmpty())
            continue;
        // The texts of the collections are shared with the copy, not copied.
        auto collections = std::make_shared<const vandrel::schemes::SchemeCollections>(
            DocumentSchemes::of(*document->document).parser().collections());
        const QString syntax = document->pendingSyntaxScheme();
        const unsigned serial = ++schemeLoadSerial_;
        // The window hears of the end of the load while the load returns
        // its parser: it waits the moment that takes.
        auto load = [this, collections, syntax, serial] {
            auto parser =
                vandrel::schemes::ParserDocument::loadElsewhere(*collections, syntax, QStringLiteral("default"));
            QMetaObject::invokeMethod(this, [this, serial] { finishSchemeLoad(serial); }, Qt::QueuedConnection);
            return parser;
        };
        schemeLoads_.push_back({serial, document, syntax, std::async(std::launch::async, std::move(load))});
    }
}

void TZNTQEForm::finishSchemeLoad(unsigned serial)
{
    auto found = std::find_if(schemeLoads_.begin(), schemeLoads_.end(),
                              [serial](const SchemeLoad &load) { return load.serial == serial; });
    if (found == schemeLoads_.end())
        return;
    SchemeLoad load = std::move(*found);
    schemeLoads_.erase(found);
    std::unique_ptr<vandrel::schemes::TLMDEditParser> parser = load.parser.get();
    PointerArrayManagerT<fileinfoclass> *documents = prgptr && prgptr->vol ? prgptr->vol->filearray : nullptr;
    if (shuttingDown() || !documents || documents->indexOf(load.document) < 0)
        return; // closed meanwhile
    // A document given another scheme meanwhile has none pending.
    if (load.document->pendingSyntaxScheme() == load.syntax)
        load.document->loadPendingScheme(parser.get());
}

void TZNTQEForm::LoadEngineConfigOnIdle()
{
    hiddenSplash_.reset();
    if (prgptr->vol->configHandle < 0) {
        SetStatusMessage(u"Loading configuration...", 0);
        if (loadEngineConfig)
            loadEngineConfig();
    }
    UpdateInterface(0x20);
    if (prgptr->vol->flags & RunFlag::StartMinimised)
        showMinimized();
}

void TZNTQEForm::PrepareSystemImagesAndWelcome()
{
    // The window is up and has taken its first keys: the first view makes
    // the table that keeps a line of megabytes quick to lay out.
    LMDEdit1->makeMeasuredPiecesRoom();
    if (prgptr->vol->flags & RunFlag::FirstRunAfterInstall)
        prgptr->iface->Flags5 |= 0x40000;
    if ((prgptr->iface->Flags5 & 0x40000) || (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
        scheduler_.startWelcomeTimer();
}

void TZNTQEForm::ShowOsNoticeAndCheckUpdates()
{
    // No operating-system notice applies on Linux.
    StartQuickUpdateCheck();
}

std::size_t TZNTQEForm::commandQueueSize() const
{
    return prgptr->vol->commandQueue.count;
}

void TZNTQEForm::ProcessQueuedCommands()
{
    ::ProcessQueuedCommands();
}

void TZNTQEForm::queueCommand(std::u16string_view line, int mode)
{
    StrStoreW text;
    text.setStringAndStringLength(line.data(), static_cast<int>(line.size()));
    prgptr->vol->queueCommand(text, mode);
}

bool TZNTQEForm::hasViewToJudge() const
{
    return ActiveEditView != nullptr;
}

void TZNTQEForm::enableCommands()
{
    commands_->applyRules(gatherCommandState());
    UpdateInterface(0x800);
}

void TZNTQEForm::checkLongLines() {}                 // not built yet: documents
void TZNTQEForm::disposeLeftovers()
{
    // Not built yet: closed documents' editor documents, finished transfers.
    prgptr->vol->freeClosedProgressForms();
}

void TZNTQEForm::saveRecentLists()
{
    saveRecentListsToRegistry();
}


void TZNTQEForm::closeRegistryKey()
{
    prgptr->globalConfig.registry->close();
}

bool TZNTQEForm::updateDue() const
{
    return prgptr->vol->flags & RunFlag::UpdateCheckDue;
}

bool TZNTQEForm::askToCheckForNewVersion() const
{
    return prgptr->config->Flags40 & 0x8000000;
}

bool TZNTQEForm::quietStart() const
{
    return prgptr->vol->flags & RunFlag::QuietStart;
}

bool TZNTQEForm::CanRunHourlyUpdateCheck() const
{
    return true; // the open-from-the-web dialog is not built yet
}

bool TZNTQEForm::userIsInAnEditor() const
{
    // While the start-up tips are up the user is reading them, not editing,
    // and a dialog over them would hide them.
    if (QVTipForm && QVTipForm->isVisible())
        return false;
    if (modalDialogOpen())
        return false;
    return ActiveEditView && isActiveWindow() && ActiveEditView->hasFocus();
}

// ---- shut-down ----

bool TZNTQEForm::QueryCloseMainWindow()
{
    PauseDynamicHelp(true);
    const bool closing = ExitSequence();
    if (!closing)
        PauseDynamicHelp(false);
    return closing;
}

// Asks about each changed document of both tab strips (Save, Don't Save,
// Cancel) and closes none; false when the user cancels or a save fails.
bool TZNTQEForm::offerChangedDocumentsForSaving()
{
    std::vector<const fileinfoclass *> asked; // a document may have a tab in both strips
    for (DocumentTabStrip *strip : {LMDTabControl1, LMDTabControl2}) {
        if (!strip)
            continue;
        for (int i = 0; i < strip->count(); ++i) {
            fileinfoclass *document = getFileInfoOfTab(strip, i);
            if (!document || !document->document || !document->document->isModified() ||
                std::find(asked.begin(), asked.end(), document) != asked.end())
                continue;
            asked.push_back(document);
            if (CloseFileTab(strip, document, 0x1 | 0x10000) != 0)
                return false;
        }
    }
    return true;
}

bool TZNTQEForm::ExitSequence()
{
    volatileclass &vol = *prgptr->vol;
    interfaceclass &ui = *prgptr->iface;
    // Not built yet: the tips window.
    if (!vol.engineModule)
        return true; // nothing of this run is saved
    // Not built yet: the update-check transfers.
    const bool quit = vol.flags & RunFlag::QuitRequested;
    if (quit)
        SetStatusMessage(u"Quit signal received--exiting--unsaved changes will be lost.", StatusError);
    // Without a quit signal every changed document is offered for saving
    // first; Cancel keeps the window open and writes nothing.
    if (!quit && !offerChangedDocumentsForSaving())
        return false;
    if (!quit)
        SaveOpenDocumentList(0);
    // Not built yet: closing the documents for good (they are freed at the
    // end).
    BusyCursor busy;
    DeleteDynamicHelpTimer();
    SaveSearchHistory();
    // Not built yet: the search-dialog values.
    SaveToolbarLayout(0);
    vol.exiting = 1;
    vol.freeClosedProgressForms();
    // Not built yet: the printer settings.
    SetStatusMessage(u"Exiting...", StatusSuccess);
    setWindowTitle(QStringLiteral("Vandrel - Exiting..."));
    setEnabled(false);
    menuBar()->setEnabled(false);
    // Not built yet: the editor views' line colouring, the options dialog.
    delete vol.flashLines;
    vol.flashLines = nullptr;
    fileinfoclass::deleteSavedVersions(vol.filearray);
    if (!ResultsPanel->isHidden())
        ui.HorzSplit1Position = ResultsPanel->height();
    if (ui.Flags3 & 0x40)
        DeleteOpenFromWebCredentials(nullptr, 2, 0);
    // Not built yet: the editor font taken from the active editor view.
    RememberWindowBounds();
    const bool fullOrMaximised = (ui.Flags40 & 0x800) || isMaximized();
    if (fullOrMaximised) {
        if (vol.boundsValid == 1) {
            ui.MainFormLeft = vol.mainBounds[0];
            ui.MainFormTop = vol.mainBounds[1];
            ui.MainFormWidth = vol.mainBounds[2];
            ui.MainFormHeight = vol.mainBounds[3];
        }
    } else {
        ui.MainFormLeft = x();
        ui.MainFormTop = y();
        ui.MainFormWidth = width();
        ui.MainFormHeight = height();
    }
    if (isMaximized())
        ui.Flags40 |= 0x4000;
    else
        ui.Flags40 &= ~0x4000u;
    // The drop window's place, while it is shown (hiding it keeps its place too).
    if (DragDropForm && (ui.Flags40 & 0x1000)) {
        ui.DragDropWindowTop = DragDropForm->y();
        ui.DragDropWindowLeft = DragDropForm->x();
    }
    saveRecentListsToRegistry();
    if (vol.inserters)
        vol.inserters->deleteAll();
    SaveConfiguration();
    if (vol.configHandle >= 0 && pfnZNTWriteToRegistry)
        pfnZNTWriteToRegistry(static_cast<QWidget *>(this), vol.configHandle, 0);
    SpellCheckCallback(nullptr, 16); // the spelling service frees its parsers
    vol.deleteAllDocuments();
    return true;
}
