/*
 * Runs one dialog in two modes, chosen by whether a tip list is passed: browsing tips, or showing
 * a single hint tied to a flag bit. ShowStartupTips and showHint decide whether to show it, delete
 * the window before it, fill in the public fields and only then call setupTipWindow, which relies
 * on them. What the user ticked goes back through storeTipState when the dialog is closed,
 * finished or destroyed. QVTipForm is the shared pointer to the current window, and both entry
 * points replace it.
 */
#include "TipsWindow.h"

#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/ui/FormPlacement.h"
#include "mainwindow/TZNTQEForm.h"
#include "mainwindow/TipTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vandrel::mainwindow {

TQVTipForm *QVTipForm = nullptr;

namespace {

interfaceclass *interfaceState() { return prgptr ? prgptr->iface : nullptr; }

} // namespace

TQVTipForm::TQVTipForm(QWidget *owner, const std::vector<std::u16string> *tips) : QDialog(owner), tips_(tips)
{
    setObjectName(QStringLiteral("QVTipForm"));
    setWindowTitle(QStringLiteral("Tip"));
    // It stays above the window it belongs to (its parent), never above the
    // boxes that window opens: a box under it could not be seen, and the
    // window would look frozen.
    setMinimumSize(500, 200);
    resize(560, vandrel::scaleForDpi(300));
    auto *side = new QLabel(QStringLiteral("T\nI\nP\nS"), this);
    side->setTextFormat(Qt::PlainText);
    side->setAlignment(Qt::AlignCenter);
    side->setStyleSheet(QStringLiteral("font-weight: bold; color: white; background: #3a6ea5; padding: 8px;"));
    TipTextBox = new QPlainTextEdit(this);
    TipTextBox->setObjectName(QStringLiteral("TipTextBox"));
    TipTextBox->setReadOnly(true);
    TipTextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NotAgainCheckBox = new QCheckBox(QStringLiteral("&Do not show this again"), this);
    NotAgainCheckBox->setObjectName(QStringLiteral("NotAgainCheckBox"));
    PreviousTipButton = new QPushButton(QStringLiteral("&Previous Tip"), this);
    PreviousTipButton->setObjectName(QStringLiteral("PreviousTipButton"));
    NextTipButton = new QPushButton(QStringLiteral("&Next Tip"), this);
    NextTipButton->setObjectName(QStringLiteral("NextTipButton"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(PreviousTipButton, &QPushButton::clicked, this, [this] { showPreviousTip(); });
    connect(NextTipButton, &QPushButton::clicked, this, [this] { showNextTip(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { close(); });

    auto *text = new QHBoxLayout;
    text->addWidget(side);
    text->addWidget(TipTextBox, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NotAgainCheckBox);
    buttons->addStretch(1);
    buttons->addWidget(PreviousTipButton);
    buttons->addWidget(NextTipButton);
    buttons->addWidget(OKBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(text, 1);
    layout->addLayout(buttons);
    if (interfaceclass *iface = interfaceState())
        vandrel::restoreFormPlacement(iface->TipFormPosition, this);
}

// Clears the shared pointer only if it still points here, so a newer window is not forgotten.
// Storing again covers a window deleted without being closed; in hint mode flagWord must therefore
// outlive the dialog.
TQVTipForm::~TQVTipForm()
{
    if (QVTipForm == this)
        QVTipForm = nullptr;
    storeTipState();
}

// Call it after currentTip, showAtStartup and modalOwner are set. Tips mode moves one tip on from
// the stored one, so each opening shows a new tip: a stored index of 4 out of 10 shows "Tip #6 of
// 10", and -1 shows the first.
void TQVTipForm::setupTipWindow()
{
    if (tipsMode()) {
        tipCount = int(tips_->size());
        // The list may be shorter than when the index was stored. An index of 12 with 10 tips
        // becomes 9, and the step below then wraps to the first tip.
        if (currentTip >= tipCount)
            currentTip = tipCount - 1;
        showNextTip();
        PreviousTipButton->setVisible(true);
        NextTipButton->setVisible(true);
        NotAgainCheckBox->setText(QStringLiteral("&Show tips at startup"));
        NotAgainCheckBox->setChecked(showAtStartup);
    } else {
        PreviousTipButton->setVisible(false);
        NextTipButton->setVisible(false);
        NotAgainCheckBox->setChecked(false);
    }
    // Centres a modal hint over its owner, replacing the position restored by the constructor.
    if (QWidget *owner = modalOwner) {
        const QRect o = owner->frameGeometry();
        move(o.left() + (o.width() - width()) / 2, o.top() + (o.height() - height()) / 2);
    }
}

void TQVTipForm::setTipText(const std::u16string &text)
{
    QString shown = QString::fromStdU16String(text);
    // Gives the text one empty line at the top, without adding a second when it already starts
    // with a line break.
    if (!shown.startsWith(QLatin1Char('\n')))
        shown.prepend(QLatin1Char('\n'));
    TipTextBox->setPlainText(shown);
    TipTextBox->moveCursor(QTextCursor::Start);
    TipTextBox->ensureCursorVisible();
}

void TQVTipForm::showTipAt(int index)
{
    if (!tips_ || index < 0 || index >= int(tips_->size()))
        return;
    setTipText((*tips_)[std::size_t(index)]);
    setWindowTitle(tipCaption(index, tipCount));
}

void TQVTipForm::showNextTip()
{
    if (!tipsMode())
        return;
    currentTip = nextTipIndex(currentTip, tipCount);
    showTipAt(currentTip);
}

void TQVTipForm::showPreviousTip()
{
    if (!tipsMode())
        return;
    currentTip = previousTipIndex(currentTip, tipCount);
    showTipAt(currentTip);
}

// Can run several times for one window, since it only writes the present state again. The check
// box has opposite senses: ticked clears the bit of a hint, but sets the start-up bit 0x2 for
// tips. An unticked hint sets its bit, even if it was clear when the hint was forced open.
void TQVTipForm::storeTipState()
{
    if (!tipsMode() && flagWord) {
        if (NotAgainCheckBox->isChecked())
            *flagWord &= ~flagBit;
        else
            *flagWord |= flagBit;
    }
    interfaceclass *iface = interfaceState();
    if (!iface)
        return;
    vandrel::saveFormPlacement(iface->TipFormPosition, this, modalOwner ? 1 : 0);
    if (tipsMode()) {
        showAtStartup = NotAgainCheckBox->isChecked();
        iface->TipCurrentIndex = currentTip;
        if (showAtStartup)
            iface->TipFlags |= 0x2;
        else
            iface->TipFlags &= ~0x2u;
    }
}

void TQVTipForm::closeEvent(QCloseEvent *event)
{
    storeTipState();
    QDialog::closeEvent(event);
}

// Escape ends a dialog through reject() and done(), so the state is stored on this path as well as
// in closeEvent.
void TQVTipForm::done(int result)
{
    storeTipState();
    QDialog::done(result);
}

void ShowStartupTips(QWidget *mainWindow, const std::vector<std::u16string> &tips, int flags)
{
    interfaceclass *iface = interfaceState();
    // Shown with the focus, also at start-up: its OK is the default button,
    // and keys meant for it must not go into the document beneath.
    auto show = [](TQVTipForm *form) {
        form->show();
        form->raise();
        form->activateWindow();
        form->OKBtn->setFocus();
    };
    // Tips that are already open are only brought to the front, whatever the flags and the
    // start-up option say.
    if (QVTipForm && QVTipForm->tipsMode()) {
        show(QVTipForm);
        return;
    }
    const bool quiet = prgptr && prgptr->vol && (prgptr->vol->flags & RunFlag::QuietStart);
    // Needs either the start-up bit without a quiet start, or flag 0x1, which overrides both.
    if (!((iface && (iface->TipFlags & 0x2) && !quiet) || (flags & 0x1)))
        return;
    if (tips.empty())
        return;
    // A hint may still be open here; deleting it stores its check box before the new window takes
    // its place.
    delete QVTipForm;
    auto *form = new TQVTipForm(mainWindow, &tips);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QVTipForm = form;
    // Without stored settings, -1 makes the step in setupTipWindow land on the first tip.
    form->currentTip = iface ? iface->TipCurrentIndex : -1;
    form->showAtStartup = iface ? (iface->TipFlags & 0x2) : true;
    form->setupTipWindow();
    show(form);
}

void followStartupTipsOption()
{
    interfaceclass *iface = interfaceState();
    if (!iface || !QVTipForm || !QVTipForm->tipsMode())
        return;
    QVTipForm->showAtStartup = iface->TipFlags & 0x2;
    // storeTipState reads the check box and not showAtStartup, so changing the field alone would
    // be lost on closing.
    QVTipForm->NotAgainCheckBox->setChecked(QVTipForm->showAtStartup);
}

void showHint(QWidget *owner, const std::u16string &text, uint32_t *flagWord, uint32_t bit, int flags, bool ready)
{
    if (!flagWord)
        return;
    // ready counts only together with the bit; flag 0x1 shows the hint regardless of either.
    if (!(((*flagWord & bit) && ready) || (flags & 0x1)))
        return;
    delete QVTipForm;
    // Without an owner it is not modal, but it still belongs to a window: the
    // modal dialog that asked for it (which would otherwise block it), else
    // the main window.
    QWidget *parent = owner;
    if (!parent)
        parent = QApplication::activeModalWidget();
    if (!parent)
        parent = ZNTQEForm;
    auto *form = new TQVTipForm(parent, nullptr);
    QVTipForm = form;
    form->flagWord = flagWord;
    form->flagBit = bit;
    form->modalOwner = owner;
    form->setTipText(text);
    form->setupTipWindow();
    // exec() returns once the hint is finished, so it is deleted here. The other branch returns at
    // once and leaves deletion to closing, so flagWord must stay valid until that window is gone.
    if (owner) {
        form->exec();
        delete form;
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

} // namespace vandrel::mainwindow
