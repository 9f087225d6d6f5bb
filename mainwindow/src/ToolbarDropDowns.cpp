// The toolbar buttons with a drop-down: a click on the button runs its own
// command, its arrow opens the items below. An item runs a command of the
// window (with that command's hint and enabled state) or shows the items of
// one of the window's menus.
#include "mainwindow/TZNTQEForm.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace vandrel::mainwindow;

namespace {

enum class Source { Command, Menu };

struct DropDownRow {
    const char *button;  // the toolbar button
    const char *name;    // the item; null: the button shows the menu itself
    const char *caption; // text after a tab shows as the item's key
    Source source;
    const char *from;    // the command run, or the menu (a submenu of the layout or of a command) shown
};

constexpr DropDownRow kDropDowns[] = {
    {"FileNewBtn", nullptr, nullptr, Source::Menu, "FileNewFromTemplate"},
    {"FileReloadBtn", "FileReloadAllBtn", "Reload All", Source::Command, "FileReloadAll"},
    {"FilePrintSubmenuBtn", "FilePrintBtnItem", "&Print...\tCtrl+P", Source::Command, "FilePrint"},
    {"FilePrintSubmenuBtn", "FilePrintPreviewBtnItem", "Print Previe&w", Source::Command, "FilePrintPreview"},
    {"FilePrintSubmenuBtn", "FilePrintOptionsBtnItem", "Print &Options", Source::Menu, "FilePrintOptionsSubmenu"},
    {"HelpContentsBtn", "HelpContentsBtnItem", "&Help Contents\tCtrl+F1", Source::Command, "HelpContents"},
    {"HelpContentsBtn", "HelpContentsBtnCheckForNewVersion", "Check for &Updates", Source::Command,
     "HelpCheckVersion"},
    {"SpellCheckBigBtn", "SpellCheckBtnItem", "Spell Check...", Source::Command, "ToolsSpellCheck"},
    {"SpellCheckBigBtn", "SpellCheckAllBtnItem", "Spell Check All...", Source::Command, "ToolsSpellCheckAll"},
    {"SpellCheckBigBtn", "SpellingOptions", "Spelling Options", Source::Command, "OptionsSpellChecker"},
};

} // namespace

void TZNTQEForm::installToolbarDropDowns()
{
    templateMenu(); // New's drop-down is the template menu
    const auto shownMenu = [this](const char *from) -> QMenu * {
        if (QMenu *menu = commands_->menu(from))
            return menu;
        QAction *command = commands_->action(from);
        return command ? command->menu() : nullptr;
    };
    for (const DropDownRow &row : kDropDowns) {
        auto *button = findChild<QToolButton *>(QString::fromLatin1(row.button));
        if (!button)
            continue;
        if (!row.name) {
            if (QMenu *menu = shownMenu(row.from)) {
                button->setMenu(menu);
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
            continue;
        }
        QMenu *dropDown = button->menu();
        if (!dropDown) {
            dropDown = new QMenu(button);
            dropDown->setObjectName(QString::fromLatin1(row.button) + QStringLiteral("Menu"));
            button->setMenu(dropDown);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        QAction *item = nullptr;
        if (row.source == Source::Command) {
            QAction *command = commands_->action(row.from);
            if (!command)
                continue;
            item = dropDown->addAction(command->icon(), QString::fromUtf8(row.caption));
            item->setStatusTip(command->statusTip());
            connect(item, &QAction::triggered, command, &QAction::trigger);
            // Enabled as its command is, each time the drop-down opens.
            connect(dropDown, &QMenu::aboutToShow, item, [item, command] { item->setEnabled(command->isEnabled()); });
        } else if (QMenu *menu = shownMenu(row.from)) {
            auto *sub = dropDown->addMenu(QString::fromUtf8(row.caption));
            sub->addActions(menu->actions());
            // The same items under this caption, their check marks set as
            // the menu sets them when it opens.
            connect(sub, &QMenu::aboutToShow, menu, [menu] { emit menu->aboutToShow(); });
            item = sub->menuAction();
        }
        if (item)
            item->setObjectName(QString::fromLatin1(row.name));
    }
}
