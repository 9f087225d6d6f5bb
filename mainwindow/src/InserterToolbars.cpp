/*
 * Loads the inserter files, turns their items into toolbars with drop-down menus, and carries out
 * the clicks on them. The bits in TextInserterFlags say which inserters are wanted; Update2 brings
 * one toolbar into line with its bit, reading the file only when there is no toolbar yet. Files
 * may be read ahead on other threads: preloadInserterFiles starts the reads and Update2 takes the
 * results. A clicked item is traced back to its inserter through the toolbar's type bit, and its
 * text goes to the editor through InsertionCommands. Menus hold plain pointers to the items, so
 * toolbar and items must be replaced together.
 */
#include "InserterToolbars.h"
#include "ToolbarStyle.h"

#include "BusyCursor.h"
#include "InsertionCommands.h"
#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/fileinfoclass.h"
#include "editing/InserterConfig.h"
#include "editing/InserterMenuModel.h"
#include "mainwindow/Caption.h"
#include "mainwindow/InserterPreload.h"
#include "mainwindow/TZNTQEForm.h"
#include "platform/EditView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <future>
#include <optional>
#include <string>
#include <vector>

namespace vandrel::mainwindow {

namespace {

// Five bits: 0x1, 0x2, 0x1000, 0x2000 and 0x4000. The All and None commands change these and leave
// the other bits of TextInserterFlags as they are.
constexpr int kAllInserters = 0x7003;

PointerArrayManagerT<inserterclass> *inserterList()
{
    return prgptr && prgptr->vol ? prgptr->vol->inserters : nullptr;
}

// Points into the live settings, so writing through it changes what is shown at the next update.
// Null until the interface settings exist.
uint32_t *visibilityFlags() { return prgptr && prgptr->iface ? &prgptr->iface->TextInserterFlags : nullptr; }

QString qs(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

// The item name's inserter: "ViewTagInserter", "OptionsCSSInserterEdit" ...
inserterclass *inserterOfItemName(const QString &itemName)
{
    PointerArrayManagerT<inserterclass> *list = inserterList();
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->extent(); ++i) {
        inserterclass *inserter = list->at(i);
        if (!inserter)
            continue;
        const QString registry = inserter->registryName.toQString(); // "TagInserter"
        // View names must match in full, Options names only at the start, because a suffix such as
        // "Edit" follows. The first match in list order wins, so no registry name should be the
        // beginning of another.
        if (itemName == QLatin1String("View") + registry || itemName.startsWith(QLatin1String("Options") + registry))
            return inserter;
    }
    return nullptr;
}

// The main-window command whose icon an item image borrows.
const char *imageCommand(int image)
{
    switch (image) {
    case 1: return "FileExit";
    case 2: return "FileNewFromTemplate";
    case 3: return "FileReload";
    case 21: return "ViewEditorSubmenu";
    case 41: return "TagsComment";
    default: return nullptr;
    }
}

// A default file the user has not got yet comes from the program folder, so
// that it can be edited there.
void provideDefaultInserterFiles(PointerArrayManagerT<inserterclass> *list)
{
    // Sets the default paths first, since the loop compares each configPath with its default
    // place. Callers must have checked prgptr; inserterList() returning a list is enough.
    const StrStoreW &dataFolder = prgptr->globalConfig.dataFolder;
    setDefaultInserterPaths(list, dataFolder);
    for (uint32_t i = 0; i < list->extent(); ++i) {
        inserterclass *inserter = list->at(i);
        if (!inserter || dataFolder.isEmpty())
            continue;
        const QString target = dataFolder.toQString() + QLatin1Char('/') + inserter->defaultFile.toQString();
        // A path the user pointed elsewhere is left alone, and a file already in the data folder
        // is not overwritten.
        if (inserter->configPath.toQString() != target || QFileInfo::exists(target))
            continue;
        const QString source =
            prgptr->globalConfig.programFolder.toQString() + QLatin1Char('/') + inserter->defaultFile.toQString();
        // QFile::copy does not create folders, so the data folder has to exist before the copy.
        QDir().mkpath(dataFolder.toQString());
        QFile::copy(source, target);
    }
}

// What reading an inserter file gave: the result and errors of
// loadInserterConfig, and the items it made (owned here until taken).
struct InserterRead {
    int result = 0;
    PointerArrayManagerT<ticlass> *items = nullptr;
    ErrorStoreW errors;
};

// A read in progress. The path is the one the read began with, kept so that a later change of the
// inserter's configPath can be noticed.
struct PendingRead {
    int typeBit = 0;
    std::u16string path;
    std::future<InserterRead> read;
};

std::vector<PendingRead> &pendingReads()
{
    static std::vector<PendingRead> reads;
    return reads;
}

InserterRead readInserterFile(const std::u16string &path)
{
    InserterRead read;
    read.result = loadInserterConfig(read.items, path.c_str(), &read.errors);
    return read;
}

// The read started for the inserter, when one was and its file is still the
// one to load; waits for it to finish.
std::optional<InserterRead> takePreloadedRead(const inserterclass &inserter)
{
    std::vector<PendingRead> &reads = pendingReads();
    for (auto it = reads.begin(); it != reads.end(); ++it) {
        if (it->typeBit != inserter.typeBit)
            continue;
        // Moved out and erased before the wait, so the list no longer holds a future whose result
        // has been taken. The iterator is invalid from here on, which is why both ways out return
        // at once.
        PendingRead pending = std::move(*it);
        reads.erase(it);
        InserterRead read = pending.read.get();
        // The result counts only if the path is unchanged and the inserter has no items yet.
        // Otherwise the items are freed here, as nobody else owns them, and the caller reads the
        // file itself.
        if (pending.path == inserter.configPath.view() && !inserter.items)
            return read;
        delete read.items;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Starts one read for each inserter that is wanted, has a type bit and a path, and has neither
// toolbar nor items. Update2 collects the results later; reads not wanted after all are freed by
// discardInserterPreload.
void preloadInserterFiles()
{
    PointerArrayManagerT<inserterclass> *list = inserterList();
    const uint32_t *visible = visibilityFlags();
    if (!list || !visible)
        return;
    // Must come before the loop: it can set the paths and supply the files that the reads open.
    provideDefaultInserterFiles(list);
    installInserterItemDeleter();
    for (uint32_t i = 0; i < list->extent(); ++i) {
        inserterclass *inserter = list->at(i);
        if (!inserter || inserter->typeBit <= 0 || !(*visible & uint32_t(inserter->typeBit)) || inserter->toolbar
            || inserter->items || inserter->configPath.isEmpty())
            continue;
        // The thread gets its own copy of the path, so a change to the inserter meanwhile does not
        // reach it. The async policy makes the read start now; a deferred one would run only
        // inside get().
        std::u16string path(inserter->configPath.view());
        pendingReads().push_back(
            {inserter->typeBit, path, std::async(std::launch::async, [path] { return readInserterFile(path); })});
    }
}

// Waits for each unfinished read, since its items can be freed only once the thread has handed
// them over. With no reads pending it does nothing.
void discardInserterPreload()
{
    for (PendingRead &pending : pendingReads())
        delete pending.read.get().items;
    pendingReads().clear();
}

inserterclass *findInserterByType(int typeBit)
{
    PointerArrayManagerT<inserterclass> *list = inserterList();
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->extent(); ++i)
        if (inserterclass *inserter = list->at(i); inserter && inserter->typeBit == typeBit)
            return inserter;
    return nullptr;
}

InserterToolbars::InserterToolbars(TZNTQEForm &form, InsertionCommands &insertion)
    : QObject(nullptr), form_(form), insertion_(insertion)
{
}

InserterToolbars::~InserterToolbars()
{
    // The window owns the toolbars; the inserters only forget them.
    if (PointerArrayManagerT<inserterclass> *list = inserterList())
        for (uint32_t i = 0; i < list->extent(); ++i)
            if (inserterclass *inserter = list->at(i))
                inserter->toolbar = nullptr;
}

QToolBar *InserterToolbars::toolbarOf(int typeBit) const
{
    inserterclass *inserter = findInserterByType(typeBit);
    return inserter ? inserter->toolbar : nullptr;
}

// Applies the flags to the whole list, one inserter after another. With 0x2 and 0x10 together a
// toolbar is built or shown first and then hidden.
void InserterToolbars::updateInserters(int flags)
{
    PointerArrayManagerT<inserterclass> *list = inserterList();
    if (!list)
        return;
    if (flags & 0x1)
        provideDefaultInserterFiles(list);
    // 0x8 ends the call after the path step, whatever other flags are set.
    if (flags & 0x8)
        return;
    for (uint32_t i = 0; i < list->extent(); ++i) {
        inserterclass *inserter = list->at(i);
        if (!inserter)
            continue;
        // 0x20 is passed on so that Update2 skips the layout restore for each toolbar; the caller
        // then restores the layout once for all of them.
        if (flags & 0x2)
            Update2(*inserter, 0x1 | (flags & 0x20));
        if (flags & 0x10)
            Update2(*inserter, 0x10 | (flags & 0x20));
    }
}

// Reports a failed load and clears the inserter's bit, so that later updates do not try the same
// file again and the View menu loses its check mark. Returns false when nothing was reported; the
// bit then stays, and the next update with 0x1 tries again. The bit is cleared before the message
// box opens, so an update running while the box is up does not repeat the load.
bool InserterToolbars::loadFailed(inserterclass &inserter, const ErrorStoreW &errors)
{
    uint32_t *visible = visibilityFlags();
    // Early in the start the failure stays silent and the bit stays set.
    if (!prgptr->vol || prgptr->vol->configHandle < 0 || !visible || !(*visible & uint32_t(inserter.typeBit)))
        return false;
    *visible &= ~uint32_t(inserter.typeBit);
    std::u16string text = u"Failed to load inserter configuration file \"" +
                          std::u16string(inserter.configPath.view()) +
                          u"\".\n\nMake sure that the file exists and that it is in the correct format.";
    if (errors.isSet) {
        StrStoreW error;
        errors.getErrorText(error);
        text += u"\n\nError(s): " + std::u16string(error.view());
    }
    form_.ShowMessageBox(text, u"Vandrel: Failed to Load Inserter Configuration", nullptr,
                         u"Error loading inserter configuration file.", MessageBoxError);
    updateViewChecks();
    return true;
}

// Works through the flags in a fixed order: destroy, hide, then load and show. A toolbar whose bit
// is off is only hidden, not destroyed, so turning it on again needs no file read.
void InserterToolbars::Update2(inserterclass &inserter, int flags)
{
    if (inserter.typeBit <= 0 || !prgptr)
        return;
    if (flags & 0x4) {
        if (QToolBar *toolbar = inserter.toolbar) {
            const BusyCursor busy;
            // Its place is kept for the toolbar made again.
            form_.SaveToolbarLayout(0);
            // The visibility bits are saved around the removal and put back after it. A reload
            // depends on this: the 0x1 step that follows makes the toolbar again only if its bit
            // is still set.
            uint32_t *visible = visibilityFlags();
            const uint32_t remembered = visible ? *visible : 0;
            // The toolbar lives on until the event loop deletes it; without its connection it can
            // no longer send a hide command for the inserter.
            disconnect(toolbar->toggleViewAction(), nullptr, this, nullptr);
            form_.removeToolBar(toolbar);
            toolbar->hide();
            toolbar->deleteLater(); // it may be running one of its own actions
            inserter.toolbar = nullptr;
            if (visible)
                *visible = remembered;
        }
    }
    if ((flags & 0x10) && inserter.toolbar)
        inserter.toolbar->hide();
    if (!(flags & 0x1))
        return;
    uint32_t *visible = visibilityFlags();
    if (!visible || !(*visible & uint32_t(inserter.typeBit))) {
        if (inserter.toolbar)
            inserter.toolbar->hide();
        return;
    }
    if (!inserter.toolbar) {
        ErrorStoreW errors;
        int result;
        {
            // The inner scope ends the busy cursor before loadFailed can open its message box.
            const BusyCursor busy;
            // A read begun earlier saves waiting for the whole load. On a reload the inserter
            // still holds its old items, so such a read is refused and the file is read afresh.
            if (std::optional<InserterRead> read = takePreloadedRead(inserter)) {
                result = read->result;
                errors = read->errors;
                inserter.items = read->items;
            } else {
                result = loadInserterConfig(inserter.items, inserter.configPath.text(), &errors);
            }
        }
        // Zero and positive results count as loaded. After a failure there is no toolbar, so the
        // show at the end must not be reached.
        if (result < 0) {
            loadFailed(inserter, errors);
            return;
        }
        build(inserter);
        // The new toolbar goes where it was last (all of them are put in
        // place at once at start).
        if (!(flags & 0x20))
            form_.LoadToolbarLayout(0);
    }
    // Comes after the layout restore, so that the inserter's bit and not the stored layout decides
    // whether the toolbar is seen.
    inserter.toolbar->show();
}

// Makes the toolbar on a row of its own at the top and fills it from the menu tree of the
// inserter's items. The items must already be loaded, and the inserter must outlive the toolbar,
// since the menu handlers keep a reference to it.
void InserterToolbars::build(inserterclass &inserter)
{
    auto *toolbar = new QToolBar(inserter.caption.toQString(), &form_);
    // Qt identifies toolbars by object name when it saves and restores a window's layout, so the
    // name must be unique and stay the same between runs.
    toolbar->setObjectName(inserter.toolbarName.toQString());
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar->setFloatable(true);
    toolbar->setMovable(true);
    // Read back by inserterOfAction, which finds the inserter of a clicked item through this
    // property.
    toolbar->setProperty("inserterType", inserter.typeBit);
    useToolbarStyle(toolbar);
    form_.addToolBarBreak(Qt::TopToolBarArea);
    form_.addToolBar(Qt::TopToolBarArea, toolbar);
    inserter.toolbar = toolbar;

    const std::shared_ptr<const editing::InserterMenuNode> root = editing::buildInserterMenu(inserter.items);
    for (const auto &top : root->children)
        addNode(inserter, toolbar, *top, root);
    // No toolbar has a close button of its own: this one hides the inserter.
    auto *close = toolbar->addAction(toolbar->style()->standardIcon(QStyle::SP_TitleBarCloseButton),
                                     QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Hide this inserter toolbar"));
    // The handlers below keep the bit rather than the inserter and look it up again when they run.
    // They use triggered, which a hide() from code does not send, so only the user's own action
    // clears the bit.
    const int typeBit = inserter.typeBit;
    connect(close, &QAction::triggered, this, [this, typeBit] { InserterCommand(typeBit, 0x10); });
    // A hide through the toolbars' context menu hides the inserter too.
    connect(toolbar->toggleViewAction(), &QAction::triggered, this, [this, typeBit](bool checked) {
        if (!checked)
            InserterCommand(typeBit, 0x10);
    });
}

// Adds one node to a toolbar or a menu and calls itself for the children. A menu node on a toolbar
// becomes a button whose menu is filled at first opening; below that, submenus are filled at once.
// The lambda for the late filling holds root, because its reference to node is valid only while
// the tree lives.
void InserterToolbars::addNode(inserterclass &inserter, QWidget *parent, const editing::InserterMenuNode &node,
                               const std::shared_ptr<const editing::InserterMenuNode> &root)
{
    using Kind = editing::InserterMenuNode::Kind;
    // An image with no command, or a command the window lacks, gives an empty icon and the node
    // shows text only.
    auto icon = [this](int image) {
        const char *name = imageCommand(image);
        QAction *source = name ? form_.findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
        return source ? source->icon() : QIcon();
    };
    // One of these is null: the parent's type decides which form the node takes.
    auto *toolbar = qobject_cast<QToolBar *>(parent);
    auto *menu = qobject_cast<QMenu *>(parent);
    if (node.kind == Kind::Separator) {
        if (menu)
            menu->addSeparator();
        else if (toolbar)
            toolbar->addSeparator();
        return;
    }
    if (node.kind == Kind::Menu) {
        QMenu *submenu = nullptr;
        // A menu node may come without an item; an item node further down must have one, as its
        // hint is read unchecked.
        const QString plainHint = node.item ? qs(node.item->hintText()) : QString();
        if (toolbar) {
            submenu = new QMenu(qs(node.caption), toolbar);
            auto *button = new QToolButton(toolbar);
            // The caption without access keys: these toolbars take no keys.
            // A "&" left in the caption is shown as itself, not as an access key.
            button->setText(qs(editing::withoutMnemonics(node.caption)).replace(QLatin1Char('&'), QStringLiteral("&&")));
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(node.image ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
            button->setIcon(icon(node.image));
            button->setMenu(submenu);
            button->setToolTip(plainHint);
            button->setStatusTip(plainHint);
            button->setObjectName(qs(editing::withoutMnemonics(node.caption)));
            // Like the buttons of the other toolbars, it takes no focus from
            // the keyboard: Tab and Shift+Tab stay with the editors and the
            // results window.
            button->setFocusPolicy(Qt::NoFocus);
            toolbar->addWidget(button);
            // The button's menu gets its items when it first opens: the
            // toolbar shows only the buttons.
            connect(
                submenu, &QMenu::aboutToShow, this,
                [this, &inserter, submenu, &node, root] {
                    for (const auto &child : node.children)
                        addNode(inserter, submenu, *child, root);
                },
                Qt::SingleShotConnection);
        } else {
            submenu = menu->addMenu(icon(node.image), qs(node.caption));
            submenu->menuAction()->setStatusTip(plainHint);
            submenu->menuAction()->setToolTip(plainHint);
            connect(submenu->menuAction(), &QAction::hovered, this,
                    [this, &inserter, item = node.item] { hovered(inserter, item); });
        }
        submenu->setToolTipsVisible(true);
        // Leaving the menu puts the inserter's caption back in the toolbar title, which hovering
        // had replaced by a hint.
        connect(submenu, &QMenu::aboutToHide, this, [this, &inserter] { hovered(inserter, nullptr); });
        if (!toolbar)
            for (const auto &child : node.children)
                addNode(inserter, submenu, *child, root);
        return;
    }
    if (!menu)
        return; // items stand in menus only
    auto *action = menu->addAction(icon(node.image), qs(node.caption));
    // The action carries a plain pointer and owns nothing. It is valid until the inserter's items
    // are replaced, so an action must not be used after a reload. InsertInserterItem casts it back
    // to const.
    action->setData(QVariant::fromValue(static_cast<void *>(const_cast<ticlass *>(node.item))));
    action->setStatusTip(qs(node.item->hintText()));
    // Menu texts write a literal ampersand as "&&" but tool tips take it as it is: "Q&&A" becomes
    // "Q&A".
    action->setToolTip(qs(node.hint).replace(QLatin1String("&&"), QLatin1String("&")));
    connect(action, &QAction::triggered, this, [this, action] { InsertInserterItem(action); });
    connect(action, &QAction::hovered, this, [this, &inserter, item = node.item] { hovered(inserter, item); });
}

// Shows the hint of the item under the mouse as the toolbar's title, which can be seen while the
// toolbar floats. A null item or an empty hint brings back the caption.
void InserterToolbars::hovered(inserterclass &inserter, const ticlass *item)
{
    if (!inserter.toolbar)
        return;
    inserter.toolbar->setWindowTitle(item && !item->hintText().empty() ? qs(item->hintText())
                                                                       : inserter.caption.toQString());
}

// Climbs from the action through its menu and any outer menus to the toolbar, as each is the child
// of the next. Null if no toolbar is above it.
inserterclass *InserterToolbars::inserterOfAction(QAction *action) const
{
    for (QObject *parent = action ? action->parent() : nullptr; parent; parent = parent->parent())
        if (auto *toolbar = qobject_cast<QToolBar *>(parent))
            return findInserterByType(toolbar->property("inserterType").toInt());
    return nullptr;
}

// Carries out an item, whether clicked or repeated through TagsRepeatLastClick. Items that hide
// the toolbar, open the file or reload it are dealt with first; what remains is text for the
// editor that has the focus.
void InserterToolbars::InsertInserterItem(QAction *action)
{
    if (!prgptr || !prgptr->vol || (prgptr->vol->flags & RunFlag::QuitRequested) || !action)
        return;
    auto *item = static_cast<const ticlass *>(action->data().value<void *>());
    if (!item)
        return;
    inserterclass *inserter = inserterOfAction(action);
    // A repeat can come after the toolbar was hidden; nothing is inserted then.
    if (!inserter || !inserter->toolbar || !inserter->toolbar->isVisible())
        return;
    inserter->toolbar->setWindowTitle(inserter->caption.toQString());
    // Recorded before the kind of item is looked at, so items that insert nothing become the last
    // command too. The reload below has to withdraw its own record.
    insertion_.recordRepeat(action, 0);
    const int typeBit = inserter->typeBit;
    if (item->isSeparator())
        return;
    if (item->flags & ticlass::HidesToolbar) {
        InserterCommand(typeBit, 0x10);
        return;
    }
    if (item->command == 1) {
        InserterCommand(typeBit, 0x1);
        return;
    }
    if (item->command == 2) {
        // The reload deletes the action just recorded, so it must not stay available for
        // repeating.
        insertion_.forgetInserterRepeat();
        // The items and the toolbar go: not from inside one of their actions.
        QTimer::singleShot(0, this, [this, typeBit] { InserterCommand(typeBit, 0x2); });
        return;
    }
    if (item->command > 2 || item->insertTextView().empty())
        return;
    EditView *view = insertion_.targetView();
    if (!view)
        return;
    const bool xhtml = insertion_.isXHTMLDocument(1);
    // Code page 65001 is UTF-8. It is set before the insertion, so the text goes into a document
    // that already has its new encoding.
    if (item->flags & ticlass::MakeUtf8)
        if (fileinfoclass *document = form_.getCurrentFileInfo())
            document->setCodePage(65001, false);
    // The plan depends on Shift, on whether text is selected and on XHTML, all as they are at this
    // moment; a repeat therefore may insert something different from the first click.
    const editing::InserterInsertion plan = editing::planInserterInsertion(
        *item, insertion_.shiftDown && insertion_.shiftDown(), view->hasSelectedText(), xhtml);
    insertion_.InsertAroundSelection(plan.start, plan.end, plan.flags, plan.passItem ? item : nullptr);
    view->setFocus();
}

// Does one or more operations on the inserter with the given bit. The result is 0 on every path,
// also for an unknown bit, so it tells the caller nothing.
int InserterToolbars::InserterCommand(int typeBit, int operation)
{
    inserterclass *inserter = findInserterByType(typeBit);
    if (!inserter)
        return 0;
    if (operation & 0x1) {
        AddNewFileTabParmClass parms(inserter->configPath.text(), -1, 0);
        form_.AddNewFileTab(parms);
    }
    if (operation & 0x2) {
        // Forget first, then destroy, then build. If the inserter's bit is off, the last step
        // makes no toolbar, and the file is read when the inserter is next shown.
        insertion_.forgetInserterRepeat();
        Update2(*inserter, 0x4);
        Update2(*inserter, 0x1);
        return 0;
    }
    if (operation & 0x10) {
        // The bit goes before the hide and the check marks, as updateViewChecks reads it. The
        // focus then returns to the active editor.
        if (uint32_t *visible = visibilityFlags())
            *visible &= ~uint32_t(typeBit);
        Update2(*inserter, 0x10);
        updateViewChecks();
        if (EditView *view = form_.ActiveEditView)
            view->setFocus();
    }
    return 0;
}

// Changes the visibility bits only, then lets updateInserters and updateViewChecks bring toolbars
// and check marks into line. A single inserter's command toggles its bit: with 0x7003 set,
// toggling 0x1000 leaves 0x6003, and a second click restores it. An unknown name changes no bit.
void InserterToolbars::viewInserterClick(const QString &itemName)
{
    uint32_t *visible = visibilityFlags();
    if (!visible)
        return;
    if (itemName == QLatin1String("ViewInsertersAll"))
        *visible |= kAllInserters;
    else if (itemName == QLatin1String("ViewInsertersNone"))
        *visible &= ~uint32_t(kAllInserters);
    else if (inserterclass *inserter = inserterOfItemName(itemName))
        *visible ^= uint32_t(inserter->typeBit);
    updateInserters(0x2);
    updateViewChecks();
    if (EditView *view = form_.ActiveEditView)
        view->setFocus();
}

void InserterToolbars::optionsInserterClick(const QString &itemName)
{
    inserterclass *inserter = inserterOfItemName(itemName);
    if (!inserter)
        return;
    // A name ending in "Edit" opens the file in a tab; any other matching name reloads it.
    InserterCommand(inserter->typeBit, itemName.endsWith(QLatin1String("Edit")) ? 0x1 : 0x2);
}

// Sets the marks from the bits, not from the toolbars, so an inserter that is wanted but not yet
// loaded is checked as well.
void InserterToolbars::updateViewChecks()
{
    const uint32_t *visible = visibilityFlags();
    PointerArrayManagerT<inserterclass> *list = inserterList();
    if (!visible || !list)
        return;
    for (uint32_t i = 0; i < list->extent(); ++i) {
        inserterclass *inserter = list->at(i);
        if (!inserter)
            continue;
        if (QAction *action = form_.findChild<QAction *>(QLatin1String("View") + inserter->registryName.toQString())) {
            // An action shows a check mark only when it is checkable, so this has to be set along
            // with the state.
            action->setCheckable(true);
            action->setChecked(*visible & uint32_t(inserter->typeBit));
        }
    }
}

} // namespace vandrel::mainwindow
