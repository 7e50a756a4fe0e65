#pragma once

#include <functional>

namespace zembu {

// Called with true, stops the pending task for good; with false, queues it on the main queue at
// once. Only its first call, and only before the timer has fired, does anything.
using DelayCancelHandle = std::function<void(bool cancel)>;

// Queues `task` on the main queue `seconds` from now (seconds × 10^9 truncated to whole
// nanoseconds; a negative or non-finite time counts as 0, an overlong one as the longest
// representable). The task never runs inside the timer's own callback. Main thread only.
DelayCancelHandle delay(double seconds, std::function<void()> task);

} // namespace zembu
