#include "ui/toolkit/FrameClock.h"

#include <windows.h>

#include <cpuid.h>
#include <x86intrin.h>

namespace tk {

namespace {

std::int64_t performanceCounterMs() {
    static const LONGLONG perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart >= 1000 ? f.QuadPart / 1000 : 1;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart / perMs;
}

// Under Wine QueryPerformanceCounter is a call into its Unix side (about 200 ns each, clock_bench) and
// GetTickCount64, read from shared memory, moves in 16 ms steps. The time-stamp counter is read in user space
// and moves every cycle; where it runs at one rate whatever the core's speed (the invariant TSC), its rate is
// taken from the first 50 ms against the performance counter, which serves until then.
bool invariantTsc() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) || eax < 0x80000007u) return false;
    __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
    return (edx >> 8) & 1;
}

std::int64_t systemClock() {
    static const bool useTsc = invariantTsc();
    if (!useTsc) return performanceCounterMs();
    static std::uint64_t tsc0 = 0;
    static std::int64_t ms0 = 0;
    static std::uint64_t cyclesPerMs = 0;
    const std::uint64_t tsc = __rdtsc();
    if (cyclesPerMs) return ms0 + static_cast<std::int64_t>((tsc - tsc0) / cyclesPerMs);
    const std::int64_t ms = performanceCounterMs();
    if (tsc0 == 0) {
        tsc0 = tsc;
        ms0 = ms;
    } else if (ms - ms0 >= 50 && tsc > tsc0) {
        cyclesPerMs = (tsc - tsc0) / static_cast<std::uint64_t>(ms - ms0);
        if (cyclesPerMs == 0) cyclesPerMs = 1;
    }
    return ms;
}

ClockSource source = systemClock;

} // namespace

std::int64_t frameClockMs() { return source(); }

void setFrameClock(ClockSource replacement) { source = replacement ? replacement : systemClock; }

std::int64_t BudgetThrottle::intervalMs() const {
    if (passes_ == 0) return base_;
    const std::int64_t stretched = spread_ * spentMs_ / passes_;
    return stretched < base_ ? base_ : stretched > max_ ? max_ : stretched;
}

bool BudgetThrottle::due() {
    const std::int64_t now = frameClockMs();
    return !started_ || now - last_ >= intervalMs() || now < last_;
}

void BudgetThrottle::begin() { passStart_ = frameClockMs(); }

void BudgetThrottle::end() {
    const std::int64_t now = frameClockMs();
    if (now >= passStart_) spentMs_ += now - passStart_;
    ++passes_;
    started_ = true;
    last_ = now;
}

void BudgetThrottle::reset() {
    spentMs_ = 0;
    passes_ = 0;
}

} // namespace tk
