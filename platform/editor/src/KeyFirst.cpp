#include "KeyFirst.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <vector>

namespace editview {

namespace {

// Each editor widget runs its background passes from a timer of its own,
// with no interval, whose owner is the widget's Scintilla object (an object
// with no parent, out of reach of the widget tree). While the hold lasts,
// the application's filter stops each such timer as it comes due and keeps
// it, and the hold's end starts them again.
class Hold : public QObject {
public:
    void begin() {
        shown_ = false;
        if (!active_) {
            active_ = true;
            QCoreApplication::instance()->installEventFilter(this);
            if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
                idle_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                [this] {
                                    if (shown_)
                                        end();
                                },
                                Qt::DirectConnection);
        }
        // Should the view not be painted (a key that changes nothing on the
        // screen), the passes go on all the same.
        if (!fallback_) {
            fallback_ = new QTimer(this);
            fallback_->setSingleShot(true);
            connect(fallback_, &QTimer::timeout, this, [this] { end(); });
        }
        fallback_->start(100);
    }

    void shown() { shown_ = active_; }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Timer)
            return false;
        auto *timer = qobject_cast<QTimer *>(watched);
        if (!timer || timer->interval() != 0 || !timer->parent() ||
            std::strcmp(timer->parent()->metaObject()->className(), "QsciScintillaQt") != 0)
            return false;
        timer->stop();
        held_.emplace_back(timer);
        return true;
    }

private:
    void end() {
        if (!active_)
            return;
        active_ = shown_ = false;
        fallback_->stop();
        disconnect(idle_);
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QTimer> &timer : held_)
            if (timer)
                timer->start(0);
        held_.clear();
    }

    bool active_ = false;
    bool shown_ = false;
    QTimer *fallback_ = nullptr;
    QMetaObject::Connection idle_;
    std::vector<QPointer<QTimer>> held_;
};

Hold &hold() {
    static Hold *instance = new Hold;
    return *instance;
}

} // namespace

void holdBackgroundWork() { hold().begin(); }

void keyShown() { hold().shown(); }

} // namespace editview
