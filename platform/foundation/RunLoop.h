#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

namespace zembu {

// The main run loop: one per process, run by the main thread.
//
// Guarantees:
// - The main queue runs its tasks one at a time, in the order they were posted (FIFO), on the
//   thread that runs the loop. A task posted while the queue drains runs in the same drain.
// - `post` is the only call that is safe from any thread: worker threads (HTTP, the sandbox
//   store) hand their results to the main thread through it. Everything else is main-thread only.
// - Timers fire on the main thread in order of fire time, ties in order of scheduling, never
//   inside the call that schedules them and never before their fire time on the loop's clock.
// - The clock is the wall clock by default. Tests switch to a virtual clock, which moves only
//   through `runFor`/`advance`; then timed behaviour runs without sleeping. Tasks posted by
//   worker threads are still delivered as they arrive (`runUntil` waits for them in real time).
class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    static RunLoop& main();

    void post(Task task);
    TimerId schedule(double delaySeconds, Task task);
    void cancel(TimerId timer);
    bool isScheduled(TimerId timer) const;

    // Seconds since the Unix epoch on the loop's clock.
    double now() const;

    // Runs what is ready now: queued tasks and due timers. Returns how many ran.
    std::size_t drain();
    // Runs the loop for `seconds` of its clock: a virtual clock jumps from timer to timer, the real
    // clock waits.
    void runFor(double seconds);
    void advance(double seconds) { runFor(seconds); }
    // Runs until `done()` holds or `timeoutSeconds` have passed (real time, a watchdog against
    // hangs; a virtual clock does not move meanwhile). Returns `done()`.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);
    // Runs until `stop()`.
    void run();
    void stop();

    void useVirtualClock(double startSeconds);
    void useRealClock();
    bool usesVirtualClock() const { return m_virtual.load(); }
    // Drops every queued task and timer (between tests).
    void reset();

private:
    struct TimerKey {
        double fireTime;
        TimerId id;
        bool operator<(const TimerKey& other) const {
            return fireTime != other.fireTime ? fireTime < other.fireTime : id < other.id;
        }
    };

    bool runOneTask();
    bool runOneDueTimer();
    double nextFireTime() const;
    void waitForWork(double untilSeconds);

    mutable std::mutex m_queueMutex;
    std::condition_variable m_wakeUp;
    std::deque<Task> m_queue;

    std::map<TimerKey, Task> m_timers;
    std::unordered_map<TimerId, TimerKey> m_timerKeys;
    TimerId m_nextTimerId = 1;

    std::atomic<bool> m_virtual{false};
    std::atomic<double> m_virtualNow{0};
    std::atomic<bool> m_stopped{false};
};

} // namespace zembu
