#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

namespace zembu {

// Nothing is interpolated: a headless screen has no frames in between, and the app reads only the
// final values and the completion.
void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
    if (animations)
        animations();
    if (completion)
        RunLoop::main().schedule(std::max(0.0, duration), [completion = std::move(completion)] { completion(true); });
}

} // namespace zembu
