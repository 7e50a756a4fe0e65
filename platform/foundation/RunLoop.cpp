/*
 * Runs the process's main loop. Any thread may fill a mutex-guarded queue of posted tasks. Timers
 * sit in a map ordered by fire time and id, with a second map from id to key so that cancel finds
 * a timer without scanning. drain runs queued tasks before due timers until neither is left;
 * runFor, runUntil and run alternate drain with waits on the condition variable, which post and
 * stop signal. With a virtual clock, runFor moves the clock to each timer's fire time in turn.
 */
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <limits>

namespace zembu {

namespace {

double wallClockNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(std::move(task));
    }
    m_wakeUp.notify_all();
}

RunLoop::TimerId RunLoop::schedule(double delaySeconds, Task task) {
    // A negative delay is taken as zero. Ids start at 1 and only grow, so two timers with the same
    // fire time run in the order they were scheduled.
    TimerKey key{now() + (delaySeconds > 0 ? delaySeconds : 0), m_nextTimerId++};
    m_timers.emplace(key, std::move(task));
    m_timerKeys.emplace(key.id, key);
    return key.id;
}

void RunLoop::cancel(TimerId timer) {
    if (auto found = m_timerKeys.find(timer); found != m_timerKeys.end()) {
        m_timers.erase(found->second);
        m_timerKeys.erase(found);
    }
}

bool RunLoop::isScheduled(TimerId timer) const {
    return m_timerKeys.contains(timer);
}

double RunLoop::now() const {
    return m_virtual ? m_virtualNow.load() : wallClockNow();
}

bool RunLoop::runOneTask() {
    Task task;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_queue.empty())
            return false;
        task = std::move(m_queue.front());
        m_queue.pop_front();
    }
    // Runs outside the lock, so the task itself can post.
    task();
    return true;
}

bool RunLoop::runOneDueTimer() {
    if (m_timers.empty() || m_timers.begin()->first.fireTime > now())
        return false;
    auto first = m_timers.begin();
    // The timer leaves both maps before it runs, so its task can schedule or cancel timers and
    // sees itself as no longer scheduled.
    Task task = std::move(first->second);
    m_timerKeys.erase(first->first.id);
    m_timers.erase(first);
    task();
    return true;
}

std::size_t RunLoop::drain() {
    std::size_t ran = 0;
    for (;;) {
        // Tasks come first: a due timer runs only when the queue is empty, and the loop ends when
        // neither ran.
        if (runOneTask() || runOneDueTimer())
            ++ran;
        else
            return ran;
    }
}

double RunLoop::nextFireTime() const {
    return m_timers.empty() ? std::numeric_limits<double>::infinity() : m_timers.begin()->first.fireTime;
}

void RunLoop::waitForWork(double untilSeconds) {
    std::unique_lock lock(m_queueMutex);
    // A virtual clock's timers fall due only when the clock is moved, so only posts wake the loop.
    double wakeAt = m_virtual ? untilSeconds : std::min(untilSeconds, nextFireTime());
    double seconds = wakeAt - wallClockNow();
    if (!m_queue.empty() || m_stopped || seconds <= 0)
        return;
    if (seconds == std::numeric_limits<double>::infinity())
        m_wakeUp.wait(lock, [&] { return !m_queue.empty() || m_stopped; });
    else
        m_wakeUp.wait_for(lock, std::chrono::duration<double>(seconds),
                          [&] { return !m_queue.empty() || m_stopped; });
}

void RunLoop::runFor(double seconds) {
    double target = now() + seconds;
    if (m_virtual) {
        drain();
        while (nextFireTime() <= target) {
            // Example: the clock is at 100, timers are due at 101 and 103, and runFor(2) is
            // called. The clock jumps to 101 and that timer fires. The one at 103 is past the
            // target 102, so it waits, and the clock ends at 102.
            m_virtualNow = std::max(m_virtualNow.load(), nextFireTime());
            drain();
        }
        m_virtualNow = std::max(m_virtualNow.load(), target);
        drain();
        return;
    }
    for (;;) {
        drain();
        if (wallClockNow() >= target)
            return;
        waitForWork(target);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    double deadline = wallClockNow() + timeoutSeconds;
    for (;;) {
        drain();
        if (done())
            return true;
        if (wallClockNow() >= deadline)
            return false;
        if (m_virtual) {
            // Virtual timers are not due until the clock is moved; wait only for posted tasks.
            std::unique_lock lock(m_queueMutex);
            // Wakes at least every 0.05 s so that done() is checked again even when nothing is
            // posted.
            m_wakeUp.wait_for(lock, std::chrono::duration<double>(std::min(0.05, deadline - wallClockNow())),
                              [&] { return !m_queue.empty(); });
        } else {
            waitForWork(std::min(deadline, wallClockNow() + 0.05));
        }
    }
}

void RunLoop::run() {
    m_stopped = false;
    while (!m_stopped) {
        drain();
        // A task that called stop ends the loop here without another wait.
        if (m_stopped)
            break;
        waitForWork(std::numeric_limits<double>::infinity());
    }
}

void RunLoop::stop() {
    m_stopped = true;
    m_wakeUp.notify_all();
}

void RunLoop::useVirtualClock(double startSeconds) {
    m_virtualNow = startSeconds;
    m_virtual = true;
}

void RunLoop::useRealClock() {
    m_virtual = false;
}

void RunLoop::reset() {
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.clear();
    }
    m_timers.clear();
    m_timerKeys.clear();
    m_stopped = false;
}

} // namespace zembu
