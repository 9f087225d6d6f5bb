// The main window's commands: one row per command in one table
// (TZNTQEForm::commandRows, CommandTable.cpp). CommandSet makes a QAction per
// row, puts it where the menu layout (MenuLayout.h) places the row's name and
// its toolbar buttons, and applies the rows' enabling rules on idle passes.
//
// Adding a command: declare its handler in TZNTQEForm.h
// (void XxxClick(QObject *sender);), define it, and add one row:
//   COMMAND(FileOpen, FileOpenClick, "&Open...", "Ctrl+O", nullptr, "FileOpenBtn"),
#pragma once

#include "mainwindow/CommandRules.h"
#include "mainwindow/MenuLayout.h"

#include <QString>
#include <span>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;
class TZNTQEForm;

namespace vandrel::mainwindow {

// A click handler; sender is the command's action.
using CommandHandler = void (TZNTQEForm::*)(QObject *sender);

struct CommandRow {
    const char *name;        // the item's name (objectName of its action): "FileOpen"
    const char *handlerName; // "FileOpenClick"
    CommandHandler handler;
    const char *caption;     // with "&" before the access key
    const char *shortcut;    // "Shift+Ctrl+S" (portable text), or nullptr
    EnableRule enabled;      // nullptr: always enabled
    const char *buttons;     // toolbar buttons that run it, comma-separated, or nullptr
    const char *hint = nullptr; // shown on the status line
};

#define COMMAND(item, handler, ...) \
    ::vandrel::mainwindow::CommandRow { #item, #handler, &TZNTQEForm::handler, __VA_ARGS__ }

class CommandSet {
public:
    // Makes one action per row, owned by and added to the window (so that
    // shortcuts of commands not in a menu work too).
    CommandSet(TZNTQEForm &form, std::span<const CommandRow> rows);
    ~CommandSet();
    CommandSet(const CommandSet &) = delete;
    CommandSet &operator=(const CommandSet &) = delete;

    // Makes the menu bar's menus of the layout that have a command, held by
    // `owner` until fillMenuBar hands them, in order, to the bar. The bar
    // itself is made later: its constructor waits for the session bus.
    void buildMenus(QWidget *owner);
    void fillMenuBar(QMenuBar *bar);
    // Fills the toolbars with the buttons of the commands.
    void buildToolbars(std::span<QToolBar *const> toolbars);
    // Puts the layout's items of a pop-up menu (the entries naming its
    // object name as their parent) into it before the item given (at the
    // end when none is).
    void buildPopup(QMenu *popup, QAction *before);

    // Sets each command with a rule enabled or disabled as its rule says.
    void applyRules(const CommandState &state);

    QAction *action(std::string_view name) const;
    QMenu *menu(std::string_view name) const;

    // Whether Shift was held while the running command was chosen with the
    // mouse (a menu item or a button): some commands then ask for more. A
    // command run by its shortcut never counts its keys' own Shift.
    static bool shiftHeldWhenChosen();
    std::span<const CommandRow> rows() const { return rows_; }

private:
    void fillMenu(QMenu *menu, const std::vector<PlannedItem> &items, QAction *before = nullptr);
    QMenu *makeMenu(QWidget *parent, std::string_view name, std::string_view caption);
    const CommandRow *rowForButton(std::string_view button) const;
    std::vector<QMenu *> barMenus_; // made by buildMenus, not yet on the bar

    class KeyRules;
    friend class KeyRules;

    TZNTQEForm &form_;
    std::span<const CommandRow> rows_;
    std::vector<QAction *> actions_;
    std::vector<QMenu *> menus_;
    std::vector<int> ruledKeys_; // the keys of commands with an enabling rule
    KeyRules *keyRules_ = nullptr;
};

} // namespace vandrel::mainwindow
