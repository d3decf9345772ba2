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

bool Throttle::due() {
    const std::int64_t now = frameClockMs();
    // A clock read on another core may lag a little; a step back counts as time passed rather than stalling.
    if (started_ && now - last_ < interval_ && now >= last_) return false;
    started_ = true;
    last_ = now;
    return true;
}

void Throttle::mark() {
    started_ = true;
    last_ = frameClockMs();
}

} // namespace tk
