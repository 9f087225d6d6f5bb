// The encoding dialog: a file chosen through the platform's open or save
// dialog (the "..." button or a double click on the path), and the encoding
// it is opened or saved with, with the byte-order mark for saving. Shown
// instead of the plain file dialogs when the user holds Shift while choosing
// an Open or Save command, or chooses "Open with Encoding..." or "Save with
// Encoding...". One dialog serves the whole program (FileEncodingDlg); its
// rows are rebuilt only when it switches between opening and saving.
#pragma once

#include "documents/EncodingChoices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFileEncodingDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFileEncodingDlg(QWidget *owner = nullptr);
    ~TFileEncodingDlg() override;

    // Opening: the path field shows the open dialog's current selection.
    // OK gives the field's text, the chosen code page (-1 and 0 as 0: only a
    // byte-order mark decides) and whether "Unicode (autodetect)" was
    // chosen. With several files chosen the caller opens each of the open
    // dialog's selected files with that code page.
    bool ExecuteForOpen(QFileDialog *openDialog, QString &path, int &codePage, bool &autodetect);
    // Saving: OK gives the chosen code page and the signature box's state;
    // the caller takes the file name from path().
    bool ExecuteForSave(QFileDialog *saveDialog, int &codePage, bool &preamble);

    QString path() const;
    const documents::EncodingChoices &choices() const { return choices_; }

    // The "..." button and a double click on the path field.
    void btnBrowseClick();
    // A new row chosen in the list.
    void cbEncodingsChange(int row);

    // Named as the layout names them.
    QLineEdit *edPath = nullptr;
    QToolButton *btnBrowse = nullptr;
    QComboBox *cbEncodings = nullptr;
    QCheckBox *cbPreamble = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRows();
    void showOpenSelection();

    documents::EncodingChoices choices_;
    bool rowsBuilt_ = false;
    documents::EncodingChoices::Mode rowsMode_ = documents::EncodingChoices::Open;
    QFileDialog *openDialog_ = nullptr;
    QFileDialog *saveDialog_ = nullptr;
};

// The program's encoding dialog, made with the main window; null before.
extern TFileEncodingDlg *FileEncodingDlg;
