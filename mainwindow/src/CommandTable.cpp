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
        COMMAND(FileNew, FileNewClick, "&New", "Ctrl+N", nullptr, "FileNewBtn"),
        COMMAND(FileNewFromTemplate, FileNewFromTemplateClick, "New from &Template", nullptr, nullptr, nullptr),
        COMMAND(FileOpen, FileOpenClick, "&Open...", "Ctrl+O", nullptr, "FileOpenBtn"),
        COMMAND(FileOpenWithEncoding, FileOpenClick, "Open with Encoding...", nullptr, nullptr, nullptr),
        COMMAND(FileOpenFromTheWeb, FileOpenFromTheWebClick, "Open from the We&b...", nullptr, nullptr,
                "FileOpenFromTheWebBtn"),
        COMMAND(HelpCheckVersion, HelpCheckVersionClick, "Check for &Updates", nullptr, nullptr, nullptr),
        COMMAND(FileClose, FileCloseClick, "&Close", "Ctrl+W", nullptr, "FileCloseBtn,FileCloseSmallBtn"),
        COMMAND(ViewPreviousDocument, ViewPreviousDocumentClick, "&Previous Document", "Shift+Ctrl+Tab", nullptr,
                nullptr),
        COMMAND(ViewNextDocument, ViewNextDocumentClick, "Ne&xt Document", "Ctrl+Tab", nullptr, nullptr),
        COMMAND(ViewFirstDocument, FirstTabBtnClick, "Fi&rst Document", nullptr, nullptr, nullptr),
        COMMAND(ViewLastDocument, LastTabBtnClick, "&Last Document", nullptr, nullptr, nullptr),
        COMMAND(ValidateMenuItem, ToolsValidateClick, "Validate &Current Document", "F6", r::documentNotBlank,
                "ValidateBtn", "Validate (check syntax) current document."),
        COMMAND(ValidateAllMenuItem, ToolsValidateAllClick, "Validate &All Open Documents", "Alt+F6", nullptr,
                nullptr, "Validate (check syntax) all open documents."),
        COMMAND(ViewPreviousMessage, ViewPreviousMessageClick, "Previ&ous Message", "Alt+Up", nullptr, nullptr),
        COMMAND(ViewNextMessage, ViewNextMessageClick, "&Next Message", "Alt+Down", nullptr, nullptr),
        COMMAND(RevalidateLastDocument1, RevalidateLastDocument1Click, "&Revalidate Last Document", "F12", nullptr,
                nullptr),
        COMMAND(SearchFindMatchingTag, SearchFindMatchingTagClick, "Find Matching Tag", "Ctrl+M", r::notBlank, nullptr),
        COMMAND(ViewCSSInserter, ViewInserterClick, "&CSS", nullptr, nullptr, nullptr),
        COMMAND(ViewTagInserter, ViewInserterClick, "&HTML", nullptr, nullptr, nullptr),
        COMMAND(ViewJavaScriptInserter, ViewInserterClick, "&JavaScript", nullptr, nullptr, nullptr),
        COMMAND(ViewPHPInserter, ViewInserterClick, "&PHP", nullptr, nullptr, nullptr),
        COMMAND(ViewUserInserter, ViewInserterClick, "&User", nullptr, nullptr, nullptr),
        COMMAND(ViewInsertersAll, ViewInserterClick, "All", nullptr, nullptr, nullptr),
        COMMAND(ViewInsertersNone, ViewInserterClick, "None", nullptr, nullptr, nullptr),
        COMMAND(OptionsCSSInserterEdit, OptionsInserterClick, "&Edit Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsCSSInserterReload, OptionsInserterClick, "&Reload Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsTagInserterEdit, OptionsInserterClick, "&Edit Configuration", nullptr, nullptr, nullptr,
                "Edit the inserter configuration file to customize it. NOTE: We recommend only customizing the "
                "'User' inserter."),
        COMMAND(OptionsTagInserterReload, OptionsInserterClick, "&Reload Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsJavaScriptInserterEdit, OptionsInserterClick, "&Edit Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsJavaScriptInserterReload, OptionsInserterClick, "&Reload Configuration", nullptr, nullptr,
                nullptr),
        COMMAND(OptionsPHPInserterEdit, OptionsInserterClick, "&Edit Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsPHPInserterReload, OptionsInserterClick, "&Reload Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsUserInserterEdit, OptionsInserterClick, "&Edit Configuration", nullptr, nullptr, nullptr),
        COMMAND(OptionsUserInserterReload, OptionsInserterClick, "&Reload Configuration", nullptr, nullptr, nullptr),
        COMMAND(HelpStartupTips, HelpStartupTipsClick, "Startup Tips", nullptr, nullptr, nullptr),
    };
    return rows;
}
