// The file-type dialog: edits one entry of the file-type table (its
// extension list, its word delimiters and whether syntax highlighting is on).
// The caller sets parserEntry, calls LoadParserEntry and shows the dialog;
// OK writes the fields into the entry as typed, Cancel leaves it untouched.
// One width is remembered for the run and shared by every such dialog; the
// height is fixed.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace vandrel::schemes {
class parserclass;
}

class TEditParserForm : public QDialog {
public:
    explicit TEditParserForm(QWidget *owner);

    vandrel::schemes::parserclass *parserEntry = nullptr; // not owned
    void LoadParserEntry();

    // The width remembered this run (0: none yet).
    static inline int rememberedWidth = 0;

protected:
    void accept() override; // OKBtnClick
    void resizeEvent(QResizeEvent *event) override;

private:
    QLineEdit *FileExtEdit = nullptr;
    QLineEdit *DelimitersEdit = nullptr;
    QCheckBox *EnableParserCheckBox = nullptr;
    QCheckBox *LiveSpellCheckBox = nullptr;
};
