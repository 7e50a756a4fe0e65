#pragma once

#include "tools/server/FaultMode.h"

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace zembu {

// What the local app server is started with: its command line, plus the settings it shares with
// the app (the order key and vector, the Ipaynow merchant app id, the BeeCloud app id) and with the
// payment services (the Ipaynow sign secret, the BeeCloud master secret), read by the app's own
// settings reader (Settings), so that a settings file gets the same verdict from both programs.
struct ServerOptions {
    // A bad flag or a missing or malformed setting; the message names it.
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The arguments after the program name. A flag given twice takes its last value.
    static ServerOptions parse(const std::vector<std::string>& arguments);
    static std::string usage();

    int port = 8080;
    std::filesystem::path dataFolder;
    std::string aesKey;
    std::string aesIv;
    std::string ipaynowAppId;
    std::string beeCloudAppId;
    // The BeeCloud service's and this server's alone, never the app's: signs the webhook; never shown.
    std::string beeCloudMasterSecret;
    // Shared with the payment service only, never with the app; the default serves development.
    std::string signSecret; // the settings' IpaynowSignSecret, or --sign-secret
    nlohmann::json onlineParams;
    // Records rows served to every device (or, when a row names a "device_id", to that device).
    nlohmann::json seedRecords = nlohmann::json::array();
    FaultMode fault;
    // How long one connection may wait for its client in all, to send its requests and take the
    // replies, before it is cut off.
    std::chrono::seconds readBudget = std::chrono::seconds(10);
};

} // namespace zembu
