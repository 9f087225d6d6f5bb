// The window caption, the main window's message box and its fixed notices:
// the decisions, without the widgets.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>

namespace vandrel::mainwindow {

inline constexpr char16_t kProductCaption[] = u"Vandrel Lite v15.06";
inline constexpr char16_t kShuttingDownCaption[] = u"[shutting down]";

// What the caption shows of the current document.
struct CaptionDocument {
    std::u16string name; // the caption name; may be empty
    bool modified = false;
    bool readOnly = false;
};

// The caption: "[shutting down]" during shut-down; none (leave the caption
// as it is) when a document was given that is not the current one;
// otherwise the product text, then " - " and the name, "**" while modified
// and " - [READ-ONLY]" for a read-only document. current is null when the
// tab strip shows no document.
std::optional<std::u16string> BuildCaption(bool shuttingDown, bool givenIsCurrent,
                                           const CaptionDocument *current);

// Flags of ShowMessageBox.
enum MessageBoxFlag : int {
    MessageBoxError = 0x1,
    MessageBoxInformation = 0x2,
    MessageBoxQuestion = 0x4, // Yes/No; the button is the result
    MessageBoxNoEcho = 0x100,
    MessageBoxNoBox = 0x200,
    MessageBoxResult = 0x400, // the button is the result
};

// What ShowMessageBox does for its arguments.
struct MessageBoxPlan {
    std::u16string caption;   // an empty caption becomes "Vandrel Lite"
    bool echo = false;        // echo on the status line ...
    std::u16string echoText;  // ... this text (the text, else the instruction)
    int echoFlags = 0;        // ... with these status flags
    bool show = false;        // show the task-dialog box ...
    quint32 style = 0;        // ... with this style
    bool buttonIsResult = false;
};
MessageBoxPlan planMessageBox(std::u16string_view text, std::u16string_view caption,
                              std::u16string_view instruction, int flags);

// The fixed notices of ShowStandardNotice, each an information box.
struct StandardNotice {
    int flag;
    const char16_t *text;
    const char16_t *caption;
    const char16_t *instruction;
};
// The notice for one flag; null for a flag that has none.
const StandardNotice *standardNotice(int flag);

} // namespace vandrel::mainwindow
