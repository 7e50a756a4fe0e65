#pragma once

#include <optional>
#include <string>

namespace zembu {

// What the simulated payment services need beyond the app's own settings.
struct SandboxSettings {
    std::string beeCloudWebhookURL;                  // where the BeeCloud service posts paid bills
    std::optional<std::string> beeCloudMasterSecret; // secret: what the BeeCloud service signs with
    std::optional<std::string> ipaynowSignSecret;    // secret: what the Ipaynow service signs with
};

} // namespace zembu
