// The rows of the window test over every command (every_command_window_test):
// the fixture each row starts from, the item it chooses and what must show
// afterwards, one table per menu.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

// Regular expressions for lines of a capture: the first tab strip's tabs,
// the text of its first document.
#define TABS(x) "tabs LMDTabControl1: " x
#define PAGE_TEXT(x) "text LMDTabControl1\\.0 " x

namespace vandrel::test::commands {

// The state a row starts from. Every row starts with the settings of a
// fresh start, its own copies of the fixture files, the focus in the editor.
enum class Start {
    Page,            // page.html, the caret inside "<p>Smile"
    Word,            // page.html with "Smile" selected
    Changed,         // page.html with "x" typed at the caret
    Undone,          // page.html with "x" typed and undone
    AfterTool,       // page.html after Quick Uppercase Tags
    AfterToolUndone, // ... and Undo Last Major Change
    Two,             // page.html and style.css, the first current
    TwoSecond,       // ... the second current
    Repeat,          // page.html after "&Bold" was chosen
    Validated,       // validate-faults.html validated, the caret on line 1
    TwoValidated,    // page.html (no problems) and validate-faults.html, both validated
    Nested,          // nested.html, the caret on the body's line
    Folded,          // nested.html with every fold folded
    Blank,           // a new blank document
    Log,             // a validation log on disk, named in the engine's settings
    LogOpen,         // ... and open in a tab
    Split,           // page.html in split view
    Gutterless,      // page.html without line numbers
    NoMainToolbar,   // page.html with the Main toolbar hidden
    Results,         // page.html with the results window shown
    Bookmarked,      // page.html with bookmark 1 on line 2, the caret on line 5
    Searched,        // page.html after a search for "html" was set up
    Upper,           // upper.html: tags in upper case
    Unquoted,        // unquoted.html: attribute values without quotes
    Plain,           // plain.txt: two lines of text
    Lines,           // lines.html with every line selected
    IndentedLine,    // lines.html, the caret on its indented second line
    TemplateAdded,   // the template menu was built, then a template was added to the user's folder
    FileName,        // names.txt with "style.css" selected
    ChangedOnDisk,   // page.html changed on disk after it was opened
    Recent,          // style.css opened and closed, then page.html opened
    InserterEdited,  // page.html; the HTML inserter's file gives its first menu another caption
};

// What a command must show. Each string is a regular expression that some
// line of the capture after it must match while the capture before did not
// have that line; "flip WORD BITS" asks that the settings word changed in
// exactly those bits.
struct Row {
    const char *item;  // the action's name; "Holder/Caption" for an item a holder's submenu makes
    Start setup;
    std::vector<const char *> effects;
    const char *noEffect = nullptr; // why the command shows nothing here
    std::vector<int> answers = {};  // for the boxes it asks, in order
    bool colourDialog = false;      // the colour dialog is answered with red
    const char *input = nullptr;    // what is typed into an input box it asks
};

// The files written beside the fixture files for the rows.
extern const std::vector<std::pair<const char *, const char *>> kWrittenFixtures;

extern const std::vector<Row> kFileRows;
extern const std::vector<Row> kEditRows;
extern const std::vector<Row> kSelectionRows;
extern const std::vector<Row> kSearchRows;
extern const std::vector<Row> kViewRows;
extern const std::vector<Row> kTagsRows;
extern const std::vector<Row> kDateRows;
extern const std::vector<Row> kToolsRows;
extern const std::vector<Row> kValidateOptionsHelpRows;
// Holders of submenus: their items are rows of their own.
extern const std::set<std::string> kHolders;

} // namespace vandrel::test::commands
