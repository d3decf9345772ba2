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

class Throttle {
public:
    explicit Throttle(std::int64_t intervalMs) : interval_(intervalMs) {}
    // True when at least the interval has passed since the last time it was true or marked; then counts
    // from now. The first call is always true.
    bool due();
    // Counts from now, as something that happened outside the throttle.
    void mark();

private:
    std::int64_t interval_;
    std::int64_t last_ = 0;
    bool started_ = false;
};

} // namespace tk
