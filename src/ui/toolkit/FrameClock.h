#pragma once
// A millisecond clock cheap enough to read after every file of a long task, and a throttle on it that lets
// something happen at most once per interval.
#include <cstdint>

namespace tk {

// Microseconds, and whole milliseconds, since some fixed moment of this process.
std::int64_t frameClockUs();
std::int64_t frameClockMs();

// Replaces the clock (tests) with one that counts microseconds; null puts the system's back.
using ClockSource = std::int64_t (*)();
void setFrameClock(ClockSource source);

// Lets something happen at most once per interval, and less often while it costs more than a share of the
// time: the interval grows to `spread` times the average cost of one pass, up to maxMs. Under Wine the same
// window-system calls cost far more on a busy machine than on a quiet one; this keeps their share of a long
// task the same on both.
class BudgetThrottle {
  public:
    BudgetThrottle(std::int64_t baseMs, std::int64_t spread, std::int64_t maxMs)
        : base_(baseMs), spread_(spread), max_(maxMs) {}
    // True when the interval has passed since the last pass ended. The first call is always true.
    bool due() const;
    // A pass starts now; end() closes it, counts its cost and starts the interval.
    void begin();
    void end();
    // Forgets the costs measured so far (a new task).
    void reset();
    std::int64_t intervalUs() const;

  private:
    std::int64_t base_, spread_, max_;
    std::int64_t last_ = 0;
    bool started_ = false;
    std::int64_t passStart_ = 0;
    // In microseconds: a pass starts right after the clock's tick that made it due, so a coarser clock would
    // count most passes shorter than a tick as nothing.
    std::int64_t spentUs_ = 0;
    std::int64_t passes_ = 0;
};

} // namespace tk
