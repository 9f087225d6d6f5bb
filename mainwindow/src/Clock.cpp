/*
 * Backs the clock, timer and random-number interfaces with Qt. Every SteadyClock reads one timer
 * shared by the process, so readings from different instances can be compared. The factory's
 * timers pass each timeout to the handler they were made with.
 */
#include "mainwindow/Clock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

namespace vandrel::mainwindow {

namespace {

QElapsedTimer &processTimer()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

class QtTimer final : public Timer {
public:
    explicit QtTimer(std::function<void()> handler)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(handler));
    }
    void start(int intervalMs) override { timer_.start(intervalMs); }
    void stop() override { timer_.stop(); }
    void setInterval(int intervalMs) override
    {
        // A running timer starts its wait again with the new interval; a stopped one keeps the
        // interval and stays stopped.
        if (timer_.isActive())
            timer_.start(intervalMs);
        else
            timer_.setInterval(intervalMs);
    }
    int interval() const override { return timer_.interval(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

SteadyClock::SteadyClock()
{
    // Starts the shared timer if nothing has yet, so the first reading counts from construction.
    processTimer();
}

qint64 SteadyClock::nowMs() const
{
    return processTimer().elapsed();
}

std::unique_ptr<Timer> QtTimerFactory::makeTimer(std::function<void()> handler)
{
    return std::make_unique<QtTimer>(std::move(handler));
}

RandomBelow systemRandom()
{
    // The bound itself is excluded: 10 gives 0 to 9.
    return [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
}

} // namespace vandrel::mainwindow
