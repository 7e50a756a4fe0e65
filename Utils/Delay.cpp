#include "Utils/Delay.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace zembu {

namespace {

std::int64_t wholeNanoseconds(double seconds) {
    double nanoseconds = seconds * 1e9;
    if (std::isnan(nanoseconds) || nanoseconds <= 0)
        return 0;
    if (nanoseconds >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t(nanoseconds);
}

} // namespace

DelayCancelHandle delay(double seconds, std::function<void()> task) {
    // The task box and the handle box live as long as the timer or the returned handle.
    auto taskBox = std::make_shared<std::function<void()>>(std::move(task));
    auto handleBox = std::make_shared<DelayCancelHandle>();

    // The handle reaches its own box weakly: the timer owns the box, and a handle that held it
    // strongly would keep itself alive.
    DelayCancelHandle handle = [taskBox, weakHandleBox = std::weak_ptr(handleBox)](bool cancel) {
        if (*taskBox && !cancel)
            RunLoop::main().post(std::move(*taskBox));
        *taskBox = nullptr;
        if (auto handleBox = weakHandleBox.lock())
            *handleBox = nullptr;
    };
    *handleBox = handle;

    RunLoop::main().schedule(double(wholeNanoseconds(seconds)) / 1e9, [handleBox] {
        if (auto pending = *handleBox)
            pending(false);
    });
    return handle;
}

} // namespace zembu
