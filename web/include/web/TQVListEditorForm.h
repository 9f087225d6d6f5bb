// The list editor: one item per line in a memo, "Clear", "Help", OK and
// Cancel. The conversion to and from the one text is ListEditorCodec's.
#pragma once

#include "web/ListEditorCodec.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TQVListEditorForm final : public QDialog {
public:
    explicit TQVListEditorForm(QWidget *owner, vandrel::web::ListMode mode = vandrel::web::ListMode::NameValue);

    vandrel::web::ListMode mode;
    // Fills the memo from the text.
    void setListText(const QString &text);
    // The memo's lines as one text; "(none)" when empty.
    QString listText() const;
    QPlainTextEdit *memo() const { return memo_; }

    void ClearButtonClick();
    void HelpButtonClick();

private:
    QPlainTextEdit *memo_ = nullptr;
};

// Edits text in the list editor (made once into slot, owned by owner): true,
// with text replaced, when OK gave a different text.
bool editList(QWidget *owner, TQVListEditorForm *&slot, QString &text);
