// The whole command surface of the main window, offscreen: every item of the
// menu tables is present with its caption, shortcut and place, or named in the
// one list of commands still to come; keys are unique; toolbar buttons have
// images; each toggle flips its bits, stores them and shows its effect on the
// window; the option and logging commands.
#include "mainwindow/TZNTQEForm.h"

#include "core/MessageSink.h"
#include "core/Settings.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "core/volatileclass.h"
#include "dialogs/EditorOptionsForm.h"
#include "engine/EngineBinding.h"
#include "mainwindow/DocumentTabStrip.h"
#include "mainwindow/DropWindows.h"
#include "foundation/QVRegistryExW.h"
#include "mainwindow/EditingCommands.h"
#include "mainwindow/MenuLayout.h"
#include "mainwindow/ResultsWindow.h"
#include "mainwindow/ViewToggles.h"
#include "platform/EditDocument.h"
#include "platform/EditView.h"
#include "editing/SpellChecker.h"
#include "window_test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace vandrel::mainwindow;

namespace {

using vandrel::test::standInEngine;

// One message box as the program asked for it. The texts are copies, so a test can read them after
// the command that passed them has returned.
struct Box {
    std::u16string title, instruction, content;
};
// The boxes since the last clear, oldest first. Tests clear the list before a command when the
// number of boxes matters, since the start of the window can add some.
std::vector<Box> g_boxes;
// What recordBox returns as the pressed button for every box until it is changed; SetUp puts it
// back to 1. The log test uses 6 for Yes and 7 for No.
int g_answer = 1;

// Stands in for the message box on screen: it records the texts and returns at once, so a command
// that asks something does not wait for a user. A null text is recorded as an empty one, because a
// std::u16string cannot be built from a null pointer.
int recordBox(void *, const char16_t *content, const char16_t *title, unsigned, const char16_t *instruction,
              QVTDInfo *)
{
    g_boxes.push_back({title ? title : u"", instruction ? instruction : u"", content ? content : u""});
    return g_answer;
}

// The menu tables: parent, item, caption, shortcut, whether it is a submenu.
// An empty parent is a hidden item that only carries its key.
struct MenuItem {
    // The object name of the menu that holds the item. It is checked twice, against the layout
    // table and against the built menu.
    const char *parent;
    const char *name;
    // Compared character by character, so it includes the access key's ampersand, the dots and,
    // where the caption has one, the tab before a key's name.
    const char *caption;
    // The key in the toolkit's portable spelling, empty when the item has none of its own. Cut,
    // Copy and Paste name their keys only in the caption, so their entry here is empty and the
    // action must have no shortcut.
    const char *shortcut;
    bool submenu;
};

// The expected menus, written out by hand and not taken from the layout table, so that a slip in
// that table shows as a difference. A submenu has a row of its own under its parent, and its name
// then serves as the parent of its items. The order of the rows is not checked, only each item's
// caption, key and place.
const MenuItem kMenuItems[] = {
    {"MainFileSubmenu", "FileNew", "&New", "Ctrl+N", false},
    {"MainFileSubmenu", "FileNewFromTemplate", "New from &Template", "", true},
    {"MainFileSubmenu", "FileOpen", "&Open...", "Ctrl+O", false},
    {"MainFileSubmenu", "FileOpenWithEncoding", "Open with Encoding...", "", false},
    {"MainFileSubmenu", "FileRecentFiles", "Open Recent &File", "", true},
    {"MainFileSubmenu", "FileOpenFromRecentFolder", "Open from Recent Fol&der...", "", true},
    {"MainFileSubmenu", "FileOpenFromTheWeb", "Open from the We&b...", "Shift+Ctrl+O", false},
    {"MainFileSubmenu", "FileReload", "&Reload", "Shift+Ctrl+R", false},
    {"MainFileSubmenu", "FileReloadAll", "R&eload All", "", false},
    {"MainFileSubmenu", "FileSave", "&Save", "Ctrl+S", false},
    {"MainFileSubmenu", "FileSaveWithEncoding", "Save with Encoding...", "", false},
    {"MainFileSubmenu", "FileSaveAs", "Save &As...", "Shift+Ctrl+S", false},
    {"MainFileSubmenu", "FileSaveAsToRecentFolder", "Save As to Recent Folder...", "", true},
    {"MainFileSubmenu", "FileSaveAll", "Sa&ve All", "", false},
    {"MainFileSubmenu", "FileSaveCopy", "Save Cop&y/Backup...", "", false},
    {"MainFileSubmenu", "FileClose", "&Close", "Ctrl+W", false},
    {"MainFileSubmenu", "FileCloseComplete", "Close Co&mplete", "", false},
    {"MainFileSubmenu", "FileCloseAll", "C&lose All", "Shift+Ctrl+W", false},
    {"MainFileSubmenu", "FileCopyPathToClipboard", "Copy File Path to Clipboard", "", false},
    {"MainFileSubmenu", "FileOpenFileLocation", "Open File Location", "", false},
    {"MainFileSubmenu", "FilePrint", "&Print...", "Ctrl+P", false},
    {"MainFileSubmenu", "FilePrintPreview", "Print Previe&w", "", false},
    {"MainFileSubmenu", "FilePrintOptionsSubmenu", "Pr&int Options", "", true},
    {"FilePrintOptionsSubmenu", "FilePrintHiddenText", "Print &Hidden/Folded Text", "", false},
    {"FilePrintOptionsSubmenu", "FilePrintLineNumbers", "Print &Line Numbers", "", false},
    {"FilePrintOptionsSubmenu", "FilePrintSpecialChars", "Print &Special Symbols", "", false},
    {"FilePrintOptionsSubmenu", "FilePageSetup", "&Page Setup...", "", false},
    {"FilePrintOptionsSubmenu", "FilePrinterSetup", "P&rinter Setup...", "", false},
    {"MainFileSubmenu", "FileExit", "E&xit", "Alt+F4", false},
    {"Edit1", "EditUndo", "&Undo", "Ctrl+Z", false},
    {"Edit1", "EditRedo", "&Redo", "Ctrl+Y", false},
    {"Edit1", "EditUndoLastMajorChange", "Undo Last Major Change/Last Tool", "", false},
    {"Edit1", "EditRedoLastMajorChange", "Redo Last Major Change/Last Tool", "", false},
    {"Edit1", "EditCut", "Cu&t (Ctrl+X)", "", false},
    {"Edit1", "EditCopy", "&Copy (Ctrl+C)", "", false},
    {"Edit1", "EditPaste", "&Paste (Ctrl+V)", "", false},
    {"Edit1", "FoldSubmenu", "Fol&d", "", true},
    {"FoldSubmenu", "EditFoldFoldAllTopFolds", "Fold All Top Folds", "", false},
    {"FoldSubmenu", "EditFoldFoldAllHere", "Fold All Here", "", false},
    {"FoldSubmenu", "EditFoldFoldAll", "Fold All", "", false},
    {"FoldSubmenu", "EditFoldFoldCurrentTop", "Fold Current Top", "", false},
    {"FoldSubmenu", "EditFoldFoldTopsHere", "Fold Tops Here", "", false},
    {"FoldSubmenu", "EditFoldUnfoldAllTopFolds", "Unfold All Top Folds", "", false},
    {"FoldSubmenu", "EditFoldUnfoldAllHere", "Unfold All Here", "", false},
    {"FoldSubmenu", "EditFoldUnfoldAll", "Unfold All", "", false},
    {"FoldSubmenu", "EditFoldUnfoldTopsHere", "Unfold Tops Here", "", false},
    {"Edit1", "EditSelection", "&Selection", "", true},
    {"Edit1", "EditSelectAll", "Se&lect All", "Ctrl+A", false},
    {"Edit1", "EditGoToLine", "Go to Line/Char...", "Ctrl+G", false},
    {"Edit1", "EditGotoBookmark", "&Goto Bookmark", "", true},
    {"Edit1", "EditToggleBookmark", "Toggle &Bookmark", "", true},
    {"Edit1", "SpTBXSubmenuItem4", "&Advanced", "", true},
    {"SpTBXSubmenuItem4", "EditDeleteLine", "Delete Entire Line", "Shift+Ctrl+Y", false},
    {"SpTBXSubmenuItem4", "EditDeleteToEndOfLine", "Delete to End of Line", "Shift+Ctrl+Del", false},
    {"SpTBXSubmenuItem4", "EditDeleteWordToLeft", "Delete Word to Left", "Ctrl+Backspace", false},
    {"SpTBXSubmenuItem4", "EditDeleteWordToRight", "Delete Word to Right", "Ctrl+Del", false},
    {"SpTBXSubmenuItem4", "EditDuplicateLine", "Duplicate Line", "Ctrl+D", false},
    {"Search1", "SearchFind", "&Find...", "Ctrl+F", false},
    {"Search1", "SearchFindAgain", "Find/Replace &Next", "F3", false},
    {"Search1", "SearchReplace", "&Replace...", "Ctrl+R", false},
    {"Search1", "SearchReplaceAllOpen", "Replace in &All Open Documents...", "", false},
    {"Search1", "SearchReplaceIInAllOptions", "Replace in All &Options", "", true},
    {"SearchReplaceIInAllOptions", "SearchDisplayContinueMessage", "Display &Continue Message", "", false},
    {"Search1", "ViewLastReplaceAllOpenResults", "&View Last Replace All Open Results", "", false},
    {"Search1", "SearchFindMatchingTag", "Find Matching Tag", "Ctrl+M", false},
    {"MainViewSubmenu", "ViewFullScreen", "&Full Screen", "F11", false},
    {"MainViewSubmenu", "ViewStatusBar", "Status &Bar", "", false},
    {"MainViewSubmenu", "ViewEditorSubmenu", "&Editor", "", true},
    {"ViewEditorSubmenu", "ViewGutterBars", "&Gutter Bars", "", true},
    {"ViewGutterBars", "ViewBookmarkGutter", "&Bookmark", "", false},
    {"ViewGutterBars", "ViewFoldBar", "Code &Folding", "", false},
    {"ViewGutterBars", "ViewLineNumbers", "&Line Numbers", "", false},
    {"ViewGutterBars", "ViewAllGutterBars", "&All", "", false},
    {"ViewEditorSubmenu", "ViewHorzSplit", "H&orizontal Split View", "", false},
    {"ViewEditorSubmenu", "ViewLineHighlighting", "Message Line &Highlighting", "", false},
    {"ViewEditorSubmenu", "ViewMultiLineTabs", "Multi-line Document Tabs", "", false},
    {"ViewEditorSubmenu", "ViewRightMargin", "&Right Margin Line", "", false},
    {"ViewEditorSubmenu", "ViewSpecialSymbols", "Spe&cial Symbols", "", false},
    {"ViewEditorSubmenu", "ViewSplitView", "&Split View", "F10", false},
    {"ViewEditorSubmenu", "ViewWordWrap", "&Word Wrap", "", false},
    {"ViewEditorSubmenu", "ViewWordWrapAtMargin", "Wrap at Right &Margin Line", "", false},
    {"ViewEditorSubmenu", "ViewWrapBookmark", "Wrap S&ymbol", "", false},
    {"MainViewSubmenu", "ViewMenus", "&Menus", "", true},
    {"ViewMenus", "ViewMenusDragAndDrop", "&Drag and Drop", "", false},
    {"ViewMenus", "ViewMenusDynamicHelp", "Dynamic &Help", "", false},
    {"ViewMenus", "ViewMenusTag", "&Tags", "", false},
    {"MainViewSubmenu", "ViewWindows", "&Windows", "", true},
    {"ViewWindows", "ViewMessage", "&Message", "", false},
    {"ViewWindows", "ViewResults", "Re&sults", "F9", false},
    {"MainViewSubmenu", "ViewToolbars", "&Toolbars", "", true},
    {"ViewToolbars", "ViewInserters", "&Inserters", "", true},
    {"ViewInserters", "ViewCSSInserter", "&CSS", "", false},
    {"ViewInserters", "ViewTagInserter", "&HTML", "", false},
    {"ViewInserters", "ViewJavaScriptInserter", "&JavaScript", "", false},
    {"ViewInserters", "ViewPHPInserter", "&PHP", "", false},
    {"ViewInserters", "ViewUserInserter", "&User", "", false},
    {"ViewInserters", "ViewInsertersAll", "All", "", false},
    {"ViewInserters", "ViewInsertersNone", "None", "", false},
    {"ViewToolbars", "ViewToolbarsEditor", "&Editor", "", false},
    {"ViewToolbars", "ViewToolbarsFile", "&File", "", false},
    {"ViewToolbars", "ViewToolbarsMain", "&Main", "", false},
    {"ViewToolbars", "ViewToolbarsAll", "&All", "", false},
    {"ViewToolbars", "ViewToolbarsNone", "&None", "", false},
    {"ViewToolbars", "ViewToolbarsLockToolbars", "Loc&k Toolbars", "", false},
    {"MainViewSubmenu", "ViewExternalViewer", "View with Browser/Extern&al Viewer", "Alt+F8", false},
    {"MainViewSubmenu", "ViewRefreshMainWindow", "Refresh Main Window", "", false},
    {"MainViewSubmenu", "ViewPreviousDocument", "&Previous Document", "Shift+Ctrl+Tab", false},
    {"MainViewSubmenu", "ViewNextDocument", "Ne&xt Document", "Ctrl+Tab", false},
    {"MainViewSubmenu", "ViewFirstDocument", "Fi&rst Document", "", false},
    {"MainViewSubmenu", "ViewLastDocument", "&Last Document", "", false},
    {"MainViewSubmenu", "ViewPreviousMessage", "Previ&ous Message", "Alt+Up", false},
    {"MainViewSubmenu", "ViewNextMessage", "&Next Message", "Alt+Down", false},
    {"MainViewSubmenu", "ViewLog", "&View Validation Log", "", false},
    {"DragAndDropMenu", "DragDropViewDragDropWindow", "Vie&w Drag and Drop Window", "", false},
    {"DragAndDropMenu", "DragDropUseTool", "Use Selected &Tool on Dropped Files", "", false},
    {"DragAndDropMenu", "DragDropUseValidator", "Use &Validator on Dropped Files", "Ctrl+F2", false},
    {"DragAndDropMenu", "RevalidateLastDocument1", "&Revalidate Last Document", "F12", false},
    {"DragAndDropMenu", "DragDropOptions", "&Drag and Drop Options...", "", false},
    {"Tools1", "ToolsSpellCheck", "S&pell Check...", "F7", false},
    {"Tools1", "ToolsSpellCheckAll", "Spell Check All...", "Shift+F7", false},
    {"Tools1", "ToolsTidy", "Pretty Print/Fix Dialog...", "Ctrl+F11", false},
    {"Tools1", "ToolsTidyNoDialog", "Pretty Print/Fix", "Ctrl+F12", false},
    {"Tools1", "ToolsConvert", "&Convert Text File Format...", "Ctrl+F9", false},
    {"Tools1", "ToolsLowercase", "Quick &Lowercase Tags", "Ctrl+F6", false},
    {"Tools1", "ToolsQuote", "Quick &Quote Attribute Values", "Ctrl+F10", false},
    {"Tools1", "ToolsStrip", "Quick &Remove Tags/Extract Text", "Ctrl+F8", false},
    {"Tools1", "ToolsUppercase", "Quick &Uppercase Tags", "", false},
    {"Tools1", "ToolsTemplate", "&Template", "Ctrl+F7", false},
    {"Tools1", "EditWithUltraEdit", "Edit with Outside Editor", "", false},
    {"Tools1", "ToolsToolsOptions", "Tools &Options...", "", false},
    {"Tools1", "ToolsHelp", "&Help with Tools", "", false},
    {"Options", "OptionsLiveSpell", "Live Spelling", "", false},
    {"Options", "OptionsSyntaxHighlighting", "&Syntax Highlighting", "", false},
    {"Options", "OptionsWordWrap", "&Word Wrap", "", false},
    {"Options", "OptionsWrapAtMargin", "Wrap at Right &Margin Line", "", false},
    {"Options", "OptionsEditorOptions", "&Editor Options...", "Ctrl+F3", false},
    {"Options", "OptionsValidatorEngineOptions", "&Validator Engine Options", "", true},
    {"OptionsValidatorEngineOptions", "OptionsValidatorEngineOptions2", "&Options...", "Ctrl+F4", false},
    {"OptionsValidatorEngineOptions", "OptionsEnableAccessibilityChecking", "Enable &Accessibility Checking", "", false},
    {"OptionsValidatorEngineOptions", "OptionsEnableCSSChecking", "Enable &CSS Syntax Checking", "", false},
    {"OptionsValidatorEngineOptions", "OptionsEnableHTMLTidy", "Enable &HTML Tidy Messages", "", false},
    {"OptionsValidatorEngineOptions", "OptionsEnableJavaScript", "Enable Ja&vaScript Lint Messages", "", false},
    {"OptionsValidatorEngineOptions", "OptionsEnableJSLint", "Enable &JSLint Messages", "", false},
    {"OptionsValidatorEngineOptions", "OptionsEnableNsgmls", "Enable &Nsgmls Messages", "", false},
    {"OptionsValidatorEngineOptions", "OptionsEnablePHP", "Enable &PHP Syntax Messages", "", false},
    {"Options", "OptionsLogging", "&Logging", "", true},
    {"OptionsLogging", "OptionsLoggingEnable", "&Enable Logging", "Alt+F5", false},
    {"OptionsLogging", "OptionsLoggingView", "&View Log", "", false},
    {"OptionsLogging", "OptionsLoggingDelete", "&Delete Log", "", false},
    {"Options", "TBSubmenuItem7", "&Inserters", "", true},
    {"TBSubmenuItem7", "OptionsCSSInserter", "&CSS", "", true},
    {"OptionsCSSInserter", "OptionsCSSInserterEdit", "&Edit Configuration", "", false},
    {"OptionsCSSInserter", "OptionsCSSInserterReload", "&Reload Configuration", "", false},
    {"TBSubmenuItem7", "OptionsTagInserter", "&HTML", "", true},
    {"OptionsTagInserter", "OptionsTagInserterEdit", "&Edit Configuration", "", false},
    {"OptionsTagInserter", "OptionsTagInserterReload", "&Reload Configuration", "", false},
    {"TBSubmenuItem7", "OptionsJavaScriptInserter", "&JavaScript", "", true},
    {"OptionsJavaScriptInserter", "OptionsJavaScriptInserterEdit", "&Edit Configuration", "", false},
    {"OptionsJavaScriptInserter", "OptionsJavaScriptInserterReload", "&Reload Configuration", "", false},
    {"TBSubmenuItem7", "OptionsPHPInserter", "&PHP", "", true},
    {"OptionsPHPInserter", "OptionsPHPInserterEdit", "&Edit Configuration", "", false},
    {"OptionsPHPInserter", "OptionsPHPInserterReload", "&Reload Configuration", "", false},
    {"TBSubmenuItem7", "OptionsUserInserter", "&User", "", true},
    {"OptionsUserInserter", "OptionsUserInserterEdit", "&Edit Configuration", "", false},
    {"OptionsUserInserter", "OptionsUserInserterReload", "&Reload Configuration", "", false},
    {"HelpAbout", "HelpContents", "&Help Contents", "Ctrl+F1", false},
    {"HelpAbout", "HelpOnline", "O&nline Help Contents", "", false},
    {"HelpAbout", "HelpGettingStarted", "&Getting Started", "", false},
    {"HelpAbout", "HelpStartupTips", "Startup Tips", "", false},
    {"HelpAbout", "HelpCheckVersion", "Check for &Updates", "", false},
    {"HelpAbout", "CopyProgramInfoToClipboard", "Copy Program Info to Clipboard", "", false},
    {"HelpAbout", "Links", "&Links", "", true},
    {"HelpAbout", "HelpAboutZNT", "&About Vandrel", "", false},
    {"ResultsPopupOptionsPopup", "ResultsPopupOptionsJumpToFirst", "&Jump to First Error or Warning After Validating",
     "", false},
    {"ResultsPopupOptionsPopup", "ResultsPopupOptionsSelectText", "&Select the Message's Text", "", false},
    {"ResultsPopupOptionsPopup", "ResultsPopupOptionsShowMessageWindow", "Show &Message Window", "", false},
    {"ResultsPopupOptionsPopup", "ResultsPopupOptionsSingleClickFocus", "Single &Click Focus", "", false},
    {"ResultsPopupOptionsPopup", "ResultsPopupOptionsMsgWindowShowsAll",
     "Message Window Shows &All Messages of the Line", "", false},
    {"ResultsPopupOptionsPopup", "SpTBXItem9", "More &Options...", "", false},
    {"ResultsPopupMenu", "HideResultsWindow", "&Hide Results Window\tF9", "", false},
    {"ResultsPopup", "ResultsPopupHideResultsWindow", "&Hide Results Window\tF9", "", false},
    {"", "EditRedoHidden", "Redo", "Shift+Ctrl+Z", false},
    {"", "EditHiddenShiftPlusEnter", "Hidden Shift+Enter", "Shift+Return", false},
    {"", "SpTBXItem1", "Hiddent Unindent", "Shift+Ctrl+U", false},
    {"", "SpTBXItem2", "Hiddent Indent", "Shift+Ctrl+I", false},
    {"", "SpTBXItem8", "Hiddent Unindent 2", "Shift+Tab", false},
    {"", "EditHiddenCut", "Hidden Cut with Shift+Del", "Shift+Del", false},
};

// Items whose commands are not built yet: each must be absent (a command
// that lands comes off this list).
const std::set<std::string, std::less<>> kStillToCome = {
};

// Items left out on purpose, with the reason.
const std::map<std::string, const char *, std::less<>> kLeftOut = {
    {"SpTBXItem1", "Shift+Ctrl+U is the Tags menu's \"&ul\"; Shift+Tab unindents"},
    {"SpTBXItem8", "the editors' own Shift+Tab unindents selected lines"},
};

// The object name and caption of each menu that must hang in the menu bar. Their access keys, such
// as Alt+F for "&File" and Alt+W for "Vie&w", are checked against the shortcuts of the window's
// actions.
const char *const kMenuBarMenus[][2] = {
    {"MainFileSubmenu", "&File"}, {"Edit1", "&Edit"},      {"Search1", "&Search"},     {"MainViewSubmenu", "Vie&w"},
    {"TagsMenu", "T&ags"},        {"DragAndDropMenu", "&Drag and Drop"}, {"Tools1", "&Tools"},
    {"ValidateMenu", "&Validate"}, {"Options", "&Options"}, {"HelpAbout", "&Help"},
};

// The toolbar and the button that must lie in it. The button is searched inside that toolbar, so
// one that moved to another toolbar counts as missing.
const char *const kToolbarButtons[][2] = {
    {"FileToolbarSPX", "FileNewBtn"},       {"FileToolbarSPX", "FileOpenBtn"},
    {"FileToolbarSPX", "FileOpenFromTheWebBtn"}, {"FileToolbarSPX", "FileCloseBtn"},
    {"FileToolbarSPX", "FileReloadBtn"},    {"FileToolbarSPX", "FileSaveBtn"},
    {"FileToolbarSPX", "FileSaveAllBtn"},   {"FileToolbarSPX", "FilePrintSubmenuBtn"},
    {"FileToolbarSPX", "HelpContentsBtn"},  {"MainToolbarSPX", "ValidateBigBtn"},
    {"MainToolbarSPX", "EditUndoBtn"},      {"MainToolbarSPX", "EditRedoBtn"},
    {"MainToolbarSPX", "EditCutBtn"},       {"MainToolbarSPX", "EditCopyBtn"},
    {"MainToolbarSPX", "EditPasteBtn"},     {"MainToolbarSPX", "SearchFindBtn"},
    {"MainToolbarSPX", "SearchReplaceBtn"}, {"MainToolbarSPX", "SpellCheckBigBtn"},
    {"EditorToolbarSPX", "FileCloseSmallBtn"}, {"EditorToolbarSPX", "ViewExternalBtn"},
    {"EditorToolbarSPX", "ViewLineNumbersBtn"}, {"EditorToolbarSPX", "OptionsWordWrapBtn"},
    {"EditorToolbarSPX", "LineHighlightButton"}, {"EditorToolbarSPX", "ViewSymbolsBtn"},
    {"EditorToolbarSPX", "ViewSplitViewBtn"}, {"EditorToolbarSPX", "ViewHorzSplitBtn"},
    {"EditorToolbarSPX", "SpellCheckSmallBtn"}, {"EditorToolbarSPX", "ValidateBtn"},
    {"EditorToolbarSPX", "IndentBtn"},      {"EditorToolbarSPX", "UnindentBtn"},
    {"EditorToolbarSPX", "ViewFullScreenBtn"}, {"EditorToolbarSPX", "SpTBXItem4"},
    {"EditorToolbarSPX", "SpTBXItem7"},
};

// Each test makes a new program object and then its own window through build(). Settings are
// changed directly in the words behind prgptr, and a test that does so has to apply them or open
// the menu before it looks at the window.
class CommandSurfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vandrel::test::startOffscreenApplication("command_surface_test"); }
    void SetUp() override
    {
        g_boxes.clear();
        g_answer = 1;
        // The recorder is in place before the program object and the window are made, so boxes
        // shown during the start are recorded as well and do not block the run.
        vandrel::setMessageBoxHandler(&recordBox);
        new prgclass(prgptr);
        vandrel::test::pointProgramFolderAtBuild();
    }
    void TearDown() override
    {
        vandrel::test::closeWindowAndProgram();
        pfnZNTGetFlag = nullptr;
        pfnZNTSetFlag = nullptr;
        pfnZNTGetStringW = nullptr;
    }
    TZNTQEForm *build()
    {
        TZNTQEForm::loadEngine = &standInEngine;
        auto *form = new TZNTQEForm();
        // A fixed size gives the splitters and toolbars the same room in each run.
        form->resize(1000, 700);
        prgptr->vol->ready = 1;
        return form;
    }
    // Looks for a descendant at any depth that has both the type and the object name, and gives
    // null when there is none. Tests that use the result directly rely on the window having built
    // the object.
    template <typename T>
    static T *child(TZNTQEForm *form, const char *name)
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }
    // Clicks the row's item twice (from both states of its bits): each click
    // changes the bits as the row says and stores the changed words; the check
    // mark, read as a menu holding the item opens, and the effect on the
    // window follow the bits. An item that only acts has no check mark.
    static void expectToggle(TZNTQEForm *form, const ToggleRow &row, const std::function<bool()> &effect);
    // A new blank document or the fixture page, made read-only or writable;
    // the view that shows it.
    static EditView *openPage(TZNTQEForm *form, bool blank, bool readOnly)
    {
        if (blank)
            form->commands().action("FileNew")->trigger();
        else if (vandrel::test::openInWindow(form, vandrel::test::fixturePath("page.html")) != 0)
            return nullptr;
        // Read only after the page is opened, because opening it can change which view is active.
        // The read-only state is set on the document behind the view, and it is set in both
        // directions, so nothing is left over from an earlier case.
        EditView *view = form->ActiveEditView;
        if (view)
            view->editDocument()->setReadOnly(readOnly);
        return view;
    }
};

// The object named name: an action of the command table, else a menu.
QString captionOf(TZNTQEForm *form, const char *name, bool &found)
{
    // Actions come before menus, so a name found among the actions gives the action's text. The
    // separate flag tells a missing object from one whose caption is empty.
    if (QAction *action = form->commands().action(name)) {
        found = true;
        return action->text();
    }
    if (QMenu *menu = form->commands().menu(name)) {
        found = true;
        return menu->title();
    }
    found = false;
    return {};
}

TEST_F(CommandSurfaceTest, EveryItemOfTheMenuTablesIsPresentInItsPlaceOrStillToCome)
{
    TZNTQEForm *form = build();
    // The results window's pop-up menus come with the window.
    form->resultsWindow();
    for (const MenuItem &item : kMenuItems) {
        SCOPED_TRACE(item.name);
        // Items left out on purpose are settled first, since they would otherwise be reported as
        // missing. Should one appear after all, the test fails, so the list cannot go out of date
        // unnoticed.
        if (kLeftOut.count(item.name)) {
            EXPECT_EQ(form->commands().action(item.name), nullptr) << "left out, yet present";
            continue;
        }
        bool found = false;
        const QString caption = captionOf(form, item.name, found);
        if (kStillToCome.count(item.name)) {
            EXPECT_FALSE(found) << "built now: take it off the list of commands still to come";
            continue;
        }
        if (!found) {
            // Recorded without ending the test, so one run lists each missing item and not just
            // the first.
            ADD_FAILURE() << "missing, and not listed as still to come";
            continue;
        }
        EXPECT_EQ(caption.toStdString(), item.caption);
        // Only entries that are actions get here; a submenu has no action under its name in the
        // command table and so no key to compare. An empty shortcut text gives an empty key
        // sequence, which an action without a key also has.
        if (QAction *action = form->commands().action(item.name)) {
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut), QKeySequence::PortableText))
                << "shortcut";
            // A hidden item has no menu through which its key could work, so it has to be added to
            // the window itself. It has no place either, and the checks below are skipped for it.
            if (!*item.parent) {
                // A key without an item works from the window.
                EXPECT_TRUE(form->actions().contains(action));
                continue;
            }
        }
        EXPECT_EQ(layoutParentOf(item.name), std::string_view(item.parent)) << "place";
        QMenu *parent = form->commands().menu(item.parent);
        ASSERT_NE(parent, nullptr) << item.parent;
        QAction *entry = form->commands().action(item.name);
        // A submenu stands in its parent as the action the menu itself owns, so that action is
        // looked for when the name is not a command.
        if (!entry)
            entry = form->commands().menu(item.name)->menuAction();
        EXPECT_TRUE(parent->actions().contains(entry)) << "not in " << item.parent;
    }
    for (const auto &[name, caption] : kMenuBarMenus) {
        auto *menu = child<QMenu>(form, name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(menu->title().toStdString(), caption);
        EXPECT_TRUE(form->menuBar()->actions().contains(menu->menuAction())) << name;
    }
}

TEST_F(CommandSurfaceTest, NoTwoCommandsShareAKeyAndEveryToolbarButtonHasAnImageAtEverySize)
{
    TZNTQEForm *form = build();
    // Maps each key to the name of the action that was met with it first.
    std::map<QKeySequence, QString> owners;
    // The window's own actions bring in the keys without a menu item; the loop adds the items of
    // the menus found below the menu bar.
    QList<QAction *> actions = form->actions();
    for (QMenu *menu : form->menuBar()->findChildren<QMenu *>())
        actions += menu->actions();
    for (QAction *action : actions) {
        if (action->shortcut().isEmpty())
            continue;
        const auto [at, added] = owners.emplace(action->shortcut(), action->objectName());
        // The same action can be met several times, on the window and in more than one menu, so a
        // repeated key counts as a clash only when the names differ. A first owner without a name
        // is passed over.
        if (!added && at->second != action->objectName() && !at->second.isEmpty())
            ADD_FAILURE() << action->shortcut().toString().toStdString() << " is both "
                          << at->second.toStdString() << " and " << action->objectName().toStdString();
    }
    for (const auto &[toolbar, button] : kToolbarButtons) {
        SCOPED_TRACE(button);
        if (kStillToCome.count(button))
            continue;
        auto *bar = child<QToolBar>(form, toolbar);
        ASSERT_NE(bar, nullptr);
        auto *widget = bar->findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_NE(widget, nullptr) << "missing, and not listed as still to come";
        // The image is taken from the action behind the button, so this also requires that the
        // button has an action.
        const QIcon icon = widget->defaultAction()->icon();
        // An icon can have an image for one size and none for another, so small and large toolbar
        // sizes are asked for separately.
        for (int size : {16, 24, 32, 48})
            EXPECT_FALSE(icon.pixmap(size, size).isNull()) << size;
    }
}

TEST_F(CommandSurfaceTest, NoKeyOfAnyItemIsTheAccessKeyOfAMenuOfTheMenuBar)
{
    // Alt and a menu's access key opens that menu, whichever menus show at
    // the moment: no item of the window may take those keys (Close Complete
    // once had Alt+W, the View menu's key, and closed documents instead).
    TZNTQEForm *form = build();
    // The keys that open a menu of the menu bar, with the caption for the failure text.
    std::map<QKeySequence, QString> menuKeys;
    for (QAction *menu : form->menuBar()->actions()) {
        // The key comes from the letter after the ampersand, Alt+F for "&File"; a caption without
        // one gives an empty key and is left out.
        const QKeySequence key = QKeySequence::mnemonic(menu->text());
        if (!key.isEmpty())
            menuKeys.emplace(key, menu->text());
    }
    // Two menus with the same letter would share one entry, so the count also checks that the
    // letters differ: the ten menus listed above need ten keys, here F, E, S, W, A, D, T, V, O and
    // H.
    EXPECT_GE(menuKeys.size(), std::size(kMenuBarMenus));
    for (const auto &[menu, caption] : kMenuBarMenus)
        EXPECT_TRUE(menuKeys.count(QKeySequence::mnemonic(QString::fromUtf8(caption)))) << caption;
    // Searches the whole window, so actions that lie in no visible menu are covered too.
    for (QAction *action : form->findChildren<QAction *>()) {
        // An action can have several keys, and an alternative one would take the menu's key just
        // as the first would.
        for (const QKeySequence &key : action->shortcuts()) {
            const auto it = menuKeys.find(key);
            // The text after the check is built only when the check fails, so the iterator is not
            // read when nothing was found.
            EXPECT_TRUE(it == menuKeys.end())
                << action->objectName().toStdString() << " takes " << key.toString().toStdString() << ", the key of "
                << it->second.toStdString();
        }
    }
}

// Reads a setting back from the store, past the copy in memory, so a test can tell a changed word
// from a saved one. The key and the name are those the program itself writes under.
std::uint32_t storedValue(const char16_t *key, const char16_t *name)
{
    QVRegistryExW &registry = *prgptr->globalConfig.registry;
    registry.reset(false);
    registry.registry->setRootKey(HKEY_CURRENT_USER);
    // The start value is what comes back when the key cannot be opened. It is a conspicuous
    // number, so a missing key is not taken for a stored 0.
    unsigned value = 0xDEADBEEF;
    if (registry.openKeyReadOnly(key))
        registry.readUnsigned(name, value, 0);
    registry.closeKey();
    registry.close();
    return value;
}

// Gives a reference to the live word, so each call sees its present value. It is also handed to
// toggleChecked as the function that looks up a row's words.
std::uint32_t &wordOf(FlagWord which)
{
    return TZNTQEForm::flagWord(which);
}

// The name a word is stored under. The Options word leaves the switch and gets Flags40, the same
// name as the interface word; the two are kept apart by the key they lie in, which expectToggle
// chooses.
const char16_t *storedName(FlagWord which)
{
    switch (which) {
    case FlagWord::Flags40: return u"Flags40";
    case FlagWord::Flags2V45: return u"Flags2V45";
    case FlagWord::Flags3: return u"Flags3";
    case FlagWord::Flags4: return u"Flags4";
    case FlagWord::Flags5: return u"Flags5";
    case FlagWord::TextInserterFlags: return u"TextInserterFlags";
    case FlagWord::Options: break;
    }
    return u"Flags40";
}

void CommandSurfaceTest::expectToggle(TZNTQEForm *form, const ToggleRow &row, const std::function<bool()> &effect)
{
    SCOPED_TRACE(row.item);
    QAction *item = form->commands().action(row.item);
    if (!item)
        return; // its place in the menus is checked above
    // Two rounds test a flip in both directions. Bits 0x8 that start clear are set after the first
    // click and clear again after the second, so a flipping row also leaves its word as it found
    // it. A row that sets or clears must give the same result both times.
    for (int round = 0; round < 2; ++round) {
        // The words before the click, one entry for each word. When two targets of a row lie in
        // the same word, both are measured from the same starting value.
        std::map<FlagWord, std::uint32_t> before;
        for (const WordBits &target : row.targets)
            if (target.bits)
                before.emplace(target.word, wordOf(target.word));
        // Triggered as from the menu or its key. The checks that follow read the words directly,
        // so the command has to finish its change before trigger returns.
        item->trigger();
        for (const WordBits &target : row.targets) {
            // A target without bits is an empty slot of the row and has nothing to check.
            if (!target.bits)
                continue;
            const std::uint32_t now = wordOf(target.word);
            // With bits 0x20 and a word of 0x21, a flip gives 0x01, setting gives 0x21 and
            // clearing gives 0x01. The value before the click decides the result only for a flip.
            const std::uint32_t expected = row.op == ToggleOp::Flip  ? before[target.word] ^ target.bits
                                           : row.op == ToggleOp::Set ? before[target.word] | target.bits
                                                                     : before[target.word] & ~target.bits;
            // Another target of the same word may have changed it too.
            EXPECT_EQ(now & target.bits, expected & target.bits) << "round " << round;
            // The Options word is stored under the options key, the others under the interface
            // key.
            const char16_t *key = target.word == FlagWord::Options ? vandrel::settings::kOptionsKey
                                                                   : vandrel::settings::kInterfaceKey;
            // Here the whole word is compared, not only the row's bits, so the store must hold the
            // word exactly as it is in memory after the click.
            EXPECT_EQ(storedValue(key, storedName(target.word)), now) << "stored, round " << round;
        }
        if (row.checkMark) {
            // Check marks are brought up to date when a menu opens. The signal is sent for each
            // menu that holds the item, without putting a menu on the screen.
            for (QObject *holder : item->associatedObjects())
                if (auto *menu = qobject_cast<QMenu *>(holder))
                    emit menu->aboutToShow();
            EXPECT_TRUE(item->isCheckable());
            EXPECT_EQ(item->isChecked(), toggleChecked(row, wordOf)) << "round " << round;
        } else {
            EXPECT_FALSE(item->isCheckable()) << "an item that only acts";
        }
        // The effect has to answer in the sense of the check mark, not of the thing shown. That is
        // why the items that hide something probe for its not being visible. An empty function
        // means the row has nothing to see.
        if (effect) {
            EXPECT_EQ(effect(), toggleChecked(row, wordOf)) << "on the window, round " << round;
        }
    }
}

TEST_F(CommandSurfaceTest, EachToggleFlipsItsBitsStoresThemAndShowsItsEffect)
{
    TZNTQEForm *form = build();
    // A child counts as visible only when its window is shown, so without this the visibility
    // probes would all say no.
    form->show();
    // The split view and the results window start shown, so that the
    // horizontal split and the message window can show their effect.
    prgptr->iface->Flags40 |= 0x8000 | 0x400;
    // The words are changed directly here, which the window does not notice by itself, so the
    // settings are applied afterwards.
    prgptr->iface->Flags3 |= 0x20;
    form->ApplyViewSettings(0);
    // What each toggle shows on the window, read after the click; rows
    // without an entry change a setting that other commands read.
    const std::map<std::string, std::function<bool()>, std::less<>> effect = {
        {"ViewFullScreen", [form] { return bool(form->windowState() & Qt::WindowFullScreen); }},
        {"ViewResults", [form] { return form->ResultsPanel->isVisible(); }},
        {"ViewSplitView", [form] { return child<QWidget>(form, "LMDTabPanel2")->isVisible(); }},
        {"ViewHorzSplit",
         [form] { return child<QSplitter>(form, "BothLMDEditsPanel")->orientation() == Qt::Vertical; }},
        {"ViewMessage", [form] { return child<QDockWidget>(form, "MessagePanelSPX")->isVisible(); }},
        {"ViewStatusBar", [form] { return form->statusBar()->isVisible(); }},
        {"HideStatusBar", [form] { return !form->statusBar()->isVisible(); }},
        {"HideResultsWindow", [form] { return !form->ResultsPanel->isVisible(); }},
        {"ResultsPopupHideResultsWindow", [form] { return !form->ResultsPanel->isVisible(); }},
        {"ViewToolbarsEditor", [form] { return child<QToolBar>(form, "EditorToolbarSPX")->isVisible(); }},
        {"ViewToolbarsFile", [form] { return child<QToolBar>(form, "FileToolbarSPX")->isVisible(); }},
        {"ViewToolbarsMain", [form] { return child<QToolBar>(form, "MainToolbarSPX")->isVisible(); }},
        {"ViewToolbarsAll",
         [form] {
             // "All" holds only when the three toolbars are visible together; one hidden toolbar
             // makes it false.
             return child<QToolBar>(form, "EditorToolbarSPX")->isVisible() &&
                    child<QToolBar>(form, "FileToolbarSPX")->isVisible() &&
                    child<QToolBar>(form, "MainToolbarSPX")->isVisible();
         }},
        {"ViewToolbarsNone",
         [form] {
             // This is not the opposite of the probe for "All": with just one or two toolbars
             // visible both give false.
             return !child<QToolBar>(form, "EditorToolbarSPX")->isVisible() &&
                    !child<QToolBar>(form, "FileToolbarSPX")->isVisible() &&
                    !child<QToolBar>(form, "MainToolbarSPX")->isVisible();
         }},
        {"ViewToolbarsLockToolbars", [form] { return !child<QToolBar>(form, "FileToolbarSPX")->isMovable(); }},
        {"ViewMenusTag", [form] { return child<QMenu>(form, "TagsMenu")->menuAction()->isVisible(); }},
        {"OptionsLiveSpell", [form] { return form->editing().speller().options.liveSpelling; }},
        {"ResultsPopupOptionsShowMessageWindow",
         [form] { return child<QDockWidget>(form, "MessagePanelSPX")->isVisible(); }},
    };
    for (const ToggleRow &row : toggleRows()) {
        // Each row starts with the results window shown (Hide Results Window
        // hides it, and the message window lies in it).
        prgptr->iface->Flags40 |= 0x400;
        // The bit alone changes nothing on the window, and the row's first click must start from a
        // window that agrees with the words.
        form->ApplyViewSettings(0);
        // A row without a probe passes an empty function, and expectToggle then checks only the
        // bits, the store and the check mark.
        const auto probe = effect.find(row.item);
        expectToggle(form, row, probe != effect.end() ? probe->second : nullptr);
    }
}

// The toggles whose commands live with their own windows (the view settings,
// the drag-and-drop window, the inserter toolbars) flip, store and show in
// the same way as the table's rows.
TEST_F(CommandSurfaceTest, TogglesOfThePanelsAndInsertersFlipStoreAndShowToo)
{
    TZNTQEForm *form = build();
    form->show();
    // The probes for special symbols and message lines read the active view, so a document has to
    // be open before the cases run.
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("page.html")), 0);
    // Message lines are marked only while the results window shows.
    prgptr->iface->Flags40 |= 0x400;
    form->ApplyViewSettings(0);
    // Brings the marked lines in step with the settings just applied, so the first click on the
    // highlighting item starts from a window that agrees with its bit.
    form->UpdateMessageLineHighlighting();
    auto shown = [form](const char *name) {
        auto *bar = child<QToolBar>(form, name);
        // A toolbar that does not exist counts as not shown, so the probe also works for one that
        // is made only when it is first needed.
        return bar && bar->isVisible();
    };
    // The five toolbars that the items for all and for none have to show or hide together.
    const char *const inserters[] = {"TagInserterMenuSPX", "CSSInserterMenuSPX", "UserInserterMenuSPX",
                                     "JavaScriptInserterMenuSPX", "PHPInserterMenuSPX"};
    using W = FlagWord;
    constexpr ToggleOp flip = ToggleOp::Flip;
    struct Case {
        // The row is written out here, in the form of the toggle table, so expectToggle can treat
        // these items like the table's own. It describes what to expect and does not drive the
        // command.
        ToggleRow row;
        std::function<bool()> effect; // none: a setting other commands read
    };
    // The mask 0x7003 is 0x4000, 0x2000, 0x1000, 0x2 and 0x1 together, five bits for the five
    // inserter toolbars. JavaScript has 0x4000 and PHP 0x1000 of these. The items for all and for
    // none set or clear the mask as a whole, so their second click must change nothing, and they
    // carry no check mark.
    const Case cases[] = {
        {{"ViewSpecialSymbols", flip, {{W::Flags2V45, 0x8}}, Reapply::Nothing, 0, false},
         [form] { return form->ActiveEditView->whitespaceVisibility() == QsciScintilla::WsVisible; }},
        {{"ViewLineHighlighting", flip, {{W::Options, 0x20000000}}, Reapply::Nothing, 0, false},
         [form] { return form->ActiveEditView->messageLinesShown(); }},
        {{"DragDropViewDragDropWindow", flip, {{W::Flags40, 0x1000}}, Reapply::Nothing, 0, false},
         [form] { return form->DragDropForm && form->DragDropForm->isVisible(); }},
        {{"DragDropUseValidator", flip, {{W::Options, 0x1}}, Reapply::Nothing, 0, false}, nullptr},
        {{"DragDropUseTool", flip, {{W::Options, 0x2}}, Reapply::Nothing, 0, false}, nullptr},
        {{"ViewJavaScriptInserter", flip, {{W::TextInserterFlags, 0x4000}}, Reapply::Nothing, 0, false},
         [&] { return shown("JavaScriptInserterMenuSPX"); }},
        {{"ViewPHPInserter", flip, {{W::TextInserterFlags, 0x1000}}, Reapply::Nothing, 0, false},
         [&] { return shown("PHPInserterMenuSPX"); }},
        {{"ViewInsertersAll", ToggleOp::Set, {{W::TextInserterFlags, 0x7003}}, Reapply::Nothing, 0, false, false},
         [&] { return std::all_of(std::begin(inserters), std::end(inserters), shown); }},
        {{"ViewInsertersNone", ToggleOp::Clear, {{W::TextInserterFlags, 0x7003}}, Reapply::Nothing, 0, false, false},
         [&] { return std::none_of(std::begin(inserters), std::end(inserters), shown); }},
    };
    // The cases share one window. A flipping case is clicked twice and so hands it on as it was,
    // while the last two leave the inserters first shown and then hidden.
    for (const Case &c : cases)
        expectToggle(form, c.row, c.effect);
}

TEST_F(CommandSurfaceTest, TheResultsPopUpHoldsItsItemsInOrderAndItsOptionsFollowTheSettings)
{
    TZNTQEForm *form = build();
    ResultsWindow &results = *form->resultsWindow();
    QMenu *popup = results.ResultsPopupMenu;
    // Called directly, as happens when the menu is about to open, because the visible items are
    // only settled then.
    form->ResultsPopupMenuPopup(popup);
    QStringList shown;
    // Separators and hidden items are skipped. A submenu is listed under the name of its menu,
    // since that is the object the command table knows.
    for (QAction *item : popup->actions())
        if (!item->isSeparator() && item->isVisible())
            shown << (item->menu() ? item->menu()->objectName() : item->objectName());
    EXPECT_EQ(shown.join(u','), QStringLiteral("ResultsPopupValidateHTML,ResultsPopupClear,ResultsPopupRefresh,"
                                               "ResultsPopupCopyToClipboard,ResultsPopupExportLinksAll,"
                                               "ResultsPopupExportLinksBad,ResultsPopupOptionsPopup,HideResultsWindow,"
                                               "ResultsPopupQuickHelp"));
    QMenu *options = form->commands().menu("ResultsPopupOptionsPopup");
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->title(), QStringLiteral("&Options"));

    // The check marks are read from the settings each time the submenu opens.
    struct Mark {
        // The name of the item in the command table.
        const char *item;
        // Points to the live settings word, so a write through it is what the menu reads when it
        // next opens.
        std::uint32_t *word;
        std::uint32_t bit;
    };
    interfaceclass &ui = *prgptr->iface;
    const Mark marks[] = {
        {"ResultsPopupOptionsJumpToFirst", &ui.Flags2V45, 0x2000000},
        {"ResultsPopupOptionsSelectText", &ui.Flags2V45, 0x2000},
        {"ResultsPopupOptionsShowMessageWindow", &ui.Flags3, 0x20},
        {"ResultsPopupOptionsSingleClickFocus", &ui.Flags2V45, 0x200},
        {"ResultsPopupOptionsMsgWindowShowsAll", &ui.Flags5, 0x2000},
    };
    // In each round exactly one option is on and the other four are off. An item that reads a
    // neighbour's bit would thus be wrong in at least one round, which setting them together would
    // not reveal.
    for (std::size_t on = 0; on < std::size(marks); ++on) {
        // Three of the options share the word Flags2V45. Each step touches only its own bit, so
        // the steps do not undo each other and the word's other bits keep their values.
        for (std::size_t i = 0; i < std::size(marks); ++i)
            *marks[i].word = i == on ? (*marks[i].word | marks[i].bit) : (*marks[i].word & ~marks[i].bit);
        // The marks stay as they were until the submenu opens, so the signal has to come after the
        // words are written and before the marks are read.
        emit options->aboutToShow();
        for (std::size_t i = 0; i < std::size(marks); ++i)
            EXPECT_EQ(form->commands().action(marks[i].item)->isChecked(), i == on) << marks[i].item << " " << on;
    }

    // The results panel has its own pop-up, on the text shown before a
    // validation.
    auto *panel = child<QLabel>(form, "MessagesPanel");
    QMenu *panelPopup = form->commands().menu("ResultsPopup");
    ASSERT_TRUE(panel && panelPopup);
    // The signal stands for a right-click on the panel at that point.
    emit panel->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(panelPopup->isVisible());
    // An open pop-up takes the mouse and the keys, so it is closed before the dialog is opened.
    panelPopup->hide();

    // "More Options..." opens the options dialog on its Results Window page.
    QString header;
    // The dialog is modal, so trigger below does not return while it is open. The timer is
    // therefore started first and fires inside the dialog's own event loop, where it reads the
    // header and closes the dialog. If no dialog opened, the header stays empty and the comparison
    // fails.
    QTimer::singleShot(0, form, [form, &header] {
        if (auto *dialog = form->findChild<TEditorOptionsForm *>()) {
            header = dialog->header();
            // Rejecting ends the dialog's loop without accepting anything, which lets trigger
            // return.
            dialog->reject();
        }
    });
    form->commands().action("SpTBXItem9")->trigger();
    EXPECT_EQ(header, QStringLiteral("Results Window"));
}

TEST_F(CommandSurfaceTest, ClosingAToolbarOrTheMessageWindowKeepsItsSettingAndMovingTheSplitterClamps)
{
    TZNTQEForm *form = build();
    form->show();
    prgptr->iface->Flags3 |= 0x4000 | 0x20; // the File toolbar and the message window
    prgptr->iface->Flags40 |= 0x400;        // the results window that holds it
    form->ApplyViewSettings(0);
    auto *file = child<QToolBar>(form, "FileToolbarSPX");
    ASSERT_TRUE(file->isVisible());
    // Hides the toolbar without going through the program's own View command, so the setting can
    // follow only if the window watches the toolbar itself.
    file->toggleViewAction()->trigger(); // the toolbar area's own menu
    EXPECT_FALSE(file->isVisible());
    // The bit has to go from the word in memory and, as the next check shows, from the stored word
    // too; otherwise the toolbar would come back at the next start.
    EXPECT_EQ(prgptr->iface->Flags3 & 0x4000, 0u);
    EXPECT_EQ(storedValue(vandrel::settings::kInterfaceKey, u"Flags3") & 0x4000, 0u);
    EXPECT_FALSE(form->commands().action("ViewToolbarsFile")->isChecked());

    auto *message = child<QDockWidget>(form, "MessagePanelSPX");
    ASSERT_TRUE(message->isVisible());
    // Closing the window by its own button is, like the toolbar's menu, a way past the View
    // command, and bit 0x20 has to follow it.
    message->close();
    EXPECT_EQ(prgptr->iface->Flags3 & 0x20, 0u);
    EXPECT_EQ(storedValue(vandrel::settings::kInterfaceKey, u"Flags3") & 0x20, 0u);

    // The results splitter dragged nearly shut leaves the panel 150 high.
    auto *splitter = child<QSplitter>(form, "EditorAndResultsPanel");
    const int whole = splitter->height();
    // The last 60 pixels go to the results panel, well below the smallest height it may keep.
    splitter->setSizes({whole - 60, 60});
    // Setting the sizes from code does not send the splitter's moved signal, so the handler that a
    // drag would reach is called by hand.
    form->EditorResultsSplitterMoved();
    // The position kept is 150 and not the 60 asked for.
    EXPECT_EQ(prgptr->iface->HorzSplit1Position, 150);
}

TEST_F(CommandSurfaceTest, ViewMenuItemsAreEnabledAsTheSplitAndTheTabsAllow)
{
    TZNTQEForm *form = build();
    QMenu *view = form->commands().menu("MainViewSubmenu");
    // Asks the command itself, whose state a menu refreshes only as it opens. The signal therefore
    // has to be sent again after each change to the documents.
    auto enabled = [form](const char *name) { return form->commands().action(name)->isEnabled(); };
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("page.html")), 0);
    // With a single document there is nowhere to go, so the four movements are all off.
    emit view->aboutToShow();
    for (const char *name : {"ViewNextDocument", "ViewPreviousDocument", "ViewFirstDocument", "ViewLastDocument"})
        EXPECT_FALSE(enabled(name)) << "one document: " << name;
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("journey.html")), 0);
    ASSERT_EQ(vandrel::test::openInWindow(form, vandrel::test::fixturePath("style.css")), 0);
    // The first of the three tabs is chosen, so going to the first has no use while going on and
    // going to the last do.
    child<DocumentTabStrip>(form, "LMDTabControl1")->setCurrentIndex(0);
    emit view->aboutToShow();
    EXPECT_FALSE(enabled("ViewFirstDocument"));
    EXPECT_TRUE(enabled("ViewLastDocument"));
    EXPECT_TRUE(enabled("ViewNextDocument"));


    struct Case {
        bool split;
        bool enabled;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        // Only the split bit 0x8000 is changed. The item's state is read from the setting as the
        // submenu opens, so the view settings need not be applied here.
        prgptr->iface->Flags40 = c.split ? (prgptr->iface->Flags40 | 0x8000) : (prgptr->iface->Flags40 & ~0x8000u);
        emit form->commands().menu("ViewEditorSubmenu")->aboutToShow();
        // The direction of the split can be chosen only while the view is split.
        EXPECT_EQ(form->commands().action("ViewHorzSplit")->isEnabled(), c.enabled) << c.split;
    }
}

// The idle pass's rules as the window applies them: each command follows the
// state of the document and the view it works on.
TEST_F(CommandSurfaceTest, CommandsAreEnabledAsTheDocumentAndTheViewAllow)
{
    TZNTQEForm *form = build();
    form->show();
    struct Case {
        const char *what;
        // How the page is prepared: empty or with the fixture's text, read-only or writable, and
        // whether its text is selected.
        bool blank, readOnly, selection;
        // Names of commands separated by commas. A command in neither list is not judged in that
        // case.
        const char *enabled, *disabled;
    };
    // The read-only page still allows what only reads, such as printing and validating, but not
    // the tools that rewrite the text. On the blank page it is the other way round for the line
    // commands: deleting and duplicating a line ask only for a writable document, while printing,
    // validating and the tools need text.
    const Case cases[] = {
        {"a writable page", false, false, false,
         "ToolsLowercase,ToolsUppercase,ToolsStrip,ToolsTemplate,ToolsQuote,ToolsTidy,EditWithUltraEdit,FilePrint,"
         "SearchFindMatchingTag,EditDeleteLine,EditDuplicateLine,ValidateMenuItem,FileSave",
         "EditSelection"},
        {"a read-only page with a selection", false, true, true,
         "EditWithUltraEdit,FilePrint,SearchFindMatchingTag,EditSelection,ValidateMenuItem",
         "ToolsLowercase,ToolsUppercase,ToolsStrip,ToolsTemplate,ToolsQuote,ToolsTidy,EditDeleteLine,"
         "EditDuplicateLine"},
        {"a blank writable page", true, false, false, "EditDeleteLine,EditDuplicateLine",
         "ToolsLowercase,ToolsUppercase,ToolsStrip,ToolsTemplate,ToolsQuote,ToolsTidy,EditWithUltraEdit,FilePrint,"
         "SearchFindMatchingTag,EditSelection,ValidateMenuItem"},
    };
    // The pages are opened one after another in the same window, so a command also has to change
    // back when the next document calls for it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EditView *view = openPage(form, c.blank, c.readOnly);
        ASSERT_NE(view, nullptr);
        // The selection is made after the page is opened and its read-only state set, in the view
        // the rules will look at.
        if (c.selection)
            view->selectAll(true);
        // The state is gathered and the rules applied by hand, the step an idle pass takes. The
        // checks then do not depend on whether the event loop has had time to run one.
        form->commands().applyRules(form->gatherCommandState());
        for (const auto &[names, expected] : {std::pair{c.enabled, true}, std::pair{c.disabled, false}})
            for (const QString &name : QString::fromLatin1(names).split(u',')) {
                QAction *item = form->commands().action(name.toStdString());
                // A misspelt name in a list ends the test here, before its state is read.
                ASSERT_NE(item, nullptr) << name.toStdString();
                EXPECT_EQ(item->isEnabled(), expected) << name.toStdString();
            }
    }
}

TEST_F(CommandSurfaceTest, TheEditorPopUpMenuEnablesItsItemsForTheDocumentUnderIt)
{
    TZNTQEForm *form = build();
    form->show();
    struct Case {
        const char *what;
        bool blank;
        bool readOnly;
        // The items this case judges and the state each must have; the others are checked only for
        // their caption and order.
        std::map<std::string, bool> enabled;
    };
    const Case cases[] = {
        {"a read-only page", false, true,
         {{"EditorPopupInsert", false}, {"EditorPopupPaste", false}, {"EditorPopupSave", false},
          {"EditorPopupValidate", true}, {"EditorPopupSelectAll", true}}},
        {"a blank writable page", true, false,
         {{"EditorPopupValidate", false}, {"EditorPopupFoldSubmenu", false}, {"EditorPopupSelectAll", false},
          {"EditorPopupInsert", true}, {"EditorPopupSave", true}, {"EditorPopupPaste", true}}},
    };
    // With text on the clipboard, Paste depends only on the document: off for the read-only page,
    // on for the blank writable one.
    QGuiApplication::clipboard()->setText(QStringLiteral("text to paste"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EditView *view = openPage(form, c.blank, c.readOnly);
        ASSERT_NE(view, nullptr);
        // The menu is built anew for each view and belongs to the caller, so the pointer deletes
        // it at the end of the round.
        std::unique_ptr<QMenu> popup(form->buildEditorPopup(view));
        std::map<std::string, bool> seen;
        QStringList order, captions;
        for (QAction *item : popup->actions()) {
            // Separators have no name or caption to compare and would leave gaps in the two lists.
            if (item->isSeparator())
                continue;
            order << item->objectName();
            captions << item->text();
            seen[item->objectName().toStdString()] = item->isEnabled();
        }
        // The same captions are expected for both cases: an item that does not apply is disabled
        // and stays in its place. The part after the tab is only the key shown beside the item.
        EXPECT_EQ(captions.join(u'|'),
                  QStringLiteral("&Validate|&Reload\tShift+Ctrl+R|&Save\tCtrl+S|&Close\tCtrl+W|&Insert|Fol&d|"
                                 "Selection|Select All\tCtrl+A|Cut\tCtrl+X|Copy\tCtrl+C|Paste\tCtrl+V|"
                                 "Goto &Bookmark|&Toggle Bookmark|Go to Line/Char...\tCtrl+G"));
        for (const auto &[name, enabled] : c.enabled) {
            // Reading a name that is not in the map would add it with the value false, and an item
            // expected to be disabled would pass although it is missing. The name is therefore
            // checked first.
            ASSERT_TRUE(seen.count(name)) << name;
            EXPECT_EQ(seen[name], enabled) << name;
        }
        EXPECT_EQ(order.join(u','),
                  QStringLiteral("EditorPopupValidate,EditorPopupReload,EditorPopupSave,EditorPopupClose,"
                                 "EditorPopupInsert,EditorPopupFoldSubmenu,EditorPopupSelection,EditorPopupSelectAll,"
                                 "EditorPopupCut,EditorPopupCopy,EditorPopupPaste,EditorPopupGotoBookmarkLink,"
                                 "EditorPopupToggleBookmarkLink,TBXItem5"));
    }
}

TEST_F(CommandSurfaceTest, TheMenuBarAndTheToolbarsShareTheDockPopUpAndTheStatusBarHasItsOwn)
{
    TZNTQEForm *form = build();
    form->show();
    QMenu *docks = child<QMenu>(form, "DockPopup");
    ASSERT_NE(docks, nullptr);
    QStringList shown;
    // Only the submenus are listed, each with the name of its menu and the caption it has here.
    // Plain items in the pop-up do not affect the comparison.
    for (QAction *item : docks->actions())
        if (item->menu())
            shown << item->menu()->objectName() + u'=' + item->text();
    EXPECT_EQ(shown.join(u','), QStringLiteral("ViewEditorSubmenu=&Editor,ViewMenus=&Menus,ViewWindows=&Windows,"
                                               "ViewToolbars=&Toolbars"));
    // A right-click on a toolbar's button, on a toolbar or on the menu bar.
    auto *file = child<QToolBar>(form, "FileToolbarSPX");
    // The casts give the three widgets a common type, which the list in the loop needs.
    for (QWidget *target : {static_cast<QWidget *>(file->findChild<QToolButton *>(QStringLiteral("FileNewBtn"))),
                            static_cast<QWidget *>(child<QToolBar>(form, "EditorToolbarSPX")),
                            static_cast<QWidget *>(form->menuBar())}) {
        SCOPED_TRACE(target->objectName().toStdString());
        ASSERT_TRUE(target->isVisible());
        // Two pixels from the right edge and half way down: on a widget 100 wide and 30 high this
        // is the point 98, 15.
        const QPoint at(target->width() - 2, target->height() / 2);
        // The event carries the point twice, within the widget and on the screen, as a real
        // right-click does.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        // The event is delivered before the call returns, so the pop-up can be checked on the next
        // line.
        QCoreApplication::sendEvent(target, &click);
        EXPECT_TRUE(docks->isVisible());
        // Closed again so that the next target has to open it itself.
        docks->hide();
    }
    // The status bar's pop-up holds its one item.
    QMenu *status = child<QMenu>(form, "StatusBarPopupMenu");
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->actions().size(), 1);
    // The pop-up holds the command's own action and not a copy, so its state and its effect are
    // those of the command.
    EXPECT_EQ(status->actions().front(), form->commands().action("HideStatusBar"));
    EXPECT_EQ(status->actions().front()->text(), QStringLiteral("&Hide Status Bar"));
}

TEST_F(CommandSurfaceTest, TheMessageWindowsPopUpEnablesItsItemsForItsText)
{
    TZNTQEForm *form = build();
    form->show();
    QPlainTextEdit *view = form->resultsWindow()->LMDResultsMessageEdit;
    // Searched among the children of the text view, since the menu belongs to that view and not to
    // the command table.
    QMenu *popup = view->findChild<QMenu *>(QStringLiteral("GenericEditViewPopup"));
    ASSERT_NE(popup, nullptr);
    QStringList shown;
    for (QAction *item : popup->actions())
        shown << item->objectName() + u'=' + item->text();
    EXPECT_EQ(shown.join(u','), QStringLiteral("GenericMemoPopupCut=Cut\tCtrl+X,GenericMemoPopupCopy=Copy\tCtrl+C,"
                                               "GenericMemoPopupPaste=Paste\tCtrl+V,GenericMemoPopupPrint=Print,"
                                               "GenericMemoPopupSelectAll=Select All\tCtrl+A"));
    struct Case {
        const char *what;
        const char *text;
        bool selection;
        // As one comma-separated text, so an item enabled too many fails just as a missing one
        // does. An empty text means that no item is enabled.
        const char *enabled; // the items enabled, in menu order
    };
    const Case cases[] = {
        {"no message", "", false, ""},
        {"a message", "Element <b> is never closed.", false, "GenericMemoPopupPrint,GenericMemoPopupSelectAll"},
        {"a selected message", "Element <b> is never closed.", true,
         "GenericMemoPopupCopy,GenericMemoPopupPrint,GenericMemoPopupSelectAll"},
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("text to paste")); // the text is read-only all the same
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the text also drops the selection, so a case without one is not affected by the
        // case before.
        view->setPlainText(QString::fromLatin1(c.text));
        if (c.selection)
            view->selectAll();
        // The items are judged as the menu opens, so the signal comes after the text and the
        // selection are in place.
        emit popup->aboutToShow();
        QStringList enabled;
        for (QAction *item : popup->actions())
            if (item->isEnabled())
                enabled << item->objectName();
        EXPECT_EQ(enabled.join(u',').toStdString(), c.enabled);
    }
    // Copy puts the selected text on the clipboard; Select All selects it all.
    view->setPlainText(QStringLiteral("Stray end tag </i>."));
    // A disabled action does not react to trigger. Select All and Copy are enabled here because
    // the last case, a selected message, left them so. Select All has to come first, as Copy takes
    // only what is selected.
    popup->findChild<QAction *>(QStringLiteral("GenericMemoPopupSelectAll"))->trigger();
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("Stray end tag </i>."));
    popup->findChild<QAction *>(QStringLiteral("GenericMemoPopupCopy"))->trigger();
    // The clipboard held other text before, so this text can only have come from Copy.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Stray end tag </i>."));
    // A right-click on the text opens it.
    const QPoint at(10, 10);
    // Stands for the right-click, which the view passes on as a signal for its own menu.
    emit view->customContextMenuRequested(at);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
}

// ---- engine switches and logging, with a stand-in engine ----

std::map<std::pair<int, unsigned>, int> g_engineFlags;
std::u16string g_logPath;

// The handle is ignored, so there is one set of flags whatever configuration is asked for. A flag
// that was not written yet reads as 0, since the map adds a missing entry with that value.
int32_t getFlag(int32_t, int32_t id, uint32_t mask)
{
    return g_engineFlags[{id, mask}];
}
// Keeps the flag under its id and mask together, as two flags may share an id and differ only in
// the mask.
int32_t setFlag(int32_t, int32_t id, uint32_t mask, int32_t on)
{
    g_engineFlags[{id, mask}] = on;
    return 0;
}
// Answers only for the log file; any other text is empty and not null. The pointer holds until
// g_logPath is next assigned, so a test sets the path before the command and leaves it alone while
// the command runs.
const char16_t *getString(int32_t, int32_t id)
{
    return id == ENGINE_CFG_STR_LOG_FILE ? g_logPath.c_str() : u"";
}

TEST_F(CommandSurfaceTest, EngineSwitchesWriteTheirFlagsAndOnlyCssShowsTheEnginesState)
{
    TZNTQEForm *form = build();
    g_engineFlags.clear();
    // The functions are set once the window is built, so the flags recorded below come from the
    // commands and not from the start.
    pfnZNTGetFlag = &getFlag;
    pfnZNTSetFlag = &setFlag;
    prgptr->vol->configHandle = 3;
    QMenu *menu = form->commands().menu("OptionsValidatorEngineOptions");
    struct Case {
        const char *item;
        ZNTFlagId flag;
        // Whether the check mark follows the engine's flag when the menu opens again.
        bool showsState;
    };
    const Case cases[] = {
        {"OptionsEnableCSSChecking", ENGINE_OPT_CSS_CHECKING, true},
        {"OptionsEnableHTMLTidy", ENGINE_OPT_HTML_TIDY, false},
        {"OptionsEnablePHP", ENGINE_OPT_PHP_CHECKING, false},
        {"OptionsEnableAccessibilityChecking", ENGINE_OPT_ACCESSIBILITY_CHECKING, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        // The menu opens before the click as it would for a user, which brings the mark to its
        // starting state: with the flags cleared, a click turns the switch on.
        emit menu->aboutToShow();
        QAction *item = form->commands().action(c.item);
        item->trigger(); // checks itself, then writes
        // The extra brackets keep the comma between id and mask from splitting the macro's
        // argument.
        EXPECT_EQ((g_engineFlags[{c.flag.id, c.flag.mask}]), 1);
        emit menu->aboutToShow();
        // For CSS the mark is read back from the engine and stays set. For the other three it is
        // clear again after the menu opens, although their flag was written as 1.
        EXPECT_EQ(item->isChecked(), c.showsState);
    }
    // Enabling logging twice leaves the flag as it was.
    QAction *logging = form->commands().action("OptionsLoggingEnable");
    // The first click writes 1 and sets the mark, the second writes 0, so the flag ends where it
    // began.
    logging->trigger();
    EXPECT_EQ((g_engineFlags[{ENGINE_OPT_LOGGING.id, ENGINE_OPT_LOGGING.mask}]), 1);
    EXPECT_TRUE(logging->isChecked());
    logging->trigger();
    EXPECT_EQ((g_engineFlags[{ENGINE_OPT_LOGGING.id, ENGINE_OPT_LOGGING.mask}]), 0);
}

TEST_F(CommandSurfaceTest, DeleteLogAsksWithThePathAndDeletesOnlyARegularFile)
{
    TZNTQEForm *form = build();
    pfnZNTGetStringW = &getString;
    prgptr->vol->configHandle = 3;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("validation.log"));
    // A second name for the same file, used to see that a link is refused.
    const QString link = dir.filePath(QStringLiteral("link.log"));
    QAction *remove = form->commands().action("OptionsLoggingDelete");
    g_boxes.clear(); // what the start showed

    g_logPath = log.toStdU16String(); // no file yet
    // The path names a file that does not exist yet, so the command must say so and ask nothing:
    // exactly one box.
    remove->trigger();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: No Log File On Disk");

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is empty, which is enough: the command is judged by whether the file is still
    // there.
    file.close();
    ASSERT_TRUE(QFile::link(log, link));
    g_boxes.clear();
    // The engine now reports the link as its log. One box with the error must appear and no
    // question before it, and the next checks make sure that the file behind the link is
    // untouched.
    g_logPath = link.toStdU16String();
    remove->trigger();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Error Deleting Log File");
    EXPECT_TRUE(QFile::exists(log));

    struct Case {
        int answer;
        bool kept;
    };
    // No comes first, because after Yes the file is gone and there would be nothing left to ask
    // about.
    for (const Case c : {Case{7 /* No */, true}, Case{6 /* Yes */, false}}) {
        g_boxes.clear();
        g_answer = c.answer;
        g_logPath = log.toStdU16String();
        remove->trigger();
        // Only the first box is judged here. The list is checked for being empty before its first
        // entry is read, and a further box after the answer is allowed.
        ASSERT_FALSE(g_boxes.empty());
        EXPECT_EQ(g_boxes[0].title, u"Vandrel: Delete Log File?");
        // The path is part of a longer sentence, so it is searched for and the wording around it
        // is left open.
        EXPECT_NE(g_boxes[0].content.find(log.toStdU16String()), std::u16string::npos) << "names the file";
        EXPECT_EQ(QFile::exists(log), c.kept);
    }
}

TEST_F(CommandSurfaceTest, SmallCommandsOfTheViewSearchAndToolsMenus)
{
    TZNTQEForm *form = build();
    g_boxes.clear(); // what the start showed
    // No replacement has been made in this window yet, so there is no text to show and the command
    // has to say so.
    form->commands().action("ViewLastReplaceAllOpenResults")->trigger();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Not Available");
    EXPECT_EQ(g_boxes[0].content, u"No results available.");

    g_boxes.clear();
    // Puts a result in place as a replacement in the open documents would leave it, so that the
    // command can be tested without making one. Its text must then reach the box unchanged.
    form->LastReplaceAllResults = StrStoreW(u"3 replacements in 2 documents.");
    form->commands().action("ViewLastReplaceAllOpenResults")->trigger();
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].title, u"Vandrel: Replace Results");
    EXPECT_EQ(g_boxes[0].content, u"3 replacements in 2 documents.");

    // The pretty-print tool is not part of this edition: both items say so.
    for (const char *name : {"ToolsTidy", "ToolsTidyNoDialog"}) {
        g_boxes.clear();
        QAction *item = form->commands().action(name);
        // The items may be disabled by the rules for the document, and a disabled action ignores
        // trigger, so they are enabled by hand first.
        item->setEnabled(true);
        item->trigger();
        EXPECT_EQ(g_boxes.size(), 1u) << name;
    }

    // The Validate menu and the Main toolbar's drop-down show the same items,
    // with the engine's switches linked in.
    QMenu *validate = form->commands().menu("ValidateMenu");
    // The engine's submenu belongs to the Options menu and is linked here through the action it
    // owns, so both places open the same menu.
    EXPECT_TRUE(validate->actions().contains(form->commands().menu("OptionsValidatorEngineOptions")->menuAction()));
    auto *button = child<QToolBar>(form, "MainToolbarSPX")->findChild<QToolButton *>(QStringLiteral("ValidateBigBtn"));
    ASSERT_NE(button, nullptr);
    // The button points to the very same menu object, so a change to the Validate menu shows in
    // the drop-down without further work.
    EXPECT_EQ(button->menu(), validate);
    // Full validation is the mode marked in a newly built window, before any mode has been chosen.
    EXPECT_TRUE(form->commands().action("ValidateModeFull")->isChecked());
}

} // namespace
