/*
 * Keeps the feedback screen's app key in a function-local static, which the screen reads when
 * sending. Each request for the screen builds a new controller, and `reset` clears the key.
 */
#include "platform/clients/analytics/AnalyticsFeedback.h"

#include "platform/clients/analytics/AnalyticsFeedbackViewController.h"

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

std::shared_ptr<UIViewController> AnalyticsFeedback::feedbackViewController() {
    return AnalyticsFeedbackViewController::create();
}

void AnalyticsFeedback::reset() {
    storedAppKey().reset();
}

} // namespace zembu
