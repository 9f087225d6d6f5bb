// The tips window in its two uses: the tips of the day (Previous, Next and
// "Show tips at startup") and one-time hints ("Do not show this again",
// which clears the hint's bit in its flag word).
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace vandrel::mainwindow {

class TQVTipForm final : public QDialog {
public:
    // tips null: hint mode.
    TQVTipForm(QWidget *owner, const std::vector<std::u16string> *tips);
    ~TQVTipForm() override;

    void setupTipWindow();
    void setTipText(const std::u16string &text);
    void showTipAt(int index);
    void showNextTip();
    void showPreviousTip();
    void storeTipState();

    bool tipsMode() const { return tips_ != nullptr; }
    int currentTip = 0;
    int tipCount = 0;
    bool showAtStartup = true;
    uint32_t *flagWord = nullptr;
    uint32_t flagBit = 0;
    QWidget *modalOwner = nullptr;

    QPlainTextEdit *TipTextBox = nullptr;
    QCheckBox *NotAgainCheckBox = nullptr;
    QPushButton *PreviousTipButton = nullptr;
    QPushButton *NextTipButton = nullptr;
    QPushButton *OKBtn = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    const std::vector<std::u16string> *tips_;
    bool stored_ = false;
};

// The window shown last (tips or hint), or null.
extern TQVTipForm *QVTipForm;

// Flags: 0x1 show even when the tips are off at start-up. The window comes
// activated with the focus on OK (0x2 is no longer needed for that). tips
// must outlive the window.
void ShowStartupTips(QWidget *mainWindow, const std::vector<std::u16string> &tips, int flags);
// The start-up tips option was set elsewhere (the options dialog): an open
// tips window's check box follows it, so that closing the window keeps it.
void followStartupTipsOption();
// A one-time hint tied to bit of *flagWord: shown while the bit is set and
// ready is true, or always with flag 0x1. An owner makes it modal.
void showHint(QWidget *owner, const std::u16string &text, uint32_t *flagWord, uint32_t bit, int flags, bool ready);

} // namespace vandrel::mainwindow
