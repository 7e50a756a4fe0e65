/*
 * Keeps the analytics client's state in one function-local static: the app key, the version and a
 * shared configuration holder. `updateOnlineConfig` does not notify at once. It posts a task to
 * the main run loop, so observers hear on a later turn. `reset` replaces the whole state,
 * including the holder.
 */
#include "platform/clients/analytics/AnalyticsClient.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace zembu {

namespace {

struct State {
    std::optional<std::string> appKey;
    std::optional<std::string> appVersion;
    // Created along with the state, so `onlineConfig` returns a holder even before the client
    // starts.
    std::shared_ptr<AnalyticsOnlineConfig> config = std::make_shared<AnalyticsOnlineConfig>();
};

State& state() {
    static State current;
    return current;
}

} // namespace

void AnalyticsClient::startWithAppkey(const std::string& appKey) {
    if (appKey.empty()) {
        platformLog.error("analytics: starting needs an app key");
        return;
    }
    // A later start replaces the key.
    state().appKey = appKey;
}

void AnalyticsClient::setAppVersion(const std::string& version) {
    state().appVersion = version;
}

void AnalyticsClient::updateOnlineConfig() {
    if (!state().appKey) {
        platformLog.error("analytics: the online configuration is checked only once the client is started");
        return;
    }
    // The holder is captured by shared pointer. A task posted before `reset` therefore still posts
    // the old holder and its parameters.
    RunLoop::main().post([config = state().config] {
        NSNotificationCenter::defaultCenter().post(OnlineConfigDidFinishedNotification, config,
                                                   config->params());
    });
}

std::shared_ptr<AnalyticsOnlineConfig> AnalyticsClient::onlineConfig() {
    return state().config;
}

std::optional<std::string> AnalyticsClient::appKey() {
    return state().appKey;
}

std::optional<std::string> AnalyticsClient::appVersion() {
    return state().appVersion;
}

void AnalyticsClient::reset() {
    state() = State{};
}

} // namespace zembu
