// Time and timers as the main window's logic sees them, so that tests can
// drive them without waiting.
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace vandrel::mainwindow {

// A monotonic millisecond counter.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
};

// The real one (QElapsedTimer).
class SteadyClock final : public Clock {
public:
    SteadyClock();
    qint64 nowMs() const override;
};

// A repeating timer: once started it calls its handler every interval until
// stopped.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    // Changes the interval; a running timer starts its count again.
    virtual void setInterval(int intervalMs) = 0;
    virtual int interval() const = 0;
    virtual bool isActive() const = 0;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> makeTimer(std::function<void()> handler) = 0;
};

// Timers on Qt's event loop (QTimer).
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> makeTimer(std::function<void()> handler) override;
};

// A draw below a bound, uniform; the real one is QRandomGenerator.
using RandomBelow = std::function<quint32(quint32 bound)>;
RandomBelow systemRandom();

} // namespace vandrel::mainwindow
