#pragma once

#include <optional>
#include <string>

namespace zembu {

class NSURL;

// The one order a payment client has handed to the payment app and not yet answered, with the
// payment service's own record of how its payment ended. A return address only says "the payment
// app is back for order N": it is taken only for the pending order, once the service has heard
// the outcome, and what is reported is the service's record, never what the address claims. Every
// other return (an unknown order, another order, one already answered, one whose payment has not
// ended) is logged and ignored. Main thread only.
class PendingPayment {
public:
    // `client` names the client in log lines.
    explicit PendingPayment(std::string client) : m_client(std::move(client)) {}

    // A new order goes to the payment app; it replaces the one pending before, whose return is
    // then ignored.
    void start(std::string orderNo);
    // The service heard from the payment app how the payment of `orderNo` ended.
    void recordOutcome(const std::string& orderNo, int resultStatus);
    // The service's outcome for the pending order, when `returnAddress` is its return and its
    // payment has ended; the order is then answered and no longer pending.
    std::optional<int> takeReturn(const NSURL& returnAddress);

private:
    std::string m_client;
    std::optional<std::string> m_orderNo;
    std::optional<int> m_resultStatus;
};

} // namespace zembu
