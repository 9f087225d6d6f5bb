/*
 * Shows the progress of a transfer and lets the user cancel or close it. showForTransfer() opens
 * the window with Cancel enabled; finishTransfer() calls markDone(), which disables Cancel and
 * enables Close, and then either closes the window or leaves it for reading. The enabled state of
 * the two buttons records the stage, and closing by the title bar or Escape follows it. A closed
 * window is hidden and left for later deletion, and the destructor removes it from the record and
 * the queue.
 */
#include "web/TUpdateCheckForm.h"

#include "web/fileinfoextraclass.h"
#include "web/WebHost.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/ui/FormPlacement.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kAutoCloseFlag = 0x8;       // Flags4
constexpr uint32_t kKeepOnTopFlag = 0x200000;  // Flags4

interfaceclass *iface()
{
    return prgptr ? prgptr->iface : nullptr;
}

} // namespace

void SetWindowTopmost(QWidget *window, bool topmost, bool show)
{
    if (!window)
        return;
    // Read first, because setWindowFlag() hides a visible window. The flag is changed only when it
    // differs, and the window is shown again only if it was visible or the caller asks for it.
    const bool visible = window->isVisible();
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (bool(window->windowFlags() & Qt::WindowStaysOnTopHint) != topmost)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (show || visible)
        window->show();
}

TUpdateCheckForm::TUpdateCheckForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("UpdateCheckForm"));
    setWindowTitle(QStringLiteral("Vandrel: Checking for Updates"));
    setMinimumSize(500, 250);
    setModal(false);
    keepOnTop = iface() && (iface()->Flags4 & kKeepOnTopFlag);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("MainLabel"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("AdvProgressBar1"));
    // A range of 0 to 0 makes the bar a busy indicator until markDone() sets a real range.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("ProgressEdit"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFont(QFont(QStringLiteral("Monospace")));

    autoClose_ = new QCheckBox(QStringLiteral("&Automatically close this dialog when done"), this);
    onTop_ = new QCheckBox(QStringLiteral("&Keep window on top"), this);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    closeButton_->setDefault(true);

    auto *options = new QVBoxLayout;
    options->addWidget(autoClose_);
    options->addWidget(onTop_);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(options, 1);
    bottom->addWidget(closeButton_);
    bottom->addWidget(cancelButton_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(log_, 1);
    layout->addLayout(bottom);

    connect(closeButton_, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(autoClose_, &QCheckBox::toggled, this, [](bool on) {
        if (interfaceclass *i = iface())
            i->Flags4 = on ? (i->Flags4 | kAutoCloseFlag) : (i->Flags4 & ~kAutoCloseFlag);
    });
    // This choice is kept in keepOnTop for this window, unlike the auto-close box, which writes
    // the shared option.
    connect(onTop_, &QCheckBox::toggled, this, [this](bool on) {
        keepOnTop = on;
        SetWindowTopmost(this, on, false);
    });
    resize(620, 360);
    if (interfaceclass *i = iface())
        vandrel::restoreFormPlacement(i->OpenFromWebProgressFormPosition, this);
}

TUpdateCheckForm::~TUpdateCheckForm()
{
    if (record && record->progressForm == this)
        record->progressForm = nullptr;
    // Deleted with its owner window before the run-time state freed it.
    if (prgptr && prgptr->vol)
        prgptr->vol->deferredProgressForms.removePointer(this);
}

void TUpdateCheckForm::showForTransfer()
{
    cancelButton_->setEnabled(true);
    // Close stays off until markDone(), so a running transfer can only be cancelled.
    closeButton_->setEnabled(false);
    const bool wait = record && (record->flags & fileinfoextraclass::WaitMode);
    autoClose_->setVisible(!wait);
    onTop_->setVisible(!wait);
    onTop_->setChecked(keepOnTop);
    autoClose_->setChecked(iface() && (iface()->Flags4 & kAutoCloseFlag));
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    SetWindowTopmost(this, keepOnTop, true);
}

void TUpdateCheckForm::setLabelText(const QString &text)
{
    label_->setText(text);
}

void TUpdateCheckForm::addProgressLine(const QString &text)
{
    log_->appendPlainText(text);
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

QString TUpdateCheckForm::logText() const
{
    return log_->toPlainText();
}

void TUpdateCheckForm::markDone()
{
    // Lets the method take effect once; a second call would add " DONE" to the label again.
    if (done)
        return;
    done = true;
    cancelButton_->setEnabled(false);
    cancelButton_->setDefault(false);
    closeButton_->setEnabled(true);
    closeButton_->setVisible(true);
    closeButton_->setDefault(true);
    closeButton_->setFocus();
    label_->setText(label_->text() + QStringLiteral(" DONE"));
    bar_->setRange(0, 100);
    bar_->setValue(100);
}

void TUpdateCheckForm::finishTransfer()
{
    markDone();
    // Wait mode asks for closing whatever the option says, but a negative result or a missing
    // record keeps the window open so the log can be read.
    const bool autoClose = (iface() && (iface()->Flags4 & kAutoCloseFlag)) ||
                           (record && (record->flags & fileinfoextraclass::WaitMode));
    if (autoClose && record && record->result >= 0) {
        CloseButtonClick();
        return;
    }
    SetWindowTopmost(this, keepOnTop, true);
}

void TUpdateCheckForm::CloseButtonClick()
{
    if (!closeButton_->isEnabled())
        return;
    // In wait mode the main window is enabled again before this one hides. Both the hook and the
    // window it returns may be null.
    if (record && (record->flags & fileinfoextraclass::WaitMode)) {
        if (WebHost::mainWindow && WebHost::mainWindow())
            WebHost::mainWindow()->setEnabled(true);
    }
    if (isVisible() && iface())
        vandrel::saveFormPlacement(iface()->OpenFromWebProgressFormPosition, this, 0);
    hide();
    // Deleted later, on the loop, by the run-time state (or by Qt without one).
    if (prgptr && prgptr->vol) {
        if (!PointerArrayDeleter<TUpdateCheckForm>::hook)
            PointerArrayDeleter<TUpdateCheckForm>::hook = [](TUpdateCheckForm *form) { delete form; };
        // This method can run again before the deletion, and without the test the same window
        // would be queued twice.
        if (prgptr->vol->deferredProgressForms.indexOf(this) < 0)
            prgptr->vol->deferredProgressForms.addPointer(this);
    } else {
        deleteLater();
    }
}

void TUpdateCheckForm::CancelButtonClick()
{
    if (!cancelButton_->isEnabled())
        return;
    // Both buttons stay off until markDone() enables Close, so while the abort is under way a
    // second cancel or a close does nothing.
    cancelButton_->setEnabled(false);
    closeButton_->setEnabled(false);
    if (record)
        record->Abort();
}

void TUpdateCheckForm::closeEvent(QCloseEvent *event)
{
    // The event is refused so that Qt does not close the window itself; the handlers below decide,
    // and after a cancel neither does anything until the transfer ends.
    event->ignore();
    if (cancelButton_->isEnabled())
        CancelButtonClick();
    else
        CloseButtonClick();
}

// Escape arrives here. The base method is not called, so the window hides only through
// CloseButtonClick(), which also saves the placement and arranges the deletion.
void TUpdateCheckForm::reject()
{
    if (cancelButton_->isEnabled())
        CancelButtonClick();
    else
        CloseButtonClick();
}
