/*
 * Reads the sandbox settings from a file holding a JSON object, where a non-empty ZEMBU_<name>
 * environment variable overrides each entry. The webhook address falls back to the caller's
 * default and must be an http or https address of a host with no user part. The Ipaynow secret is
 * optional, and an empty one counts as none. Any problem is thrown as SandboxSettingsError, naming
 * where the offending value came from.
 */
#include "platform/clients/SandboxSettings.h"

#include "platform/foundation/NSURL.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace zembu {

namespace {

constexpr const char* WebhookName = "BeeCloudWebhookURL";
constexpr const char* SignSecretName = "IpaynowSignSecret";

// http(s)://host[:port][/path], with no user part.
bool isWebhookAddress(const std::string& text) {
    auto url = NSURL::URLWithString(text);
    // Rejected when the text does not parse, its scheme is neither http nor https, or it has no
    // host.
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->host())
        return false;
    auto afterScheme = std::string_view(text).substr(url->scheme().size());
    if (!afterScheme.starts_with("://"))
        return false;
    auto authority = afterScheme.substr(3, afterScheme.find_first_of("/?#", 3) - 3);
    return authority.find('@') == std::string_view::npos;
}

// Where the value of a setting came from, for error messages.
struct Found {
    std::optional<nlohmann::json> value;
    std::string origin;
};

Found lookUp(const nlohmann::json& file, const std::string& fileName, const std::string& name) {
    auto variable = "ZEMBU_" + name;
    // An empty variable counts as unset, so it does not hide the file's entry.
    if (const char* value = std::getenv(variable.c_str()); value && *value)
        return {nlohmann::json(value), variable};
    if (auto found = file.find(name); found != file.end())
        return {*found, fileName};
    // The origin stays the file even when nothing was found, so an error about a default names the
    // file.
    return {std::nullopt, fileName};
}

std::optional<std::string> textOf(const Found& found, const std::string& name) {
    if (!found.value)
        return std::nullopt;
    // A value of another JSON type, such as a number, is an error, not converted.
    if (!found.value->is_string())
        throw SandboxSettingsError("invalid settings: " + name + " (from " + found.origin + ") is not a text");
    return found.value->get<std::string>();
}

} // namespace

SandboxSettings SandboxSettings::load(const std::filesystem::path& file, const std::string& defaultWebhookURL) {
    std::ifstream input(file);
    if (!input)
        throw SandboxSettingsError("cannot read the settings file " + file.string());
    // With exceptions off, malformed JSON yields a discarded value, which is not an object. It
    // therefore gets the same "not a JSON object" error.
    auto values = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
    if (!values.is_object())
        throw SandboxSettingsError("the settings file " + file.string() + " is not a JSON object");

    SandboxSettings settings;
    auto webhook = lookUp(values, file.string(), WebhookName);
    // The default applies only when neither the variable nor the file gives a value, and it is
    // validated like any other value.
    settings.beeCloudWebhookURL = textOf(webhook, WebhookName).value_or(defaultWebhookURL);
    if (!isWebhookAddress(settings.beeCloudWebhookURL))
        throw SandboxSettingsError("invalid settings: " + std::string(WebhookName) + " (from " + webhook.origin +
                                   ") \"" + settings.beeCloudWebhookURL +
                                   "\" is malformed; expected an http or https address of a host, a path allowed "
                                   "(like http://127.0.0.1:8080/api/v1/purchase/beecloud_webhook)");
    settings.ipaynowSignSecret = textOf(lookUp(values, file.string(), SignSecretName), SignSecretName);
    // An empty text in the file counts as no secret. An empty variable was already passed over in
    // `lookUp`.
    if (settings.ipaynowSignSecret && settings.ipaynowSignSecret->empty())
        settings.ipaynowSignSecret.reset();
    return settings;
}

} // namespace zembu
