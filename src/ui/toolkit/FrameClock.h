#pragma once
// A millisecond clock cheap enough to read after every file of a long task, and a throttle on it that lets
// something happen at most once per interval.
#include <cstdint>

namespace tk {

// Milliseconds since some fixed moment of this process.
std::int64_t frameClockMs();

// Replaces the clock (tests); null puts the system's back.
using ClockSource = std::int64_t (*)();
void setFrameClock(ClockSource source);

// Lets something happen at most once per interval, and less often while it costs more than a share of the
// time: the interval grows to `spread` times the average cost of one pass, up to maxMs. Under Wine the same
// window-system calls cost five times more on a busy machine than on a quiet one; this keeps their share of
// a long task the same on both.
class BudgetThrottle {
  public:
    BudgetThrottle(std::int64_t baseMs, std::int64_t spread, std::int64_t maxMs)
        : base_(baseMs), spread_(spread), max_(maxMs) {}
    // True when the interval has passed since the last pass ended. The first call is always true.
    bool due();
    // A pass starts now; end() closes it, counts its cost and starts the interval.
    void begin();
    void end();
    // Forgets the costs measured so far (a new task).
    void reset();
    std::int64_t intervalMs() const;

  private:
    std::int64_t base_, spread_, max_;
    std::int64_t last_ = 0;
    bool started_ = false;
    std::int64_t passStart_ = 0;
    // Measured on the millisecond clock: a pass shorter than a millisecond counts 0 or 1 by where it falls,
    // which adds up to its true cost over many passes.
    std::int64_t spentMs_ = 0;
    std::int64_t passes_ = 0;
};

} // namespace tk
