#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/storekit/SKPayment.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// The raw values are the platform's.
enum class SKPaymentTransactionState {
    Purchasing = 0,
    Purchased = 1,
    Failed = 2,
    Restored = 3,
    Deferred = 4
};

// One payment in the payment queue. Made and changed by the queue only; the same object stands for
// the transaction in every delivery of one process.
class SKPaymentTransaction : public NSObject {
public:
    std::string className() const override { return "SKPaymentTransaction"; }

    SKPaymentTransactionState transactionState() const { return m_state; }
    // The store's identifier of the purchase: present once purchased (or restored).
    std::optional<std::string> transactionIdentifier() const;
    // The queue's own copy of the payment that was added.
    const std::shared_ptr<const SKPayment>& payment() const { return m_payment; }
    // Why it failed (cancelled: `SKErrorCode::PaymentCancelled`); absent unless failed.
    const std::optional<NSError>& error() const { return m_error; }

private:
    friend class SKPaymentQueue;

    SKPaymentTransaction(std::string identifier, std::shared_ptr<const SKPayment> payment)
        : m_identifier(std::move(identifier)), m_payment(std::move(payment)) {}

    const std::string& storeIdentifier() const { return m_identifier; }
    // The form kept in the data directory; `fromJson` gives null for a malformed entry.
    nlohmann::json toJson() const;
    static std::shared_ptr<SKPaymentTransaction> fromJson(const nlohmann::json& json);

    std::string m_identifier;
    std::shared_ptr<const SKPayment> m_payment;
    SKPaymentTransactionState m_state = SKPaymentTransactionState::Purchasing;
    std::optional<NSError> m_error;
};

} // namespace zembu
