/*
 * Builds the encoding dialog and runs it for opening or saving. Each run keeps the file dialog it
 * was given for the browse button, starts choices_ in the right mode, fills the rows and only then
 * shows itself; the outcome is read back from choices_ after OK. The widgets report user changes
 * to choices_ through signals, and choices_ may answer with a different row. Code that sets the
 * list or the signature box from choices_ therefore blocks their signals, or the change would be
 * reported back as the user's.
 */
#include "documents/TFileEncodingDlg.h"

#include "foundation/CodePages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

// The constructor does not set this; whoever makes the dialog does. The destructor clears it.
TFileEncodingDlg *FileEncodingDlg = nullptr;

TFileEncodingDlg::TFileEncodingDlg(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFileEncodingDlg"));
    auto *grid = new QGridLayout(this);
    auto *pathLabel = new QLabel(QStringLiteral("&File path:"), this);
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    edPath->setText(documents::EncodingChoices::initialPathText());
    // A line edit has no double-click signal, so eventFilter picks the event up.
    edPath->installEventFilter(this);
    pathLabel->setBuddy(edPath);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setText(QStringLiteral("..."));
    auto *encodingLabel = new QLabel(QStringLiteral("&Encoding:"), this);
    cbEncodings = new QComboBox(this);
    cbEncodings->setObjectName(QStringLiteral("cbEncodings"));
    cbEncodings->setMaxVisibleItems(20);
    encodingLabel->setBuddy(cbEncodings);
    cbPreamble = new QCheckBox(QStringLiteral("&Use encoding signature"), this);
    cbPreamble->setObjectName(QStringLiteral("cbPreamble"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto *tip = new QLabel(QStringLiteral("TIP: To use this dialog, hold 'Shift' while selecting most Open/Save commands."),
                           this);
    tip->setObjectName(QStringLiteral("tipLabel"));
    // Beside the buttons the tip has room for two lines, not for one.
    tip->setWordWrap(true);

    grid->addWidget(pathLabel, 0, 0);
    grid->addWidget(edPath, 0, 1);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(encodingLabel, 1, 0);
    grid->addWidget(cbEncodings, 1, 1);
    grid->addWidget(cbPreamble, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tip, 1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(btnBrowse, &QToolButton::clicked, this, [this] { btnBrowseClick(); });
    // Fires for changes made by code as well as by the user, hence the blockers wherever the row
    // is set.
    connect(cbEncodings, &QComboBox::currentIndexChanged, this, [this](int row) { cbEncodingsChange(row); });
    connect(cbPreamble, &QCheckBox::toggled, this, [this](bool on) { choices_.setPreambleChecked(on); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumWidth(500);
    setMinimumHeight(150);
    setMaximumHeight(157);
    resize(500, 150);
}

TFileEncodingDlg::~TFileEncodingDlg() {
    // Another instance being destroyed must not clear the pointer to the one in use.
    if (FileEncodingDlg == this)
        FileEncodingDlg = nullptr;
}

QString TFileEncodingDlg::path() const { return edPath->text(); }

// Needs beginOpen or beginSave to have run, since the mode, the rows and the selected row come
// from choices_.
void TFileEncodingDlg::fillRows() {
    // The rows follow the choices' mode; rebuilt only when that changed.
    if (rowsBuilt_ && rowsMode_ == choices_.mode()) {
        const QSignalBlocker block(cbEncodings);
        cbEncodings->setCurrentIndex(choices_.selectedRow());
        return;
    }
    // Adding the first item to an empty combo box makes it current; unblocked, that would select
    // row 0 in choices_ and lose the row wanted below.
    const QSignalBlocker block(cbEncodings);
    cbEncodings->clear();
    for (const documents::EncodingRow &row : choices_.rows()) {
        // The separator takes up an index of its own, which keeps the list's indexes equal to the
        // row numbers: with one at row 2, the next encoding is row 3 in both.
        if (row.codePage == -2)
            cbEncodings->insertSeparator(cbEncodings->count());
        else
            cbEncodings->addItem(QString::fromStdU16String(row.description), row.codePage);
    }
    rowsBuilt_ = true;
    rowsMode_ = choices_.mode();
    cbEncodings->setCurrentIndex(choices_.selectedRow());
}

void TFileEncodingDlg::showOpenSelection() {
    const auto field =
        documents::EncodingChoices::pathFieldFor(openDialog_ ? openDialog_->selectedFiles() : QStringList());
    edPath->setText(field.text);
    edPath->setReadOnly(field.readOnly);
}

bool TFileEncodingDlg::ExecuteForOpen(QFileDialog *openDialog, QString &path, int &codePage, bool &autodetect) {
    openDialog_ = openDialog;
    // Just one of the two dialogs is kept, so none from an earlier run is browsed by mistake.
    saveDialog_ = nullptr;
    // cbEncodingsChange checks for this hidden state and then leaves the box alone.
    cbPreamble->hide();
    choices_.beginOpen(codePage);
    fillRows();
    showOpenSelection();
    if (exec() != QDialog::Accepted)
        return false;
    path = edPath->text();
    codePage = choices_.openCodePage(autodetect);
    return true;
}

bool TFileEncodingDlg::ExecuteForSave(QFileDialog *saveDialog, int &codePage, bool &preamble) {
    saveDialog_ = saveDialog;
    openDialog_ = nullptr;
    cbPreamble->show();
    choices_.beginSave(codePage, preamble);
    fillRows();
    {
        const QSignalBlocker block(cbPreamble);
        cbPreamble->setChecked(preamble);
    }
    cbPreamble->setEnabled(choices_.preambleEnabled());
    // The name can be typed as well as browsed for.
    edPath->setReadOnly(false);
    const QString chosen =
        saveDialog && !saveDialog->selectedFiles().isEmpty() ? saveDialog->selectedFiles().front() : QString();
    // With nothing selected, a file dialog can report its current folder; a folder is no file
    // name, so the field starts empty.
    edPath->setText(QFileInfo(chosen).isDir() ? QString() : chosen);
    if (exec() != QDialog::Accepted)
        return false;
    codePage = choices_.saveCodePage();
    preamble = choices_.savePreamble();
    return true;
}

// Uses the dialog that matches the mode. Cancelling it leaves the path field as it was.
void TFileEncodingDlg::btnBrowseClick() {
    if (choices_.mode() == documents::EncodingChoices::Open) {
        if (openDialog_ && openDialog_->exec() == QDialog::Accepted)
            showOpenSelection();
    } else if (saveDialog_ && saveDialog_->exec() == QDialog::Accepted && !saveDialog_->selectedFiles().isEmpty()) {
        edPath->setText(saveDialog_->selectedFiles().front());
    }
}

void TFileEncodingDlg::cbEncodingsChange(int row) {
    choices_.selectRow(row);
    // choices_ can settle on another row than the one picked; the list is then set to that row so
    // both agree.
    if (choices_.selectedRow() != row) {
        const QSignalBlocker block(cbEncodings);
        cbEncodings->setCurrentIndex(choices_.selectedRow());
    }
    // Asks whether the box was hidden on purpose, which gives the right answer even before the
    // dialog is on screen.
    if (!cbPreamble->isHidden())
        cbPreamble->setEnabled(choices_.preambleEnabled());
}

bool TFileEncodingDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edPath && event->type() == QEvent::MouseButtonDblClick) {
        btnBrowseClick();
        // The event ends here, so the field does not also select the word under the mouse.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
