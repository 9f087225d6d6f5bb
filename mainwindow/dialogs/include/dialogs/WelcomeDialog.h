// The welcome dialog: four first steps as command links and "&Show this at
// startup", which decides whether it comes again at the next start; and the
// splash window that tells which start-up step is running.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

// What the welcome dialog's links start in the window.
struct WelcomeActions {
    std::function<void(const char16_t *topic)> helpTopic;
    std::function<void()> openFromWeb;
    std::function<void()> openFile;
};

// Shows the welcome dialog owned by owner; Flags5 0x40000 follows the check
// box whatever was chosen. Returns the box's result (100 to 103, or Cancel).
int ShowWelcomeDialog(QWidget *owner, const WelcomeActions &actions);

class TSplashForm : public QWidget {
public:
    TSplashForm();
    // Its window alone, made at once: no fonts are needed for it. What the
    // splash shows is added by buildContents.
    struct WindowFirst {};
    explicit TSplashForm(WindowFirst);
    void buildContents();
    // The status line of the splash; painted at once. Until the program is
    // ready the waiting events of the window system are run next, unless
    // runEvents is false (another text follows at once); once it is ready,
    // the text shown already is not painted again.
    void setStatus(const QString &text, bool runEvents = true);
    QString status() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildWindow();

    QLabel *LoadingLabel = nullptr;
    QLabel *Copyright = nullptr;
    QLabel *ZNTHomeLinkLabel = nullptr;
    QLabel *StatusLabel = nullptr;
};

// The splash while it exists.
extern TSplashForm *SplashForm;
// Shows the splash unless its option (Flags5 0x100) is off, one is shown
// already or the start is minimised; the window PrepareSplash made, if any.
void ShowSplash();
// Makes the splash's window, hidden, ahead of ShowSplash when the splash is
// to be shown, and loads the cursors it shows (the busy one it is shown
// under, the arrow after). Needs no fonts: it runs while the start waits for
// the font set-up.
void PrepareSplash();
// Frees a window PrepareSplash made that ShowSplash did not take.
void DropPreparedSplash();
// Closes the splash and hands it over (null without one). Freeing its window
// waits for the X server to take all it was sent before, such as the main
// window's first image: the caller frees it when that wait is harmless.
std::unique_ptr<TSplashForm> HideSplash();
// Writes the splash's status line (TSplashForm::setStatus); false without a
// splash.
bool ShowSplashStatus(const char16_t *text, bool runEvents = true);
