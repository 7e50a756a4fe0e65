#pragma once

#include "Utils/CardType.h"
#include "Utils/JsonResponse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zembu {

// Where an order record is posted: "/api/v1/cards/" (store purchases and the free orders) or
// "/api/v1/purchase/bmob_sign" (Bmob orders).
enum class OrderRoute { Cards, BmobSign };

std::string_view pathOf(OrderRoute route);
std::optional<OrderRoute> orderRouteWithPath(std::string_view path);

// The client of the app's own HTTP server (ServerBaseURL). Every request carries the three
// default headers. Calls return at once; completions run once, on the main queue. Order bodies
// are the AES-128-CBC cipher bytes of the order record (AESKey, AESIV), nothing else.
class NetworkManager {
public:
    using Completion = std::function<void(JsonResponse)>;
    // Whether the app server took an order post. Only a 2xx reply whose body reads as a JSON
    // object is Taken. A 4xx reply other than 408 and 429 is RefusedForGood: the same post can
    // never be taken. Anything else (no reply, a time-out, a 5xx, 408, 429, a 2xx with another
    // body) is NotTaken, and may be taken later.
    enum class Acknowledgement { Taken, NotTaken, RefusedForGood };
    // Hears the acknowledgement and the reply's HTTP status (0 when no reply arrived).
    using PostCompletion = std::function<void(Acknowledgement, long statusCode)>;

    static NetworkManager& sharedInstance();
    // Reads the header values now: "App-ID", "App-Version" and the device id of this moment as
    // "App-DeviceId". The shared instance does so once, at its first use.
    NetworkManager();

    // The plain order record (device id read now) that the order posts encrypt.
    static nlohmann::json orderRecord(CardType cardType, const std::string& account, std::int64_t nBalance,
                                      std::int64_t nCount, const std::string& transactionId);
    // The record's "transaction_id"; "" when it has none.
    static std::string transactionIdOf(const nlohmann::json& record);

    // GET /api/v1/online_params?device_id=...
    void getOnlineParams(Completion completion) const;
    // GET /api/v1/cards/?device_id=...
    void getCards(Completion completion) const;
    // POST /api/v1/cards/ with the encrypted order record of these arguments; see `postOrder`.
    void postCard(CardType cardType, const std::string& account, std::int64_t nBalance, std::int64_t nCount,
                  const std::string& transactionId, PostCompletion completion = {}) const;
    // POST of the encrypted `record` to `route`. The post is logged with its plain record, a JSON
    // reply is printed, a post that is not taken is logged as a warning naming its transaction,
    // and `completion` (when given) hears whether the server took the order. A record holding text
    // that is not UTF-8 is not sent: an error naming its transaction is logged, and it is NotTaken
    // with status 0.
    void postOrder(OrderRoute route, const nlohmann::json& record, PostCompletion completion = {}) const;
    // POST /api/v1/purchase/ipaynow_sign/<IpaynowAppID>, body "sign_data=" + the (already
    // percent-escaped) pre-sign text.
    void signIpaynow(const std::string& preSignText, Completion completion) const;

    const std::map<std::string, std::string> defaultHeaders;

private:
    void get(const std::string& path, Completion completion) const;
};

} // namespace zembu
