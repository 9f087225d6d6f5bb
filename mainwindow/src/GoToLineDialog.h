// The Go to Line/Char dialog: a line entry and a character entry, digits
// only, with OK and Cancel.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

class TGoToLineForm final : public QDialog {
public:
    explicit TGoToLineForm(QWidget *owner, int lineCount);

    QLabel *GoToLineLabel = nullptr;
    QLineEdit *GoToLineEdit = nullptr;
    QLineEdit *GoToCharEdit = nullptr;
};
