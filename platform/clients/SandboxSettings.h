#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace zembu {

// Sandbox settings that cannot be used; the message names the setting and its form, never the
// value of a secret.
class SandboxSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the simulated payment services need beyond the app's own settings, read from the same
// settings file (keys by name), where an environment variable `ZEMBU_<Name>` that is set and not
// empty overrides the file. Both are optional:
//   BeeCloudWebhookURL  http(s)://host[:port][/path]: where the BeeCloud service posts paid bills
//   IpaynowSignSecret   secret: what the Ipaynow service signs its notifications with
struct SandboxSettings {
    std::string beeCloudWebhookURL;
    std::optional<std::string> ipaynowSignSecret; // secret

    // Throws SandboxSettingsError for a file that cannot be read or is no JSON object, a value
    // that is no text, or a webhook address of another form. `defaultWebhookURL` stands for an
    // absent webhook address.
    static SandboxSettings load(const std::filesystem::path& file, const std::string& defaultWebhookURL);
};

} // namespace zembu
