// What the clocks a program may read cost under this system, and how finely they move: the progress throttle
// of the dialog reads one after every file, so it must cost next to nothing, and it must move in steps well
// below the few milliseconds it measures. Each clock is read in a tight loop for --ms milliseconds of
// wall time (by QueryPerformanceCounter); printed are the cost per read and the median and largest step
// between two different readings. No file or window call runs in the loop, so a clock kept up to date only
// by other calls into the system shows it here by its steps.
//
//   clock_bench.exe [--ms 200]
#include "BenchSupport.h"

#include "ui/toolkit/FrameClock.h"

#include <intrin.h>
#include <mmsystem.h>

#include <cstdio>
#include <vector>

namespace {

struct Clock {
    const char* name;
    double (*readMs)(); // the reading in milliseconds, for the steps
};

double tick64() { return static_cast<double>(GetTickCount64()); }
double tick32() { return static_cast<double>(GetTickCount()); }
double multimedia() { return static_cast<double>(timeGetTime()); }
double qpc() { return bench::nowMs(); }
double systemTime() {
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}
double preciseTime() {
    FILETIME t;
    GetSystemTimePreciseAsFileTime(&t);
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
}
double tsc() { return static_cast<double>(__rdtsc()); } // in cycles; its steps are shown in cycles
double frameClock() { return static_cast<double>(tk::frameClockMs()); }

void measure(const Clock& clock, double wallMs) {
    std::vector<double> steps;
    long long reads = 0;
    double last = clock.readMs();
    const double start = bench::nowMs();
    double now = start;
    while (now - start < wallMs) {
        // Several reads between two looks at the wall clock, so QPC's own cost weighs little.
        for (int i = 0; i < 64; ++i) {
            const double v = clock.readMs();
            if (v != last) {
                steps.push_back(v - last);
                last = v;
            }
        }
        reads += 64;
        now = bench::nowMs();
    }
    double largest = 0;
    for (double s : steps) largest = s > largest ? s : largest;
    std::printf("%-34s %9.1f ns/read %10zu steps, median step %10.4f, largest %10.4f\n", clock.name,
                (now - start) * 1e6 / static_cast<double>(reads), steps.size(), bench::median(steps), largest);
    std::fflush(stdout);
}

} // namespace

int main() {
    const double wallMs = static_cast<double>(bench::argValue(L"--ms", 200));
    std::printf("clock_bench: each clock read for %.0f ms; steps in ms (rdtsc: in cycles)\n\n", wallMs);
    const Clock clocks[] = {
        {"GetTickCount64", tick64},
        {"GetTickCount", tick32},
        {"timeGetTime", multimedia},
        {"QueryPerformanceCounter", qpc},
        {"GetSystemTimeAsFileTime", systemTime},
        {"GetSystemTimePreciseAsFileTime", preciseTime},
        {"rdtsc", tsc},
        {"tk::frameClockMs (the throttle's)", frameClock},
    };
    for (const Clock& c : clocks) measure(c, wallMs);
    return 0;
}
