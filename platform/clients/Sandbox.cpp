#include "platform/clients/Sandbox.h"

#include "platform/clients/PaymentApp.h"
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/SandboxSettings.h"
#include "platform/clients/analytics/AnalyticsClient.h"
#include "platform/clients/analytics/AnalyticsFeedback.h"
#include "platform/clients/beecloud/BeeCloud.h"
#include "platform/clients/bmob/Bmob.h"
#include "platform/clients/ipaynow/IpaynowPlugin.h"
#include "platform/storekit/SandboxStore.h"

#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace zembu {

namespace {

// Any run of whitespace separates words, so "store  can-pay\ton" gives three words; an empty or
// blank line gives none.
std::vector<std::string> wordsOf(std::string_view line) {
    std::istringstream stream{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// `usage` is shown in errors, and `choices` maps the third word to the setter it runs.
struct Command {
    std::string usage;
    std::map<std::string, std::function<void()>> choices; // by the last word
};

// Commands by their leading words.
const std::map<std::string, Command>& commands() {
    // Built once on first use and never changed. It is keyed by the first two words joined with
    // one space, as in "store outcome".
    static const std::map<std::string, Command> table = {
        {"store can-pay",
         {"store can-pay on|off",
          {{"on", [] { SandboxStore::setPayments(StorePayments::Allowed); }},
           {"off", [] { SandboxStore::setPayments(StorePayments::Refused); }}}}},
        {"store products",
         {"store products all|none",
          {{"all", [] { SandboxStore::setProducts(StoreProducts::All); }},
           {"none", [] { SandboxStore::setProducts(StoreProducts::None); }}}}},
        {"store outcome",
         {"store outcome purchased|failed|cancelled|deferred",
          {{"purchased", [] { SandboxStore::setOutcome(StoreOutcome::Purchased); }},
           {"failed", [] { SandboxStore::setOutcome(StoreOutcome::Failed); }},
           {"cancelled", [] { SandboxStore::setOutcome(StoreOutcome::Cancelled); }},
           {"deferred", [] { SandboxStore::setOutcome(StoreOutcome::Deferred); }}}}},
        {"payapp outcome",
         {"payapp outcome paid|cancelled|failed|network|processing",
          {{"paid", [] { PaymentApp::setOutcome(PaymentAppOutcome::Paid); }},
           {"cancelled", [] { PaymentApp::setOutcome(PaymentAppOutcome::Cancelled); }},
           {"failed", [] { PaymentApp::setOutcome(PaymentAppOutcome::Failed); }},
           {"network", [] { PaymentApp::setOutcome(PaymentAppOutcome::Network); }},
           {"processing", [] { PaymentApp::setOutcome(PaymentAppOutcome::Processing); }}}}},
        {"bmob create",
         {"bmob create ok|refuse",
          {{"ok", [] { Bmob::setOrderCreation(BmobOrderCreation::Created); }},
           {"refuse", [] { Bmob::setOrderCreation(BmobOrderCreation::Refused); }}}}},
    };
    return table;
}

} // namespace

// Only the first word is looked at. "store nonsense" is therefore claimed here and then rejected
// by `check` or `perform` with an error, rather than passed on elsewhere.
bool Sandbox::handles(std::string_view line) {
    auto words = wordsOf(line);
    if (words.empty())
        return false;
    const auto& first = words.front();
    return first == "store" || first == "payapp" || first == "bmob" || first == "analytics-config";
}

namespace {

// The action a steering line asks for (nothing for "analytics-config"), or why it cannot be read.
struct Lookup {
    // Points into the static table, so it stays valid after `lookUp` returns.
    const std::function<void()>* action = nullptr;
    std::optional<std::string> error;
};

// Example: "payapp outcome paid" finds the key "payapp outcome", then the choice "paid". "payapp
// outcome" alone, or with a fourth word, gets its usage. "analytics-config x" is an unknown
// command.
Lookup lookUp(std::string_view line) {
    auto words = wordsOf(line);
    // No action and no error is how `perform` recognises "analytics-config".
    if (words.size() == 1 && words[0] == "analytics-config")
        return {};
    if (words.size() >= 2) {
        if (auto command = commands().find(words[0] + " " + words[1]); command != commands().end()) {
            // A line of any length other than three words is treated like an unknown choice, so it
            // gets the command's usage.
            auto choice =
                words.size() == 3 ? command->second.choices.find(words[2]) : command->second.choices.end();
            if (choice == command->second.choices.end())
                return {nullptr, "usage: " + command->second.usage};
            return {&choice->second, std::nullopt};
        }
    }
    // The error lists "analytics-config" first, then each command's usage in the map's
    // alphabetical order of prefixes.
    std::string known = "analytics-config";
    for (const auto& [prefix, command] : commands())
        known += ", " + command.usage;
    return {nullptr, "unknown sandbox command \"" + std::string(line) + "\"; known: " + known};
}

} // namespace

std::optional<std::string> Sandbox::check(std::string_view line) { return lookUp(line).error; }

std::optional<std::string> Sandbox::perform(std::string_view line) {
    auto found = lookUp(line);
    if (found.error)
        return found.error;
    // Only "analytics-config" reaches the code past this branch.
    if (found.action) {
        (*found.action)();
        return std::nullopt;
    }
    // This is checked here, not in `lookUp`, because the app key can change between `check` and
    // `perform`.
    if (!AnalyticsClient::appKey())
        return "analytics-config: the analytics client has not been started";
    AnalyticsClient::updateOnlineConfig();
    return std::nullopt;
}

void Sandbox::configure(const SandboxSettings& settings) {
    // The optional secrets are passed on as they are, possibly empty.
    BeeCloud::setWebhookURL(settings.beeCloudWebhookURL);
    BeeCloud::setMasterSecret(settings.beeCloudMasterSecret);
    IpaynowPlugin::setSignSecret(settings.ipaynowSignSecret);
    // The services post what they kept when the app launches and whenever it comes back.
    PaymentNotifier::followApplicationLifecycle();
}

void Sandbox::reset() {
    SandboxStore::reset();
    PaymentApp::reset();
    PaymentNotifier::reset();
    BeeCloud::reset();
    Bmob::reset();
    IpaynowPlugin::reset();
    AnalyticsClient::reset();
    AnalyticsFeedback::reset();
}

} // namespace zembu
