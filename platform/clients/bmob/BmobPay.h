#pragma once

#include "platform/clients/bmob/BmobPayDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zembu {

inline constexpr const char* BmobPayErrorDomain = "BmobPayErrorDomain";

enum class BmobPayErrorCode { InvalidPayment = 1, OrderRefused = 2 };

// One payment through the Bmob service. Starting it asks the service to create the order (on a
// later turn of the run loop); once created, the payment holds the service's trade number, the
// block hears true, and the payment app takes over; its outcome reaches the delegate. A payment
// that is incomplete, made before the client is registered, or whose order the service refuses
// ends with the block hearing false and an error; the payment app is not opened. A started
// payment keeps itself alive until its outcome is delivered.
class BmobPay : public NSObject {
public:
    using Completion = std::function<void(bool isSuccessful, const std::optional<NSError>& error)>;

    static std::shared_ptr<BmobPay> create() { return std::make_shared<BmobPay>(); }
    std::string className() const override { return "BmobPay"; }

    // Held weakly.
    void setDelegate(std::weak_ptr<BmobPayDelegate> delegate) { m_delegate = std::move(delegate); }
    void payInBackgroundWithBlock(Completion completion);
    // The service's trade number, once the order is created.
    const std::optional<std::string>& tradeNo() const { return m_tradeNo; }

    double price = 0; // yuan
    std::string productName;
    std::string body;
    std::string appScheme; // the app is reopened under it

private:
    std::optional<std::string> problem() const;
    void createOrder(const Completion& completion);
    void report(int resultStatus);

    std::weak_ptr<BmobPayDelegate> m_delegate;
    std::optional<std::string> m_tradeNo;
};

} // namespace zembu
