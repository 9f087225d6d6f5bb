// What the Go to Line/Char dialog's two entries mean, without the dialog.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vandrel::mainwindow {

struct GoToLineAnswer {
    int target = -1; // character offset to go to; -1 none
    bool invalidLine = false;
    bool invalidCharacter = false;
};

struct GoToLineDocument {
    int lineCount = 0;
    int caretLine = 0;                     // 0-based
    std::function<int(int line)> lineStart;  // 0-based line
    std::function<int(int line)> lineLength; // without its line break
};

// lineEntry: a line from 1 to the number of lines; characterEntry: a
// character position from 1 (beyond the line's end: just after it). An
// empty entry is not used; a character without a valid line is on the
// caret's line.
GoToLineAnswer evaluateGoToLine(std::u16string_view lineEntry, std::u16string_view characterEntry,
                                const GoToLineDocument &document);

// "Go to &line (1-<lines>):"
std::u16string goToLineLabel(int lineCount);

} // namespace vandrel::mainwindow
