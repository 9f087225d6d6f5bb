// The main window's commands, one row each (CommandTable.h says how to add
// one). Where a command's item sits comes from the menu layout; a command
// without a row has no item yet: the rest of the menus, toolbars and pop-up
// menus, their check marks and hints come with the commands they run.
#include "mainwindow/CommandTable.h"

#include "mainwindow/TZNTQEForm.h"

using namespace vandrel::mainwindow;

std::span<const CommandRow> TZNTQEForm::commandRows()
{
    namespace r = vandrel::mainwindow::rules;
    static const CommandRow rows[] = {
        // name, handler, caption, shortcut, enabled when, toolbar buttons
        COMMAND(FileExit, FileExitClick, "E&xit", "Alt+F4", nullptr, nullptr),
    };
    return rows;
}
