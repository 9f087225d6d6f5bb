// The bound of one whole search operation that runs the expression many
// times over a text (Replace All, a backward search): a time limit, and a
// caller that is told now and then how far the operation got and may stop
// it (the user's Cancel). Each single match has its own limits in
// TextSearch; this one holds for all of them together, so an expression
// that costs a little at every place of a long text is stopped as well.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace vandrel::editing {

class SearchBound {
public:
    using Clock = std::chrono::steady_clock;
    // Long enough for any sensible replace over a page of many megabytes.
    static constexpr std::chrono::milliseconds kDefaultLimit{10000};

    // The clock starts now; tests give their own clock.
    explicit SearchBound(std::chrono::milliseconds limit = kDefaultLimit,
                         std::function<Clock::time_point()> clock = {});

    // Called at most every pollInterval with the share of the text done
    // (0 to 1); true stops the operation.
    std::function<bool(double done)> poll;
    std::chrono::milliseconds pollInterval{50};

    enum class Verdict { GoOn, LimitReached, Cancelled };
    // Asked before each match at position of the stretch [from, to).
    Verdict check(int position, int from, int to);

    std::chrono::milliseconds limit() const { return limit_; }
    // The share of the stretch done when the operation was stopped.
    double doneWhenStopped() const { return done_; }
    // "10 seconds", "1.5 seconds": the limit as the user is told it.
    std::u16string limitText() const;

private:
    Clock::time_point now() const;
    std::chrono::milliseconds limit_;
    std::function<Clock::time_point()> clock_;
    Clock::time_point started_;
    Clock::time_point lastPoll_;
    double done_ = 0;
};

} // namespace vandrel::editing
