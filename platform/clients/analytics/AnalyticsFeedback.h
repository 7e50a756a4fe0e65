#pragma once

#include <optional>
#include <string>

namespace zembu {

// The settings of the analytics client's ready-made feedback screen (class-level, main thread only).
class AnalyticsFeedback {
public:
    static void setAppkey(const std::string& appKey);
    static std::optional<std::string> appkey();

    static void reset();
};

} // namespace zembu
