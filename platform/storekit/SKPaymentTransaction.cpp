/*
 * Shows a transaction's store identifier only in the purchased or restored state, and converts a
 * transaction to and from the JSON object the payment queue keeps in its file. fromJson checks
 * each field's type and the state's range, and returns null for anything else.
 */
#include "platform/storekit/SKPaymentTransaction.h"

#include "platform/storekit/SKError.h"

namespace zembu {

std::optional<std::string> SKPaymentTransaction::transactionIdentifier() const {
    // Every transaction has an identifier from creation; purchasing, failed and deferred ones give
    // nullopt.
    if (m_state == SKPaymentTransactionState::Purchased || m_state == SKPaymentTransactionState::Restored)
        return m_identifier;
    return std::nullopt;
}

nlohmann::json SKPaymentTransaction::toJson() const {
    // The state is written as its raw number, and the payment's fields are stored in place of the
    // payment object.
    nlohmann::json json = {{"identifier", m_identifier},
                           {"productIdentifier", m_payment->productIdentifier},
                           {"quantity", m_payment->quantity},
                           {"state", int(m_state)}};
    if (m_payment->applicationUsername)
        json["applicationUsername"] = *m_payment->applicationUsername;
    // Only the error's code is kept; its text is rebuilt by makeSKError when read.
    if (m_error)
        json["errorCode"] = m_error->code();
    return json;
}

std::shared_ptr<SKPaymentTransaction> SKPaymentTransaction::fromJson(const nlohmann::json& json) {
    if (!json.is_object())
        return nullptr;
    // value with a null default turns a missing key into null, so a missing optional field passes
    // the checks below.
    auto identifier = json.value("identifier", nlohmann::json());
    auto productIdentifier = json.value("productIdentifier", nlohmann::json());
    auto quantity = json.value("quantity", nlohmann::json());
    auto state = json.value("state", nlohmann::json());
    auto username = json.value("applicationUsername", nlohmann::json());
    auto errorCode = json.value("errorCode", nlohmann::json());
    // States 0 to 4 are the raw values of the enum; the quantity is not checked against 1.
    if (!identifier.is_string() || !productIdentifier.is_string() || !quantity.is_number_integer() ||
        !state.is_number_integer() || state.get<int>() < 0 || state.get<int>() > 4 ||
        !(username.is_null() || username.is_string()) ||
        !(errorCode.is_null() || errorCode.is_number_integer()))
        return nullptr;

    auto payment = std::make_shared<SKPayment>();
    payment->productIdentifier = productIdentifier.get<std::string>();
    payment->quantity = quantity.get<std::int64_t>();
    if (username.is_string())
        payment->applicationUsername = username.get<std::string>();
    std::shared_ptr<SKPaymentTransaction> transaction(
        new SKPaymentTransaction(identifier.get<std::string>(), std::move(payment)));
    transaction->m_state = SKPaymentTransactionState(state.get<int>());
    // The error is rebuilt only for a failed state: a missing code gives code 0, Unknown, and a
    // code stored with any other state is ignored.
    if (transaction->m_state == SKPaymentTransactionState::Failed)
        transaction->m_error = makeSKError(SKErrorCode(errorCode.is_null() ? 0 : errorCode.get<int>()));
    return transaction;
}

} // namespace zembu
