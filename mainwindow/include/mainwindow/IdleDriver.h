// Idle passes on Qt's event loop. When the loop (the main one, a modal
// dialog's or any local QEventLoop) is about to wait and something happened
// since the last pass, one low-priority idle event is posted; the pass runs
// when that event is delivered. A loop with nothing to do makes no passes,
// so an idle program uses no processor time. Events a pass itself sends
// synchronously do not count as new work, nor do painting, layout and the
// timers widgets keep for themselves (a blinking caret makes no passes).
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

namespace vandrel::mainwindow {

class IdleDriver final : public QObject {
public:
    // pass runs once per idle event; it may open dialogs (which run passes
    // of their own) or close windows.
    explicit IdleDriver(std::function<void()> pass, QObject *parent = nullptr);
    ~IdleDriver() override;

    // Starts driving passes on this thread's event loop; the first wait
    // after this runs a pass.
    void install();
    void uninstall();
    bool installed() const { return installed_; }

    // Passes run so far.
    quint64 passCount() const { return passCount_; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void aboutToBlock();

    std::function<void()> pass_;
    QMetaObject::Connection blockConnection_;
    QEvent::Type idleType_;
    bool installed_ = false;
    bool workSeen_ = false;
    bool posted_ = false;
    int passLoopLevel_ = -1; // loop level of the running pass; -1 outside one
    quint64 passCount_ = 0;
};

} // namespace vandrel::mainwindow
