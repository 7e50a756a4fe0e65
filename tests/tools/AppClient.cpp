/*
 * The app's side of the talk with the local server. `orderRecord` builds the record, `encrypted`
 * turns its JSON text into the body with the development key and vector, and `AppClient` posts it
 * with the app's headers on a client tied to the server's port. `records` reads back a device's
 * rows and records a test failure on a missing or non-200 reply.
 */
#include "AppClient.h"

#include "platform/crypto/Aes128Cbc.h"

#include <gtest/gtest.h>

namespace zembu::testing {

nlohmann::json orderRecord(const std::string& deviceId, int cardType, const std::string& account, int count,
                           const std::string& transactionId) {
    // `n_balance` is always 6. An empty transaction id becomes "T-" plus the account, so account
    // "12345" gives "T-12345".
    return {
        {"device_id", deviceId}, {"card_type", cardType},
        {"account", account},    {"n_balance", 6},
        {"n_count", count},      {"transaction_id", transactionId.empty() ? "T-" + account : transactionId}};
}

std::string encrypted(const std::string& plainText) {
    // Static, so the settings file is read only once per test process.
    static const auto settings = ServerProcess::developmentSettings();
    auto cipher = Aes128Cbc::encrypt(plainText, settings["AESKey"].get<std::string>(),
                                     settings["AESIV"].get<std::string>());
    // The cipher bytes are returned as a std::string, which is the body that postOrder sends as
    // is.
    return std::string(cipher->begin(), cipher->end());
}

AppClient::AppClient(const ServerProcess& server) : m_http("127.0.0.1", server.port()) {
    // A hung server makes the call fail after 10 s instead of blocking the test.
    m_http.set_read_timeout(std::chrono::seconds(10));
}

httplib::Result AppClient::postOrder(const std::string& path, const std::string& body) {
    // These fixed headers are the only ones the request log keeps, as
    // ReceivedRequestsShowWhatTheAppSent checks.
    httplib::Headers headers = {{"App-ID", "1000"}, {"App-Version", "1.0"}, {"App-DeviceId", "D-LAUNCH"}};
    return m_http.Post(path, headers, body, "application/json");
}

httplib::Result AppClient::postCard(const nlohmann::json& record) {
    return postOrder("/api/v1/cards/", encrypted(record.dump()));
}

nlohmann::json AppClient::records(const std::string& deviceId) {
    auto reply = m_http.Get("/api/v1/cards/?device_id=" + deviceId);
    EXPECT_TRUE(reply);
    // A missing reply has already failed the test; null is returned so the caller's checks fail
    // rather than crash.
    if (!reply)
        return nullptr;
    EXPECT_EQ(reply->status, 200);
    // The rows are the "data" member of the reply.
    return nlohmann::json::parse(reply->body)["data"];
}

} // namespace zembu::testing
