// The progress window of one HTTP transfer: a label, a bar that runs while
// the transfer does, a read-only log, "Close" and "Cancel", and the options
// to close it when done and to keep it on top. Cancel (or closing the window
// while the transfer runs) aborts the transfer; Close hides the window and
// hands it to the run-time state, which deletes it later.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class fileinfoextraclass;

class TUpdateCheckForm final : public QDialog {
public:
    explicit TUpdateCheckForm(QWidget *owner = nullptr);
    ~TUpdateCheckForm() override;

    fileinfoextraclass *record = nullptr;
    bool done = false;
    bool keepOnTop = false;

    void setLabelText(const QString &text);
    void addProgressLine(const QString &text);
    void markDone();
    // markDone, then close (auto-close or wait mode, and no failure) or stay
    // shown, on top when keepOnTop.
    void finishTransfer();
    // Shows the window for the transfer (no activation, not modal).
    void showForTransfer();

    QString logText() const;
    QPushButton *closeButton() const { return closeButton_; }
    QPushButton *cancelButton() const { return cancelButton_; }
    QLabel *mainLabel() const { return label_; }

    void CloseButtonClick();
    void CancelButtonClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QLabel *label_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QPlainTextEdit *log_ = nullptr;
    QCheckBox *autoClose_ = nullptr;
    QCheckBox *onTop_ = nullptr;
    QPushButton *closeButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
};

// Places a window on top (without activating it) or not, and shows it when
// show is set.
void SetWindowTopmost(QWidget *window, bool topmost, bool show);
