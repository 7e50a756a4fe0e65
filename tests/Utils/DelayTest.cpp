/*
 * Tests delay(seconds, task), which queues the task on the fixture's main loop and returns a
 * handle: called with true it cancels, with false it runs the task at once, and only its first
 * call has any effect. The fixture's loop runs on simulated time (now, runFor, drain), so firing
 * times are exact. Further cases check that a cancelled or finished task releases what it captured
 * and that odd delays do not crash.
 */
#include "Utils/Delay.h"
#include "support/PlatformFixture.h"

#include <cmath>

namespace zembu {
namespace {

using DelayTest = testing::PlatformFixture;

TEST_F(DelayTest, RunsOnceOnTheMainQueueAfterItsTime) {
    int runs = 0;
    double ranAt = 0;
    auto handle = delay(1.0, [&] {
        ++runs;
        ranAt = loop().now();
    });
    ASSERT_TRUE(handle);
    // 0.999 and then 0.001 bring the clock to exactly 1.0 s, showing the task fires at its time
    // and not before.
    loop().runFor(0.999);
    EXPECT_EQ(runs, 0);
    loop().runFor(0.001);
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(ranAt, StartTime + 1.0);

    // A call after the task has fired neither runs it again nor fails.
    handle(false); // after the timer has fired
    loop().runFor(5);
    EXPECT_EQ(runs, 1);
}

TEST_F(DelayTest, TheHandleCancelsOrRunsAtOnceOnlyOnItsFirstCall) {
    struct Case {
        const char* name;
        std::vector<bool> calls; // the values the handle is called with, in order, before the time
        int runsAtOnce;          // after the calls, before the clock moves
        int runsInTheEnd;
    };
    const Case cases[] = {
        {"cancel", {true}, 0, 0},
        {"cancel, then run", {true, false}, 0, 0},
        {"run at once", {false}, 1, 1},
        {"run at once twice", {false, false}, 1, 1},
        {"run at once, then cancel", {false, true}, 1, 1},
    };
    for (const auto& c : cases) {
        int runs = 0;
        auto handle = delay(1.0, [&] { ++runs; });
        for (bool cancel : c.calls)
            handle(cancel);
        EXPECT_EQ(runs, 0) << c.name << ": queued, never run inside the call";
        // drain runs queued work without moving the clock, so only the "run at once" cases have
        // run by here.
        loop().drain();
        EXPECT_EQ(runs, c.runsAtOnce) << c.name;
        loop().runFor(5);
        EXPECT_EQ(runs, c.runsInTheEnd) << c.name;
    }
}

TEST_F(DelayTest, ACancelledTaskIsReleasedAtOnce) {
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    auto handle = delay(60, [captured] {});
    // From here the pending task's copy is the only owner of the int.
    captured.reset();
    EXPECT_FALSE(watch.expired());
    handle(true);
    EXPECT_TRUE(watch.expired());
}

TEST_F(DelayTest, TheHandleDoesNotKeepItselfAlive) {
    std::weak_ptr<int> watch;
    {
        auto captured = std::make_shared<int>(0);
        watch = captured;
        // The handle is dropped at once; after the task fires nothing holds the capture, so handle
        // and task form no cycle.
        delay(1.0, [captured] {});
    }
    loop().runFor(2);
    EXPECT_TRUE(watch.expired());
}

TEST_F(DelayTest, OddTimesDoNotCrash) {
    int runs = 0;
    // Negative and NaN delays run within 0.001 s, while the 1e300 delay never comes due, hence two
    // runs.
    delay(-1, [&] { ++runs; });
    delay(std::nan(""), [&] { ++runs; });
    delay(1e300, [&] { ++runs; });
    loop().runFor(0.001);
    EXPECT_EQ(runs, 2);
}

} // namespace
} // namespace zembu
