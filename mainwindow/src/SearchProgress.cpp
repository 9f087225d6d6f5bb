/*
 * Gives a long search a callback that keeps the window painting and, once
 * ViewSearch::progressDelay has passed, shows a box whose Cancel button makes the callback return
 * true.
 */
#include "SearchProgress.h"

#include "mainwindow/ViewSearch.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

namespace vandrel::mainwindow {

SearchProgress::SearchProgress(QWidget *owner, const QString &label)
    : owner_(owner), label_(label), bound_(ViewSearch::operationLimit)
{
    started_.start();
    // The callback holds this object's address, so the bound must not be polled after the object
    // is gone.
    bound_.poll = [this](double done) { return poll(done); };
}

SearchProgress::~SearchProgress() { finish(); }

void SearchProgress::finish()
{
    delete box_.data();
}

bool SearchProgress::poll(double done)
{
    eventsRan_ = true;
    if (!box_ && started_.elapsed() >= ViewSearch::progressDelay.count()) {
        auto *box = new QProgressDialog(label_, QStringLiteral("Cancel"), 0, 100, owner_ ? owner_->window() : nullptr);
        box->setObjectName(QStringLiteral("SearchProgress"));
        box->setWindowTitle(QStringLiteral("Vandrel"));
        box->setWindowModality(Qt::ApplicationModal);
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setMinimumDuration(0);
        box->show();
        box_ = box;
    }
    if (!box_) {
        // Paint and timers, but keys and clicks wait until the work is done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return false;
    }
    // The fraction done becomes a percentage: 0.25 shows as 25.
    box_->setValue(static_cast<int>(done * 100));
    QCoreApplication::processEvents();
    // The box is tested again because the events just run may have deleted it; the QPointer is
    // then null and the search goes on.
    return box_ && box_->wasCanceled();
}

} // namespace vandrel::mainwindow
