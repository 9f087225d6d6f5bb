/*
 * Keeps a long search within a time limit and lets it be cancelled. Time runs from construction;
 * the search calls check with its position and acts on the verdict, and limitText words the limit
 * for a message.
 */
#include "editing/SearchBound.h"

#include <charconv>
#include <ctime>

namespace vandrel::editing {

SearchBound::SearchBound(std::chrono::milliseconds limit, std::function<Clock::time_point()> clock)
    : limit_(limit), clock_(std::move(clock))
{
    started_ = now();
    lastPoll_ = started_;
}

// Asked before every match: the coarse clock (a few milliseconds fine) costs
// a fraction of the precise one, and is fine enough for a limit of seconds.
SearchBound::Clock::time_point SearchBound::now() const
{
    if (clock_)
        return clock_();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(ts.tv_sec) +
                                                                         std::chrono::nanoseconds(ts.tv_nsec)));
}

SearchBound::Verdict SearchBound::check(int position, int from, int to)
{
    const Clock::time_point at = now();
    // An empty range counts as finished, which avoids a division by zero. Position 150 in 100 to
    // 300 gives 0.25; positions outside the range are clamped below.
    done_ = to > from ? static_cast<double>(position - from) / static_cast<double>(to - from) : 1.0;
    if (done_ < 0)
        done_ = 0;
    if (done_ > 1)
        done_ = 1;
    // Tested before the poll, so once the limit is reached poll is no longer called.
    if (at - started_ >= limit_)
        return Verdict::LimitReached;
    if (poll && at - lastPoll_ >= pollInterval) {
        lastPoll_ = at;
        if (poll(done_))
            return Verdict::Cancelled;
    }
    return Verdict::GoOn;
}

std::u16string SearchBound::limitText() const
{
    const long long ms = limit_.count();
    char buf[32];
    char *end = std::to_chars(buf, buf + sizeof buf, ms / 1000).ptr;
    // Tenths are cut off, not rounded, and left out when zero: 1290 ms gives "1.2 seconds" and
    // 2000 ms "2 seconds".
    if (const long long tenths = (ms % 1000) / 100; tenths != 0) {
        *end++ = '.';
        *end++ = static_cast<char>('0' + tenths);
    }
    std::u16string out(buf, end);
    out += ms == 1000 ? u" second" : u" seconds";
    return out;
}

} // namespace vandrel::editing
