#pragma once

#include "support/ServerProcess.h"

#include <httplib.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu::testing {

std::string md5Hex(const std::string& text);
std::string hmacSha256Hex(const std::string& key, const std::string& bytes);

// The payment services' side of the conversation with the local app server: notifications of paid
// orders, signed as the services sign them with the development settings' secrets.
class PaymentServiceClient {
public:
    using Fields = std::map<std::string, std::string>;

    explicit PaymentServiceClient(const ServerProcess& server);

    // The app's order fields as the payment services carry them.
    static nlohmann::json orderFields(const std::string& deviceId, const std::string& account);

    // The fields of an Ipaynow notification of a paid order, without its signature.
    static Fields ipaynowNotification(const std::string& orderNumber, const nlohmann::json& orderFields);
    // What an Ipaynow signature signs: the fields as "name=value", sorted by name, joined by "&".
    static std::string ipaynowSignedText(const Fields& fields);
    // The form of `fields` with "signType" and "signature" added, signed with `secret`
    // (default: the development IpaynowSignSecret).
    static std::string signedIpaynowForm(Fields fields, const std::string& secret = "");
    httplib::Result postIpaynow(const std::string& formBody);

    // The body of a BeeCloud webhook of a paid bill.
    static nlohmann::json beeCloudWebhook(const std::string& billNumber, const nlohmann::json& orderFields);
    // The signature of `body` under the development BeeCloudMasterSecret.
    static std::string beeCloudSignature(const std::string& body);
    // Posted with `signature` as its X-Webhook-Signature, or with none when it is empty.
    httplib::Result postBeeCloud(const std::string& body, const std::string& signature);

private:
    httplib::Client m_http;
};

} // namespace zembu::testing
