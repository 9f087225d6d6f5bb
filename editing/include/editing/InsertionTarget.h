// What the insertion routine needs of an editor view. Positions and lengths
// are UTF-16 units of the view's document. The editor layer gives the real
// view; tests may give their own.
#pragma once

#include <string>
#include <string_view>

namespace vandrel::editing {

class InsertionTarget {
public:
    virtual ~InsertionTarget() = default;

    virtual bool isReadOnly() const = 0;
    virtual int length() const = 0;
    virtual int caret() const = 0;
    virtual int anchor() const = 0;
    bool hasSelection() const { return caret() != anchor(); }
    // Selects anchor..caret (equal: no selection, caret there).
    virtual void setSelection(int anchor, int caret) = 0;
    virtual std::u16string textRange(int start, int end) const = 0;
    // The line holding a position, its start and its text without the break.
    virtual int lineOf(int position) const = 0;
    virtual int lineStart(int line) const = 0;
    virtual std::u16string lineText(int line) const = 0;

    // Replaces the selection (or inserts at the caret) with text; the caret
    // ends behind it.
    virtual void replaceSelection(std::u16string_view text) = 0;
    // The editor's own commands at the caret: a new line with auto-indent,
    // a tab, backspace that unindents in leading white space.
    virtual void newLine() = 0;
    virtual void tab() = 0;
    virtual void backspaceOrUnindent() = 0;

    // Around an insertion: one undo step, blanks kept, backspace unindents.
    virtual void beginInsertion() = 0;
    virtual void endInsertion() = 0;
};

} // namespace vandrel::editing
