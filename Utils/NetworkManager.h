#pragma once

#include "Utils/CardType.h"
#include "Utils/JsonResponse.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace zembu {

// The client of the app's own HTTP server (ServerBaseURL). Every request carries the three
// default headers. Calls return at once; completions run once, on the main queue. Order bodies
// are the AES-128-CBC cipher bytes of the order record (AESKey, AESIV), nothing else.
class NetworkManager {
public:
    using Completion = std::function<void(JsonResponse)>;
    // The HTTP status of an order post's reply; 0 when no reply arrived.
    using PostCompletion = std::function<void(long statusCode)>;

    static NetworkManager& sharedInstance();
    // Reads the header values now: "App-ID", "App-Version" and the device id of this moment as
    // "App-DeviceId". The shared instance does so once, at its first use.
    NetworkManager();

    // GET /api/v1/online_params?device_id=...
    void getOnlineParams(Completion completion) const;
    // GET /api/v1/cards/?device_id=...
    void getCards(Completion completion) const;
    // POST /api/v1/cards/ with the encrypted order record; the reply is printed, and `completion`
    // (when given) hears its status, so that a caller can tell whether the server took the order.
    void postCard(CardType cardType, const std::string& account, std::int64_t nBalance, std::int64_t nCount,
                  const std::string& transactionId, PostCompletion completion = {}) const;
    // POST /api/v1/purchase/ipaynow_sign/<IpaynowAppID>, body "sign_data=" + the (already
    // percent-escaped) pre-sign text.
    void signIpaynow(const std::string& preSignText, Completion completion) const;
    // POST /api/v1/purchase/bmob_sign with the encrypted order record; the reply is only printed.
    void signBmob(CardType cardType, const std::string& account, std::int64_t nBalance, std::int64_t nCount,
                  const std::string& transactionId) const;

    const std::map<std::string, std::string> defaultHeaders;

private:
    void get(const std::string& path, Completion completion) const;
    void postOrder(const std::string& path, const char* logPrefix, CardType cardType,
                   const std::string& account, std::int64_t nBalance, std::int64_t nCount,
                   const std::string& transactionId, PostCompletion completion) const;
};

} // namespace zembu
