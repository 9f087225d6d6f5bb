// When the main window's commands are enabled. Each idle pass gathers the
// state below from the window and applies every command's rule; a rule may
// leave a command as it is (no value).
#pragma once

#include <optional>

namespace vandrel::mainwindow {

struct CommandState {
    // The view judged: the focused editor view, else the one that last had
    // the focus.
    bool focusInEditor = false; // the view has the focus
    bool isActiveView = false;  // the view is the one that last had the focus
    bool selection = false;     // the view has a selection
    bool writable = false;      // its editor document exists and is not read-only
    bool notBlank = false;      // its editor document has more than white space
    bool viewCanUndo = false;
    bool viewCanRedo = false;
    // The writable view that stands in for a view without the focus.
    bool standInCanUndo = false;
    bool standInCanRedo = false;
    bool clipboardHasText = false;
    int pasteAttemptCount = 0;
    bool canSpellCheck = false;
    bool allDocumentsUnmodified = true;
    // The current document.
    bool hasDocument = false;
    bool documentNotBlank = false;
    bool documentCanReload = false;
    bool documentWritable = false;
    bool documentHasPreviousVersion = false;
    bool documentHasNextVersion = false;
    // The current tab strip (the first when none is current): its tabs and
    // the selected one.
    int tabCount = 0;
    int tabIndex = -1;
};

using EnableRule = std::optional<bool> (*)(const CommandState &);

namespace rules {

std::optional<bool> anyDocumentModified(const CommandState &s);     // Save All
std::optional<bool> paste(const CommandState &s);
std::optional<bool> cut(const CommandState &s);
std::optional<bool> copy(const CommandState &s);
std::optional<bool> selectionWritable(const CommandState &s);       // the editor pop-up's Cut
std::optional<bool> selection(const CommandState &s);
std::optional<bool> writable(const CommandState &s);
std::optional<bool> notBlank(const CommandState &s);
std::optional<bool> selectAll(const CommandState &s);
std::optional<bool> notBlankInActiveView(const CommandState &s);    // the external viewer
std::optional<bool> notBlankWritable(const CommandState &s);
std::optional<bool> documentNotBlank(const CommandState &s);        // Validate
std::optional<bool> spellCheck(const CommandState &s);
std::optional<bool> undo(const CommandState &s);
std::optional<bool> redo(const CommandState &s);
std::optional<bool> documentCanReload(const CommandState &s);
std::optional<bool> documentWritable(const CommandState &s);
// The View menu's document items (Next and Previous, First, Last).
std::optional<bool> anotherDocument(const CommandState &s);
std::optional<bool> documentBefore(const CommandState &s);
std::optional<bool> documentAfter(const CommandState &s);

} // namespace rules

} // namespace vandrel::mainwindow
