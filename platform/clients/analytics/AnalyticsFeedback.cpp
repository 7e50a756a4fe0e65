#include "platform/clients/analytics/AnalyticsFeedback.h"

namespace zembu {

namespace {

std::optional<std::string>& storedAppKey() {
    static std::optional<std::string> appKey;
    return appKey;
}

} // namespace

void AnalyticsFeedback::setAppkey(const std::string& appKey) {
    storedAppKey() = appKey;
}

std::optional<std::string> AnalyticsFeedback::appkey() {
    return storedAppKey();
}

void AnalyticsFeedback::reset() {
    storedAppKey().reset();
}

} // namespace zembu
