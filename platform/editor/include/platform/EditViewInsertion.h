// The editing library's view of an editor: insertion through an EditView
// (its caret, selection and its own new-line, tab and backspace commands)
// and the lines of an EditDocument for the tag scanner.
#pragma once

#include "editing/InsertionTarget.h"
#include "editing/QVFindTagClass.h"

class EditView;
class EditDocument;

class EditViewInsertion final : public vandrel::editing::InsertionTarget {
public:
    explicit EditViewInsertion(EditView &view);

    bool isReadOnly() const override;
    int length() const override;
    int caret() const override;
    int anchor() const override;
    void setSelection(int anchor, int caret) override;
    std::u16string textRange(int start, int end) const override;
    int lineOf(int position) const override;
    int lineStart(int line) const override;
    std::u16string lineText(int line) const override;
    void replaceSelection(std::u16string_view text) override;
    void newLine() override;
    void tab() override;
    void backspaceOrUnindent() override;
    void beginInsertion() override;
    void endInsertion() override;

private:
    EditView &view_;
    EditDocument &document_;
    bool savedAutoIndent_ = false;
    bool savedBackspaceUnindents_ = false;
    int depth_ = 0;
};

class EditDocumentLines final : public vandrel::editing::TagLineSource {
public:
    explicit EditDocumentLines(const EditDocument &document) : document_(document) {}
    int lineCount() const override;
    std::u16string line(int index) const override;

private:
    const EditDocument &document_;
};
