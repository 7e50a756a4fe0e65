#pragma once

#include "support/ServerProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu::testing {

// An order record as the app posts it; the transaction id is "T-" + the account unless given.
nlohmann::json orderRecord(const std::string& deviceId, int cardType, const std::string& account, int count,
                           const std::string& transactionId = "");

// An order body as the app sends it: `plainText` encrypted with the development key and vector.
std::string encrypted(const std::string& plainText);

// The app's side of the conversation with the local app server, as far as these tests need it.
class AppClient {
public:
    explicit AppClient(const ServerProcess& server);

    httplib::Result postOrder(const std::string& path, const std::string& body);
    httplib::Result postCard(const nlohmann::json& record);
    // The records rows of a device, from a reply that must be 200.
    nlohmann::json records(const std::string& deviceId);

    httplib::Client& http() { return m_http; }

private:
    httplib::Client m_http;
};

} // namespace zembu::testing
