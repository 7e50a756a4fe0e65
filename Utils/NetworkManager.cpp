#include "Utils/NetworkManager.h"

#include "Utils/DeviceManager.h"
#include "Utils/Log.h"
#include "app/Constants.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/net/HttpClient.h"

#include <cstdio>

namespace zembu {

namespace {

HttpRequest::Fields headerFields(const std::map<std::string, std::string>& headers) {
    return {headers.begin(), headers.end()};
}

} // namespace

NetworkManager& NetworkManager::sharedInstance() {
    static NetworkManager manager;
    return manager;
}

NetworkManager::NetworkManager()
    : defaultHeaders{{"App-ID", AppID()},
                     {"App-Version", AppVersion()},
                     {"App-DeviceId", DeviceManager::sharedManager().deviceId()}} {}

void NetworkManager::getOnlineParams(Completion completion) const {
    get("/api/v1/online_params", std::move(completion));
}

void NetworkManager::getCards(Completion completion) const {
    get("/api/v1/cards/", std::move(completion));
}

void NetworkManager::get(const std::string& path, Completion completion) const {
    HttpRequest request;
    request.url = ServerBaseURL() + path;
    request.query = {{"device_id", DeviceManager::sharedManager().deviceId()}};
    request.headers = headerFields(defaultHeaders);
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](HttpResponse reply) {
        completion(JsonResponse::fromReply(reply));
    });
}

void NetworkManager::postCard(CardType cardType, const std::string& account, std::int64_t nBalance,
                              std::int64_t nCount, const std::string& transactionId,
                              PostCompletion completion) const {
    postOrder("/api/v1/cards/", "POST CARD: ", cardType, account, nBalance, nCount, transactionId,
              std::move(completion));
}

void NetworkManager::signBmob(CardType cardType, const std::string& account, std::int64_t nBalance,
                              std::int64_t nCount, const std::string& transactionId) const {
    postOrder("/api/v1/purchase/bmob_sign", "SIGN BMOB: ", cardType, account, nBalance, nCount, transactionId,
              {});
}

void NetworkManager::postOrder(const std::string& path, const char* logPrefix, CardType cardType,
                               const std::string& account, std::int64_t nBalance, std::int64_t nCount,
                               const std::string& transactionId, PostCompletion completion) const {
    nlohmann::json record = {
        {"device_id", DeviceManager::sharedManager().deviceId()},
        {"card_type", rawValue(cardType)},
        {"account", account},
        {"n_balance", nBalance},
        {"n_count", nCount},
        {"transaction_id", transactionId},
    };
    auto text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    log.debug(logPrefix + text);

    auto cipher = Aes128Cbc::encrypt(text, AESKey(), AESIV());
    if (!cipher) {
        // Settings are checked at start-up to be 16 bytes each, so this does not happen.
        log.error("order record could not be encrypted; not sent");
        if (completion)
            completion(0);
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = ServerBaseURL() + path;
    request.headers = headerFields(defaultHeaders);
    request.contentType = "application/json";
    request.body.assign(cipher->begin(), cipher->end());
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](HttpResponse reply) {
        auto read = reply.readJson();
        if (auto* json = std::get_if<JsonValue>(&read)) {
            std::printf("Response Json: %s\n", json->description().c_str());
            std::fflush(stdout);
        }
        if (completion)
            completion(reply.error ? 0 : reply.statusCode);
    });
}

void NetworkManager::signIpaynow(const std::string& preSignText, Completion completion) const {
    HttpRequest request;
    request.method = "POST";
    request.url = ServerBaseURL() + "/api/v1/purchase/ipaynow_sign/" + IpaynowAppID();
    request.headers = headerFields(defaultHeaders);
    request.contentType = "application/x-www-form-urlencoded";
    request.body = "sign_data=" + preSignText;
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](HttpResponse reply) {
        completion(JsonResponse::fromReply(reply));
    });
}

} // namespace zembu
