// The toggles of the View, Options and Search menus (ViewToggles.h): a click
// changes the row's bits, stores the changed words in the registry store at
// once and applies again what depends on them. Also the handlers that keep
// the settings in step when the user closes a toolbar or the message window,
// or moves a splitter, and the pop-up menus of the status bar and of the
// menu bar and toolbars.
#include "mainwindow/TZNTQEForm.h"

#include "StoreSetting.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/ViewToggles.h"

#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "editing/SpellChecker.h"
#include "foundation/QVRegistryExW.h"
#include "platform/EditView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

using namespace vandrel::mainwindow;

bool vandrel::mainwindow::storeSetting(const void *field)
{
    if (!prgptr || !prgptr->globalConfig.registry)
        return false;
    QVRegistryExW &registry = *prgptr->globalConfig.registry;
    for (const vandrel::settings::Value &value : vandrel::settings::valueTable(*prgptr)) {
        if (value.field(*prgptr) != field || !value.saved)
            continue;
        registry.reset(false);
        registry.registry->setRootKey(HKEY_CURRENT_USER);
        bool ok = registry.openKey(value.key, true);
        if (ok)
            ok = registry.writeInteger(value.name.c_str(), static_cast<int>(*static_cast<const std::uint32_t *>(field))) != 0;
        registry.closeKey();
        return registry.close() != 0 && ok;
    }
    return false;
}

namespace {

// Keeps a flag in step with the message window: its close button clears it.
class DockCloseWatch final : public QObject {
public:
    DockCloseWatch(TZNTQEForm *form, std::function<void()> closed) : QObject(form), closed_(std::move(closed)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            closed_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> closed_;
};

// A right-click on the menu bar or on a toolbar that nothing else took
// opens the docks' pop-up menu instead of the window's list of toolbars.
class DockPopupWatch final : public QObject {
public:
    DockPopupWatch(QMainWindow *window, QMenu *popup) : QObject(window), window_(window), popup_(popup) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_ || event->type() != QEvent::ContextMenu)
            return QObject::eventFilter(watched, event);
        auto *request = static_cast<QContextMenuEvent *>(event);
        for (QWidget *under = window_->childAt(request->pos()); under && under != window_;
             under = under->parentWidget()) {
            if (qobject_cast<QToolBar *>(under) || qobject_cast<QMenuBar *>(under)) {
                popup_->popup(request->globalPos());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWindow *window_;
    QMenu *popup_;
};

std::uint32_t &word(FlagWord which)
{
    return TZNTQEForm::flagWord(which);
}

} // namespace

std::uint32_t &TZNTQEForm::flagWord(FlagWord which)
{
    interfaceclass &ui = *prgptr->iface;
    switch (which) {
    case FlagWord::Flags40: return ui.Flags40;
    case FlagWord::Flags2V45: return ui.Flags2V45;
    case FlagWord::Flags3: return ui.Flags3;
    case FlagWord::Flags4: return ui.Flags4;
    case FlagWord::Flags5: return ui.Flags5;
    case FlagWord::TextInserterFlags: return ui.TextInserterFlags;
    case FlagWord::Options: break;
    }
    return prgptr->config->Flags40;
}

void TZNTQEForm::ViewToggleClick(QObject *sender)
{
    const ToggleRow *row = sender ? toggleRowFor(sender->objectName().toStdString()) : nullptr;
    if (!row || shuttingDown() || (row->needsReady && !ready())) {
        syncCheckMarks();
        return;
    }
    applyToggle(*row, word);
    for (const WordBits &target : row->targets)
        if (target.bits)
            storeSetting(&word(target.word));
    switch (row->after) {
    case Reapply::Nothing: break;
    case Reapply::ViewSettings: ApplyViewSettings(row->argument); break;
    case Reapply::Interface: UpdateInterface(row->argument); break;
    case Reapply::FullScreen:
        ApplyViewSettings(0);
        if (ActiveEditView)
            ActiveEditView->setFocus();
        break;
    case Reapply::Results:
        ApplyViewSettings(0);
        RefreshDocumentResults(getCurrentFileInfo(), 0, 0);
        break;
    case Reapply::SyntaxHighlighting:
        fileinfoclass::updateAllDocuments(prgptr->vol->filearray, 0);
        break;
    }
    syncCheckMarks();
}

void TZNTQEForm::syncCheckMarks()
{
    if (!commands_ || !prgptr || !prgptr->iface || !prgptr->config)
        return;
    for (const ToggleRow &row : toggleRows()) {
        QAction *item = commands_->action(row.item);
        if (!item)
            continue;
        item->setCheckable(row.checkMark);
        item->setChecked(row.checkMark && toggleChecked(row, word));
    }
    // Horizontal split means something only while the view is split.
    if (QAction *item = commands_->action("ViewHorzSplit"))
        item->setEnabled(prgptr->iface->Flags40 & 0x8000);
}

void TZNTQEForm::MainViewSubmenuPopup()
{
    if (shuttingDown())
        return;
    // The document items follow their rules of the command table, as they
    // do on idle passes and when their keys are pressed.
    commands_->applyRules(gatherCommandState());
}

void TZNTQEForm::applyLiveSpelling()
{
    if (!editing_ || !prgptr || !prgptr->iface)
        return;
    editing_->speller().options.liveSpelling = (prgptr->iface->Flags3 & 0x80) != 0;
    editing_->scheduleLiveSpelling();
}

void TZNTQEForm::EditorResultsSplitterMoved()
{
    if (shuttingDown() || ResultsPanel->isHidden())
        return;
    int &position = prgptr->iface->HorzSplit1Position;
    position = resultsPanelHeight(ResultsPanel->height(), EditorAndResultsPanel->height());
    fitResultsPanel(position);
}

void TZNTQEForm::LMDEditsSplitterMoved()
{
    if (shuttingDown() || LMDTabPanel2->isHidden())
        return;
    const bool stacked = BothLMDEditsPanel->orientation() == Qt::Vertical;
    const int first = stacked ? LMDTabPanel1->height() : LMDTabPanel1->width();
    const int whole = stacked ? BothLMDEditsPanel->height() : BothLMDEditsPanel->width();
    if (const std::optional<double> ratio = editorSplitRatio(first, whole))
        prgptr->iface->editorSplitRatio = static_cast<float>(*ratio);
}

void TZNTQEForm::syncCheckMarksOnOpen(QWidget *root)
{
    // Check marks follow the settings whenever a menu opens.
    for (QMenu *menu : root->findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToShow, this, &TZNTQEForm::syncCheckMarks, Qt::UniqueConnection);
}

void TZNTQEForm::watchMessageWindowClose()
{
    MessagePanelSPX->installEventFilter(new DockCloseWatch(this, [this] {
        if (shuttingDown() || !isVisible())
            return;
        prgptr->iface->Flags3 &= ~0x20u;
        storeSetting(&prgptr->iface->Flags3);
        ApplyViewSettings(0);
        syncCheckMarks();
    }));
}

void TZNTQEForm::installToggleCommands()
{
    syncCheckMarksOnOpen(this);
    syncCheckMarks();
    if (QMenu *view = commands_->menu("MainViewSubmenu"))
        connect(view, &QMenu::aboutToShow, this, [this] { MainViewSubmenuPopup(); });

    // A toolbar closed from the toolbars' own menu keeps its setting.
    const std::pair<QToolBar *, std::pair<FlagWord, std::uint32_t>> toolbars[] = {
        {MainToolbarSPX, {FlagWord::Flags40, 0x4}},
        {FileToolbarSPX, {FlagWord::Flags3, 0x4000}},
        {EditorToolbarSPX, {FlagWord::Flags2V45, 0x8000000}},
    };
    for (const auto &[toolbar, bit] : toolbars) {
        // Copies for the lambda: clang does not let it capture a structured binding.
        const FlagWord which = bit.first;
        const std::uint32_t mask = bit.second;
        connect(toolbar->toggleViewAction(), &QAction::triggered, this, [this, which, mask](bool shown) {
            if (shuttingDown())
                return;
            std::uint32_t &flags = word(which);
            flags = shown ? (flags | mask) : (flags & ~mask);
            storeSetting(&flags);
            ApplyViewSettings(0);
            syncCheckMarks();
        });
    }
    connect(EditorAndResultsPanel, &QSplitter::splitterMoved, this, [this] { EditorResultsSplitterMoved(); });
    connect(BothLMDEditsPanel, &QSplitter::splitterMoved, this, [this] { LMDEditsSplitterMoved(); });

    // The menu bar and the toolbars share one pop-up menu: the View menu's
    // Editor, Menus, Windows and Toolbars submenus.
    auto *docks = new QMenu(this);
    docks->setObjectName(QStringLiteral("DockPopup"));
    for (const char *name : {"ViewEditorSubmenu", "ViewMenus", "ViewWindows", "ViewToolbars"})
        if (QMenu *submenu = commands_->menu(name))
            docks->addMenu(submenu);
    installEventFilter(new DockPopupWatch(this, docks));

    // The status bar's pop-up menu hides it.
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("StatusBarPopupMenu"));
    if (QAction *hide = commands_->action("HideStatusBar"))
        popup->addAction(hide);
    statusBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(statusBar(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(statusBar()->mapToGlobal(at)); });
}
