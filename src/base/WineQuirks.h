#pragma once
// The ways the program bends to Wine alone, each with its reason; in everything else it does as on Windows.
// Rules that hold on Windows too and that Wine merely made visible (a removal checked afterwards, a reparse
// tag of 0 taken for a link, the queue emptied after a repaint) keep their reason where they stand. Below
// every layer, so the store and the toolkit name their accommodations from one place.
#include <cstdint>

namespace wine {

// Whether the program runs under Wine (its ntdll alone exports wine_get_version). Under Wine every call on a
// folder link acts on its target, so removeLink leaves a link there rather than empty what it points to.
bool underWine();

// The repaints after a show: under Wine the first paint after a show can go out before a busy window manager
// has mapped the window, and that picture is lost. So a modal show repaints the window, its child windows
// too, after waits that double from the first to the last, and once more at every activation during the show.
inline constexpr unsigned kFirstShowRepaintMs = 50;
inline constexpr unsigned kLastShowRepaintMs = 3200;

// The shortest absence that counts as an activation: under Wine the program is deactivated and activated
// again at once whenever the focus moves between its own windows, as a dialog shows or hides, which on
// Windows is no activation at all. No person switches away and back that fast.
inline constexpr unsigned long long kShortestAbsenceMs = 250;

// The frame clock's source: under Wine QueryPerformanceCounter is a call into its Unix side and
// GetTickCount64 moves in 16 ms steps, so the clock counts the time-stamp counter, read in user space,
// wherever it runs at one rate whatever the core's speed. Its rate is taken against the performance
// counter over this long, which serves until then.
inline constexpr std::int64_t kClockCalibrationUs = 50000;

} // namespace wine
