#include "mainwindow/IdleDriver.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace vandrel::mainwindow {

namespace {
QEvent::Type idleEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Events after which a pass would find nothing new: painting and layout, and
// the timers widgets keep for themselves (the editor's caret blink, scroll
// repeat, a line edit's cursor). The program's own timers (QTimer and the
// single-shot timers behind QTimer::singleShot) are work: their handlers may
// change what a pass judges.
bool changesNothing(const QObject *receiver, const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::StyleAnimationUpdate:
        return true;
    case QEvent::Timer:
        return receiver && !receiver->inherits("QTimer") &&
               qstrcmp(receiver->metaObject()->className(), "QSingleShotTimer") != 0;
    default:
        return false;
    }
}
} // namespace

IdleDriver::IdleDriver(std::function<void()> pass, QObject *parent)
    : QObject(parent), pass_(std::move(pass)), idleType_(idleEventType())
{
}

IdleDriver::~IdleDriver()
{
    uninstall();
}

void IdleDriver::install()
{
    if (installed_)
        return;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    blockConnection_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                               [this] { aboutToBlock(); }, Qt::DirectConnection);
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
    workSeen_ = true;
}

void IdleDriver::uninstall()
{
    if (!installed_)
        return;
    disconnect(blockConnection_);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    installed_ = false;
}

void IdleDriver::aboutToBlock()
{
    // Only after work: a pass that found nothing new to do leaves the loop
    // to sleep.
    if (!workSeen_ || posted_)
        return;
    workSeen_ = false;
    posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(idleType_), Qt::LowEventPriority);
}

bool IdleDriver::eventFilter(QObject *watched, QEvent *event)
{
    // What a pass sends synchronously on its own loop level is its own
    // doing, not new work; events of a loop the pass opened (a modal
    // dialog) are.
    if (event->type() != idleType_ && !(passLoopLevel_ >= 0 && thread()->loopLevel() == passLoopLevel_) &&
        !changesNothing(watched, event))
        workSeen_ = true;
    return QObject::eventFilter(watched, event);
}

bool IdleDriver::event(QEvent *event)
{
    if (event->type() != idleType_)
        return QObject::event(event);
    // Cleared first: a pass that opens a modal dialog gets passes of its own.
    posted_ = false;
    if (installed_) {
        ++passCount_;
        struct LevelScope {
            int &level;
            int outer;
            ~LevelScope() { level = outer; }
        } scope{passLoopLevel_, passLoopLevel_};
        passLoopLevel_ = thread()->loopLevel();
        pass_();
    }
    return true;
}

} // namespace vandrel::mainwindow
