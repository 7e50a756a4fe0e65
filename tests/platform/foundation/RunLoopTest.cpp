/*
 * Checks the RunLoop returned by the fixture's loop(). It covers a queue of posted tasks run by
 * drain, timers on a virtual clock that only runFor advances, runUntil polling a condition against
 * a wall-clock timeout, and run ending on stop. Tasks posted from worker threads must still
 * execute on the thread that runs the loop.
 */
#include "platform/foundation/RunLoop.h"
#include "support/PlatformFixture.h"

#include <chrono>
#include <thread>
#include <vector>

namespace zembu {
namespace {

using RunLoopTest = testing::PlatformFixture;

TEST_F(RunLoopTest, MainQueueRunsTasksInPostingOrderIncludingTasksPostedMeanwhile) {
    std::vector<int> order;
    // Task 3 is posted from inside task 1, after task 2 was queued. drain runs it as well and
    // counts 3, so it keeps going until the queue is empty, not just the tasks present when it
    // started.
    loop().post([&] {
        order.push_back(1);
        loop().post([&] { order.push_back(3); });
    });
    loop().post([&] { order.push_back(2); });
    EXPECT_EQ(loop().drain(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, TimersFireInOrderOfFireTimeOnlyWhenTheVirtualClockReachesThem) {
    std::vector<std::string> fired;
    // Timers due at the same time fire in the order they were scheduled. drain alone fires none,
    // because it never moves the virtual clock.
    loop().schedule(2.0, [&] { fired.push_back("late"); });
    loop().schedule(1.0, [&] { fired.push_back("early"); });
    loop().schedule(1.0, [&] { fired.push_back("early, scheduled second"); });
    auto cancelled = loop().schedule(1.5, [&] { fired.push_back("cancelled"); });
    loop().cancel(cancelled);

    loop().drain();
    EXPECT_TRUE(fired.empty());
    // 0.999 stops just short of 1.0, and the next 0.001 reaches it exactly.
    loop().runFor(0.999);
    EXPECT_TRUE(fired.empty());
    loop().runFor(0.001);
    EXPECT_EQ(fired, (std::vector<std::string>{"early", "early, scheduled second"}));
    loop().runFor(5);
    EXPECT_EQ(fired.back(), "late");
    EXPECT_EQ(fired.size(), 3u);
    // The clock ends at 0.999 + 0.001 + 5 = 6 seconds past the start, so runFor advances by its
    // full span even after the last timer fired at 2.
    EXPECT_DOUBLE_EQ(loop().now(), StartTime + 6.0);
}

TEST_F(RunLoopTest, ATimerSeesTheClockAtItsFireTime) {
    double seenAt = 0;
    // The callback sees its own fire time, 0.25, not the end of runFor's 10-second span.
    loop().schedule(0.25, [&] { seenAt = loop().now(); });
    loop().runFor(10);
    EXPECT_DOUBLE_EQ(seenAt, StartTime + 0.25);
}

TEST_F(RunLoopTest, AZeroDelayTimerNeverRunsInsideTheSchedulingCall) {
    bool ran = false;
    // Even with delay 0 the callback is only queued; drain then runs it without the clock moving.
    loop().schedule(0, [&] { ran = true; });
    EXPECT_FALSE(ran);
    loop().drain();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, TasksPostedByWorkerThreadsRunOnTheMainThread) {
    auto mainThread = std::this_thread::get_id();
    int delivered = 0;
    bool allOnMain = true;
    std::vector<std::thread> workers;
    // Four workers post 100 tasks each, 400 in all, while the main thread waits in runUntil with a
    // 5-second limit.
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int j = 0; j < 100; ++j)
                loop().post([&] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    ++delivered;
                });
        });
    EXPECT_TRUE(loop().runUntil([&] { return delivered == 400; }, 5.0));
    for (auto& worker : workers)
        worker.join();
    EXPECT_TRUE(allOnMain);
}

TEST_F(RunLoopTest, RunUntilGivesUpAfterItsTimeout) {
    auto start = std::chrono::steady_clock::now();
    // The condition never holds, so runUntil returns false, and only after 0.05 seconds of real
    // time, not virtual time.
    EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50)) << "it waited first";
}

TEST_F(RunLoopTest, RunStopsWhenATaskStopsIt) {
    // On the real clock the 0.01-second timer fires as time passes during run(). Its stop() makes
    // run return after exactly one tick.
    loop().useRealClock();
    int ticks = 0;
    loop().schedule(0.01, [&] {
        ++ticks;
        loop().stop();
    });
    loop().run();
    EXPECT_EQ(ticks, 1);
}

} // namespace
} // namespace zembu
