#pragma once

#include <memory>
#include <optional>
#include <string>

namespace zembu {

class UIViewController;

// The analytics client's ready-made feedback screen (class-level, main thread only): its app key,
// and a new screen each time one is asked for.
class AnalyticsFeedback {
public:
    static void setAppkey(const std::string& appKey);
    static std::optional<std::string> appkey();
    static std::shared_ptr<UIViewController> feedbackViewController();

    static void reset();
};

} // namespace zembu
