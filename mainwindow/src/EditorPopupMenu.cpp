// The editor views' pop-up menu: its items in their order, each running a
// command of the window or showing a menu of it, and enabled by its rule when
// the menu opens (a read-only document cannot be saved, pasted into or
// inserted into; a blank one has nothing to validate, fold or select).
#include "mainwindow/TZNTQEForm.h"

#include "mainwindow/CommandRules.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/EditingCommands.h"

#include <QAction>
#include <QMenu>

using namespace vandrel::mainwindow;

namespace {

// Where an item's behaviour comes from: a command of the window, the items
// of a menu, or the sub-items of a command that holds a menu.
enum class Source { Command, Menu, CommandMenu, SelectionMenu, Separator };

struct PopupRow {
    const char *name;
    const char *caption; // text after a tab shows as the item's key
    Source source;
    const char *from;
    EnableRule enabled;
};

std::optional<bool> currentDocumentWritable(const CommandState &s)
{
    return s.hasDocument && s.documentWritable;
}

std::optional<bool> pasteIntoView(const CommandState &s)
{
    return s.clipboardHasText && s.writable;
}

namespace r = vandrel::mainwindow::rules;
const PopupRow kPopup[] = {
    {"EditorPopupValidate", "&Validate", Source::Menu, "ValidateMenu", r::notBlank},
    {"-", nullptr, Source::Separator, nullptr, nullptr},
    {"EditorPopupReload", "&Reload\tShift+Ctrl+R", Source::Command, "FileReload", nullptr},
    {"EditorPopupSave", "&Save\tCtrl+S", Source::Command, "FileSave", currentDocumentWritable},
    {"EditorPopupClose", "&Close\tCtrl+W", Source::Command, "FileClose", nullptr},
    {"-", nullptr, Source::Separator, nullptr, nullptr},
    {"EditorPopupInsert", "&Insert", Source::Menu, "TagsMenu", r::writable},
    {"EditorPopupFoldSubmenu", "Fol&d", Source::Menu, "FoldSubmenu", r::notBlank},
    {"EditorPopupSelection", "Selection", Source::SelectionMenu, nullptr, r::selection},
    {"-", nullptr, Source::Separator, nullptr, nullptr},
    {"EditorPopupSelectAll", "Select All\tCtrl+A", Source::Command, "EditSelectAll", r::notBlank},
    {"EditorPopupCut", "Cut\tCtrl+X", Source::Command, "EditCut", r::selectionWritable},
    {"EditorPopupCopy", "Copy\tCtrl+C", Source::Command, "EditCopy", r::selection},
    {"EditorPopupPaste", "Paste\tCtrl+V", Source::Command, "EditPaste", pasteIntoView},
    {"-", nullptr, Source::Separator, nullptr, nullptr},
    {"EditorPopupGotoBookmarkLink", "Goto &Bookmark", Source::CommandMenu, "EditGotoBookmark", r::notBlank},
    {"EditorPopupToggleBookmarkLink", "&Toggle Bookmark", Source::CommandMenu, "EditToggleBookmark", r::notBlank},
    {"TBXItem5", "Go to Line/Char...\tCtrl+G", Source::Command, "EditGoToLine", nullptr},
};

} // namespace

QMenu *TZNTQEForm::buildEditorPopup(QWidget *view)
{
    auto *popup = new QMenu(view);
    popup->setObjectName(QStringLiteral("EditorPopupMenu"));
    const CommandState state = gatherCommandState();
    for (const PopupRow &row : kPopup) {
        if (row.source == Source::Separator) {
            popup->addSeparator();
            continue;
        }
        QAction *item = nullptr;
        QMenu *shown = nullptr;
        switch (row.source) {
        case Source::Command:
            if (QAction *command = commands_->action(row.from)) {
                item = popup->addAction(QString::fromUtf8(row.caption));
                item->setStatusTip(command->statusTip());
                connect(item, &QAction::triggered, command, &QAction::trigger);
            }
            break;
        case Source::Menu:
            shown = commands_->menu(row.from);
            if (!shown)
                shown = findChild<QMenu *>(QString::fromLatin1(row.from));
            break;
        case Source::CommandMenu:
            if (QAction *command = commands_->action(row.from))
                shown = command->menu();
            break;
        case Source::SelectionMenu: shown = editing_ ? editing_->selectionMenu() : nullptr; break;
        case Source::Separator: break;
        }
        if (shown) {
            // The same items under this menu's own caption.
            auto *sub = popup->addMenu(QString::fromUtf8(row.caption));
            sub->addActions(shown->actions());
            if (row.source == Source::SelectionMenu) {
                sub->addSeparator();
                for (const char *name : {"EditIndentBlock", "EditUnindentBlock"})
                    if (QAction *command = commands_->action(name))
                        sub->addAction(command);
            }
            item = sub->menuAction();
        }
        if (!item)
            continue;
        item->setObjectName(QString::fromLatin1(row.name));
        if (row.enabled)
            if (const std::optional<bool> on = row.enabled(state))
                item->setEnabled(*on);
    }
    return popup;
}

void TZNTQEForm::installTabStripPopups()
{
    // A tab strip shows its editor's pop-up menu. A right click on a tab
    // first makes its document the current one, so the commands act on the
    // document the user pointed at.
    for (auto [strip, view] : {std::pair{LMDTabControl1, LMDEdit1}, std::pair{LMDTabControl2, LMDEdit2}}) {
        if (!strip || !view)
            continue;
        strip->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(strip, &QWidget::customContextMenuRequested, this, [this, strip = strip, view = view](const QPoint &at) {
            const int index = strip->tabAt(at);
            if (index >= 0 && index != strip->currentIndex())
                strip->setCurrentIndex(index); // as a left click would
            if (view->isVisible())
                view->setFocus(Qt::PopupFocusReason);
            QMenu *menu = buildEditorPopup(view);
            menu->exec(strip->mapToGlobal(at));
            delete menu;
        });
    }
}
