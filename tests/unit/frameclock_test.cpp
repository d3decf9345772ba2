// The throttle of the dialog's progress on a clock the test moves: at most once per interval, the interval
// stretched to forty times what a pass costs (measured to the microsecond), a long pass counted no more than
// the longest interval needs, and everything forgotten for a new task.
#include "ui/toolkit/FrameClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::int64_t nowUs = 0;
std::int64_t testClock() {
    return nowUs;
}

class FrameClockTest : public testing::Test {
  protected:
    void SetUp() override {
        nowUs = 5000000;
        tk::setFrameClock(testClock);
    }
    void TearDown() override { tk::setFrameClock(nullptr); }

    // Passes of the given costs, each started as soon as it is due, with files of 100 us in between.
    static void run(tk::BudgetThrottle& throttle, const std::vector<std::int64_t>& costsUs) {
        for (const std::int64_t cost : costsUs) {
            while (!throttle.due())
                nowUs += 100;
            throttle.begin();
            nowUs += cost;
            throttle.end();
        }
    }
};

TEST_F(FrameClockTest, TheIntervalFollowsWhatThePassesCost) {
    const struct {
        const char* what;
        std::vector<std::int64_t> costsUs;
        std::int64_t intervalUs;
    } cases[] = {
        {"no pass yet", {}, 16000},
        {"cheap passes keep the frame", {100, 300, 200}, 16000},
        {"passes shorter than a millisecond count in full", {700, 700, 700, 700}, 28000},
        {"dear passes stretch it", {2000, 2000}, 80000},
        {"never beyond the longest", {9000, 9000}, 100000},
        {"one long pass among cheap ones counts as the longest needs", {3000000, 0, 0, 0, 0}, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tk::BudgetThrottle throttle(16, 40, 100);
        run(throttle, c.costsUs);
        EXPECT_EQ(throttle.intervalUs(), c.intervalUs);
    }
}

TEST_F(FrameClockTest, APassIsDueOnlyOnceTheIntervalHasPassedSinceTheLastEnded) {
    tk::BudgetThrottle throttle(16, 40, 100);
    EXPECT_TRUE(throttle.due()) << "the first call";
    run(throttle, {100});
    nowUs += 15999;
    EXPECT_FALSE(throttle.due());
    nowUs += 1;
    EXPECT_TRUE(throttle.due());
    // A clock read on another core may lag a little: a step back lets the next pass through rather than
    // stalling until the clock has caught up.
    nowUs -= 20000;
    EXPECT_TRUE(throttle.due());
}

TEST_F(FrameClockTest, ANewTaskForgetsWhatTheLastOneMeasured) {
    tk::BudgetThrottle throttle(16, 40, 100);
    run(throttle, {2500, 2500, 2500});
    ASSERT_EQ(throttle.intervalUs(), 100000);
    throttle.reset();
    EXPECT_EQ(throttle.intervalUs(), 16000);
    run(throttle, {100});
    EXPECT_EQ(throttle.intervalUs(), 16000);
}

} // namespace
