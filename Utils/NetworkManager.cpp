/*
 * Builds and sends the requests to the app's own server. GET calls share get and add the device id
 * as a query. Order posts go through postOrder: the record is serialised, logged in plain text and
 * encrypted, and the reply is turned into an Acknowledgement for the caller. The default headers
 * are fixed when the shared instance is first made, whereas device ids in queries and records are
 * read each time they are built.
 */
#include "Utils/NetworkManager.h"

#include "Utils/DeviceManager.h"
#include "Utils/Log.h"
#include "app/Constants.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/foundation/RunLoop.h"
#include "platform/json/JsonText.h"
#include "platform/net/HttpClient.h"

#include <cstdio>

namespace zembu {

namespace {

constexpr std::string_view CardsPath = "/api/v1/cards/";
constexpr std::string_view BmobSignPath = "/api/v1/purchase/bmob_sign";

// std::map keeps its keys sorted, so the headers go out in key order, not in the order the
// constructor lists them.
HttpRequest::Fields headerFields(const std::map<std::string, std::string>& headers) {
    return {headers.begin(), headers.end()};
}

std::string logPrefixOf(OrderRoute route) {
    // Tells the two routes apart in the debug line that logs the plain record.
    return route == OrderRoute::Cards ? "POST CARD: " : "SIGN BMOB: ";
}

} // namespace

// pathOf and orderRouteWithPath are inverses, so a route stored as its path can be read back. The
// match is exact: "/api/v1/cards" without the trailing slash gives nothing.
std::string_view pathOf(OrderRoute route) {
    return route == OrderRoute::Cards ? CardsPath : BmobSignPath;
}

std::optional<OrderRoute> orderRouteWithPath(std::string_view path) {
    if (path == CardsPath)
        return OrderRoute::Cards;
    if (path == BmobSignPath)
        return OrderRoute::BmobSign;
    return std::nullopt;
}

NetworkManager& NetworkManager::sharedInstance() {
    static NetworkManager manager;
    return manager;
}

// Reading the device id here puts the id of the first use into the headers, while get and
// orderRecord read it again each time.
NetworkManager::NetworkManager()
    : defaultHeaders{{"App-ID", AppID()},
                     {"App-Version", AppVersion()},
                     {"App-DeviceId", DeviceManager::sharedManager().deviceId()}} {}

void NetworkManager::getOnlineParams(Completion completion) const {
    get("/api/v1/online_params", std::move(completion));
}

void NetworkManager::getCards(Completion completion) const {
    get(std::string(CardsPath), std::move(completion));
}

void NetworkManager::get(const std::string& path, Completion completion) const {
    HttpRequest request;
    request.url = ServerBaseURL() + path;
    // Every GET sends the device id in the query as well as in the App-DeviceId header; the two
    // can differ if the identifier changes after start-up.
    request.query = {{"device_id", DeviceManager::sharedManager().deviceId()}};
    request.headers = headerFields(defaultHeaders);
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](HttpResponse reply) {
        completion(JsonResponse::fromReply(reply));
    });
}

nlohmann::json NetworkManager::orderRecord(CardType cardType, const std::string& account,
                                           std::int64_t nBalance, std::int64_t nCount,
                                           const std::string& transactionId) {
    // The braced pairs build a JSON object. card_type is sent as the raw number, for example 100
    // for QQZan.
    return {
        {"device_id", DeviceManager::sharedManager().deviceId()},
        {"card_type", rawValue(cardType)},
        {"account", account},
        {"n_balance", nBalance},
        {"n_count", nCount},
        {"transaction_id", transactionId},
    };
}

std::string NetworkManager::transactionIdOf(const nlohmann::json& record) {
    auto id = record.find("transaction_id");
    // A missing or non-string id gives an empty string, so log lines still read, only without an
    // id.
    return id != record.end() && id->is_string() ? id->get<std::string>() : std::string();
}

void NetworkManager::postCard(CardType cardType, const std::string& account, std::int64_t nBalance,
                              std::int64_t nCount, const std::string& transactionId,
                              PostCompletion completion) const {
    postOrder(OrderRoute::Cards, orderRecord(cardType, account, nBalance, nCount, transactionId),
              std::move(completion));
}

void NetworkManager::postOrder(OrderRoute route, const nlohmann::json& record,
                               PostCompletion completion) const {
    // Copied now so the reply callback can name the transaction in its warning without keeping the
    // record.
    auto transactionId = transactionIdOf(record);
    // Not sent, and not taken: heard on the main queue, as a reply would be.
    auto notSent = [&completion] {
        if (completion)
            RunLoop::main().post(
                [completion = std::move(completion)] { completion(Acknowledgement::NotTaken, 0); });
    };
    // Sent as it is or not at all: replacing its bytes would post an order other than the one kept.
    auto text = JsonText::of(record);
    if (!text) {
        log.error("the order of transaction " + transactionId + " holds text that is not UTF-8; not sent");
        return notSent();
    }
    // The plain record, account included, goes to the debug log before it is encrypted.
    log.debug(logPrefixOf(route) + *text);

    auto cipher = Aes128Cbc::encrypt(*text, AESKey(), AESIV());
    if (!cipher) {
        // Settings are checked at start-up to be 16 bytes each, so this does not happen.
        log.error("the order of transaction " + transactionId + " could not be encrypted; not sent");
        return notSent();
    }
    HttpRequest request;
    request.method = "POST";
    // The route decides only the path; headers, content type and body are built the same way for
    // both routes.
    request.url = ServerBaseURL() + std::string(pathOf(route));
    request.headers = headerFields(defaultHeaders);
    request.contentType = "application/json";
    // The body holds the raw cipher bytes, even though the content type is declared as JSON.
    request.body.assign(cipher->begin(), cipher->end());
    HttpClient::shared().send(std::move(request), [transactionId,
                                                   completion = std::move(completion)](HttpResponse reply) {
        auto read = reply.readJson();
        // Only a reply that parses as JSON is printed; other bodies are left out.
        if (const auto* json = std::get_if<JsonValue>(&read)) {
            std::printf("Response Json: %s\n", json->description().c_str());
            std::fflush(stdout);
        }
        // An empty refusal is read as the server taking the order. Otherwise, refusesForGood
        // decides between RefusedForGood and NotTaken.
        auto refusal = reply.refusal();
        if (refusal)
            log.warning("the app server did not take the order of transaction " + transactionId + ": " +
                        *refusal);
        // The warning is logged even when there is no completion to call.
        if (!completion)
            return;
        if (!refusal)
            completion(Acknowledgement::Taken, reply.statusCode);
        else
            completion(reply.refusesForGood() ? Acknowledgement::RefusedForGood : Acknowledgement::NotTaken,
                       reply.statusCode);
    });
}

void NetworkManager::signIpaynow(const std::string& preSignText, Completion completion) const {
    HttpRequest request;
    request.method = "POST";
    request.url = ServerBaseURL() + "/api/v1/purchase/ipaynow_sign/" + IpaynowAppID();
    request.headers = headerFields(defaultHeaders);
    request.contentType = "application/x-www-form-urlencoded";
    // preSignText is appended as given, so the caller must escape it first; nothing is escaped
    // here.
    request.body = "sign_data=" + preSignText;
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](HttpResponse reply) {
        completion(JsonResponse::fromReply(reply));
    });
}

} // namespace zembu
