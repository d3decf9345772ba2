#include "ui/toolkit/FrameClock.h"

#include "base/WineQuirks.h"

#include <windows.h>

#include <cpuid.h>
#include <x86intrin.h>

namespace tk {

namespace {

// a * b / c without the product overflowing, for a, b, c > 0.
std::int64_t scaled(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return static_cast<std::int64_t>(a / c * b + a % c * b / c);
}

std::int64_t performanceCounterUs() {
    static const std::uint64_t perSecond = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? static_cast<std::uint64_t>(f.QuadPart) : 1;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return scaled(static_cast<std::uint64_t>(t.QuadPart), 1000000, perSecond);
}

// The time-stamp counter is the clock's source where it runs at one rate whatever the core's speed (the
// invariant TSC), for the reason WineQuirks.h gives.
bool invariantTsc() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) || eax < 0x80000007u) return false;
    __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
    return (edx >> 8) & 1;
}

std::int64_t systemClock() {
    static const bool useTsc = invariantTsc();
    if (!useTsc) return performanceCounterUs();
    static std::uint64_t tsc0 = 0;
    static std::int64_t us0 = 0;
    static std::uint64_t cyclesPerMs = 0;
    const std::uint64_t tsc = __rdtsc();
    // A core whose counter reads a little behind the first one counts as the moment of the first reading.
    if (cyclesPerMs) return us0 + (tsc > tsc0 ? scaled(tsc - tsc0, 1000, cyclesPerMs) : 0);
    const std::int64_t us = performanceCounterUs();
    if (tsc0 == 0) {
        tsc0 = tsc;
        us0 = us;
    } else if (us - us0 >= wine::kClockCalibrationUs && tsc > tsc0) {
        cyclesPerMs = scaled(tsc - tsc0, 1000, static_cast<std::uint64_t>(us - us0));
        if (cyclesPerMs == 0) cyclesPerMs = 1;
    }
    return us;
}

ClockSource source = systemClock;

} // namespace

std::int64_t frameClockUs() {
    return source();
}

std::int64_t frameClockMs() {
    return source() / 1000;
}

void setFrameClock(ClockSource replacement) {
    source = replacement ? replacement : systemClock;
}

std::int64_t BudgetThrottle::intervalUs() const {
    const std::int64_t base = base_ * 1000;
    if (passes_ == 0) return base;
    const std::int64_t stretched = spread_ * spentUs_ / passes_;
    return stretched < base ? base : stretched > max_ * 1000 ? max_ * 1000 : stretched;
}

bool BudgetThrottle::due() const {
    const std::int64_t now = frameClockUs();
    return !started_ || now - last_ >= intervalUs() || now < last_;
}

void BudgetThrottle::begin() {
    passStart_ = frameClockUs();
}

void BudgetThrottle::end() {
    const std::int64_t now = frameClockUs();
    // One pass may stretch the interval to the longest at most: a pass that ran long for another reason (the
    // dialog dragged by its caption while the queue was emptied) must not slow the rest of the task.
    const std::int64_t cost = now >= passStart_ ? now - passStart_ : 0;
    const std::int64_t longest = max_ * 1000 / spread_;
    spentUs_ += cost < longest ? cost : longest;
    ++passes_;
    started_ = true;
    last_ = now;
}

void BudgetThrottle::reset() {
    spentUs_ = 0;
    passes_ = 0;
}

} // namespace tk
