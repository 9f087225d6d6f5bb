// The File menu's recent files and recent folders: Open Recent File (also
// on the Open button's drop-down), Open from Recent Folder, Save As to
// Recent Folder, and clearing either list.
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/TabRules.h"

#include "core/MessageSink.h"
#include "core/TaskBoxModel.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/DocumentLists.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

using namespace vandrel::mainwindow;

namespace {

QString qs(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

interfaceclass &iface()
{
    return *prgptr->iface;
}

// The submenu of a command's item, made on first use.
QMenu *submenuOf(CommandSet &commands, const char *name, QWidget *owner)
{
    QAction *item = commands.action(name);
    if (!item)
        return nullptr;
    if (!item->menu()) {
        auto *menu = new QMenu(owner);
        menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        item->setMenu(menu);
    }
    return item->menu();
}

// Empties a submenu from the last item to the first. The items go once the
// event loop runs again: the item that was clicked may be the one that
// filled the list anew.
void ClearSubmenu(QMenu *menu, qsizetype keep = 0)
{
    const QList<QAction *> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= keep; --i) {
        menu->removeAction(items[i]);
        if (items[i]->parent() == menu)
            items[i]->deleteLater();
    }
}

// Empties a recent list when the user says Yes; either way the status line
// tells what happened.
bool clearAfterAsking(TZNTQEForm &form, const char16_t *question, StringArrayStoreW &list, const char16_t *cleared)
{
    if (vandrel::showTaskMessage(&form, question, u"Vandrel: Clear List?", 0x10024, u"Are you sure?", nullptr) !=
        vandrel::taskbox::Yes) {
        form.SetStatusMessage(u"Clear cancelled.", StatusSuccess);
        return false;
    }
    list.deleteAll();
    form.SetStatusMessage(cleared, StatusSuccess);
    return true;
}

} // namespace

void TZNTQEForm::installRecentMenus()
{
    if (QMenu *folders = submenuOf(*commands_, "FileOpenFromRecentFolder", this))
        connect(folders, &QMenu::aboutToShow, this, [this] { UpdateOpenFromFolderMenu(); });
    if (QMenu *folders = submenuOf(*commands_, "FileSaveAsToRecentFolder", this))
        connect(folders, &QMenu::aboutToShow, this, [this] { UpdateSaveToFolderMenu(); });
    // The Open button opens a file when clicked; its arrow offers the recent
    // folders and files.
    for (auto *tool : findChildren<QToolButton *>(QStringLiteral("FileOpenBtn"))) {
        auto *dropDown = new QMenu(tool);
        dropDown->setObjectName(QStringLiteral("FileOpenBtnMenu"));
        QAction *fromFolder = dropDown->addAction(QStringLiteral("Open from Recent Folder"));
        fromFolder->setMenu(submenuOf(*commands_, "FileOpenFromRecentFolder", this));
        dropDown->addSeparator();
        tool->setMenu(dropDown);
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        connect(dropDown, &QMenu::aboutToShow, this, [this] { UpdateRecentFilesMenu(iface().recentFiles); });
    }
    // A file that failed to open may have left the list meanwhile.
    if (QMenu *files = submenuOf(*commands_, "FileRecentFiles", this))
        connect(files, &QMenu::aboutToShow, this, [this] { UpdateRecentFilesMenu(iface().recentFiles); });
    UpdateRecentFilesMenu(iface().recentFiles);
    UpdateOpenFromFolderMenu();
    UpdateSaveToFolderMenu();
}

int TZNTQEForm::UpdateRecentFilesMenu(const StringArrayStoreW &list)
{
    QMenu *menu = submenuOf(*commands_, "FileRecentFiles", this);
    if (!menu)
        return 0;
    // Every recent item of the Open button's drop-down comes after its first
    // two (the folders submenu and a separator).
    std::vector<QMenu *> dropDowns;
    for (QMenu *dropDown : findChildren<QMenu *>(QStringLiteral("FileOpenBtnMenu"))) {
        ClearSubmenu(dropDown, 2);
        dropDowns.push_back(dropDown);
    }
    ClearSubmenu(menu);
    const std::vector<documents::RecentFileItem> items = documents::recentFileMenuItems(list);
    std::vector<QMenu *> targets{menu};
    targets.insert(targets.end(), dropDowns.begin(), dropDowns.end());
    for (QMenu *target : targets) {
        for (const documents::RecentFileItem &entry : items) {
            QAction *item = target->addAction(qs(entry.path));
            item->setStatusTip(QStringLiteral("Open \"") + qs(entry.path) + QStringLiteral("\"."));
            item->setData(entry.index);
            connect(item, &QAction::triggered, this, [this, item] { OpenRecentFileClick(item); });
        }
        if (items.empty())
            continue;
        target->addSeparator();
        QAction *clear = target->addAction(QStringLiteral("Clear Recent Files List"));
        clear->setObjectName(QStringLiteral("ClearRecentFiles"));
        if (target != menu)
            clear->setStatusTip(QStringLiteral("Clear all entries in the recent files list."));
        connect(clear, &QAction::triggered, this, [this, clear] { ClearRecentFilesClick(clear); });
    }
    // An empty list has nothing to open.
    if (QAction *item = commands_->action("FileRecentFiles"))
        item->setEnabled(!items.empty());
    return 1;
}

namespace {

// Fills a recent-folders submenu; each item's data is its folder.
template <typename Open>
void fillFolderMenu(QMenu *menu, const char16_t *hint, TZNTQEForm *form, Open open)
{
    ClearSubmenu(menu);
    const std::vector<std::u16string> folders = documents::recentFolderMenuItems(iface().recentFolders);
    for (const std::u16string &folder : folders) {
        QAction *item = menu->addAction(qs(folder));
        item->setStatusTip(qs(hint) + QLatin1Char('"') + qs(folder) + QStringLiteral("\"."));
        item->setData(qs(folder));
        QObject::connect(item, &QAction::triggered, form, [item, open] { open(item); });
    }
    if (folders.empty())
        return;
    menu->addSeparator();
    QAction *clear = menu->addAction(QStringLiteral("Clear Recent Folders List"));
    clear->setObjectName(QStringLiteral("ClearRecentFolders"));
    clear->setStatusTip(QStringLiteral("Clear all entries in the recent folders list."));
    QObject::connect(clear, &QAction::triggered, form, [form, clear] { form->ClearRecentFoldersClick(clear); });
}

} // namespace

void TZNTQEForm::UpdateOpenFromFolderMenu()
{
    if (QMenu *menu = submenuOf(*commands_, "FileOpenFromRecentFolder", this))
        fillFolderMenu(menu, u"Open from folder ", this, [this](QObject *item) { OpenFromRecentFolderClick(item); });
}

void TZNTQEForm::UpdateSaveToFolderMenu()
{
    if (QMenu *menu = submenuOf(*commands_, "FileSaveAsToRecentFolder", this))
        fillFolderMenu(menu, u"Save to folder ", this, [this](QObject *item) { SaveToRecentFolderClick(item); });
}

void TZNTQEForm::OpenRecentFileClick(QObject *item)
{
    auto *action = qobject_cast<QAction *>(item);
    if (!action || !prgptr->vol->ready)
        return;
    const unsigned index = action->data().toUInt();
    const StringArrayStoreObject *entry = iface().recentFiles.at(index);
    if (!entry || entry->text.length == 0)
        return;
    const std::u16string path(entry->text.view());
    const int codePage = documents::recentFileCodePage(iface().recentFiles, index);
    if (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        // With Shift: the encoding dialog, this file chosen, its code page offered.
        OpenFiles(item, nullptr, 0x7, codePage, path.c_str());
        return;
    }
    AddNewFileTabParmClass parms(path.c_str(), codePage >= 0 ? codePage : -1, OpenFlag::FromRecentList);
    AddNewFileTab(parms);
}

void TZNTQEForm::OpenFromRecentFolderClick(QObject *item)
{
    auto *action = qobject_cast<QAction *>(item);
    if (!action)
        return;
    const std::u16string folder = action->data().toString().toStdU16String();
    OpenFiles(item, folder.c_str(), 0, -1, nullptr);
}

void TZNTQEForm::SaveToRecentFolderClick(QObject *item)
{
    auto *action = qobject_cast<QAction *>(item);
    if (!action || !prgptr->vol->ready)
        return;
    const std::u16string folder = action->data().toString().toStdU16String();
    SaveFileTabAt(nullptr, -1, 0x1, folder.c_str());
}

void TZNTQEForm::ClearRecentFilesClick(QObject *)
{
    if (!clearAfterAsking(*this, u"Are you sure you want to clear the recent files list?", iface().recentFiles,
                          u"Recent files list cleared."))
        return;
    saveRecentLists();
    UpdateRecentFilesMenu(iface().recentFiles);
}

void TZNTQEForm::ClearRecentFoldersClick(QObject *)
{
    // The folder menus are filled again when they next open.
    if (clearAfterAsking(*this, u"Are you sure you want to clear the recent folder list?", iface().recentFolders,
                         u"Recent folder list cleared."))
        saveRecentLists();
}

void TZNTQEForm::FileRecentFilesClick(QObject *) {}
void TZNTQEForm::FileOpenFromRecentFolderClick(QObject *) {}
void TZNTQEForm::FileSaveAsToRecentFolderClick(QObject *) {}
