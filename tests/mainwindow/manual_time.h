// A clock and timers that move only when a test says so.
#pragma once

#include "mainwindow/Clock.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vandrel::test {

// Lets a test drive timers by hand: time stands still until advance moves it, and handlers run
// inside that call. A timer and its factory share one State, so a start or stop shows in the next
// pass of advance. Timers read the factory's clock by reference, so the factory must outlive them.
class ManualClock : public mainwindow::Clock {
public:
    qint64 nowMs() const override { return now; }
    qint64 now = 100000;
};

class ManualTimers : public mainwindow::TimerFactory {
public:
    struct State {
        std::function<void()> handler;
        int interval = 0;
        bool active = false;
        qint64 due = 0;
    };

    std::unique_ptr<mainwindow::Timer> makeTimer(std::function<void()> handler) override
    {
        auto state = std::make_shared<State>();
        state->handler = std::move(handler);
        states_.push_back(state);
        return std::make_unique<FakeTimer>(state, clock);
    }

    // Moves the time on by ms, firing every timer that falls due on the way,
    // in time order.
    void advance(qint64 ms)
    {
        const qint64 target = clock.now + ms;
        for (;;) {
            // Owning, so the handler survives even if it destroys its own timer.
            std::shared_ptr<State> next;
            for (const auto &weak : states_) {
                auto s = weak.lock();
                // The strict < gives a tie to the timer made first.
                if (s && s->active && s->due <= target && (!next || s->due < next->due))
                    next = s;
            }
            if (!next)
                break;
            clock.now = next->due;
            // Moved on before the handler runs, so a start in it has the last word. With interval
            // 100 started at 100000, advance(250) fires at 100100 and 100200 and leaves due at
            // 100300.
            next->due += next->interval;
            next->handler();
        }
        clock.now = target;
    }

    ManualClock clock;

private:
    class FakeTimer : public mainwindow::Timer {
    public:
        FakeTimer(std::shared_ptr<State> state, const ManualClock &clock) : state_(std::move(state)), clock_(clock) {}
        void start(int intervalMs) override
        {
            state_->interval = intervalMs;
            state_->active = true;
            state_->due = clock_.now + intervalMs;
        }
        void stop() override { state_->active = false; }
        void setInterval(int intervalMs) override
        {
            // A running timer begins the full new interval from now; a stopped one stays stopped.
            if (state_->active)
                start(intervalMs);
            else
                state_->interval = intervalMs;
        }
        int interval() const override { return state_->interval; }
        bool isActive() const override { return state_->active; }

    private:
        std::shared_ptr<State> state_;
        const ManualClock &clock_;
    };

    // Weak, so that advance skips timers already destroyed.
    std::vector<std::weak_ptr<State>> states_;
};

} // namespace vandrel::test
