/*
 * Tracks the one order handed to the payment app. `start` records it and drops any earlier
 * outcome, `recordOutcome` stores the service's result only for that order, and `takeReturn` hands
 * that result back once and then leaves nothing pending. A return that arrives before
 * `recordOutcome` is ignored, and the order stays pending.
 */
#include "platform/clients/PendingPayment.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"

namespace zembu {

void PendingPayment::start(std::string orderNo) {
    if (m_orderNo)
        platformLog.warning(m_client + ": order " + *m_orderNo + " is no longer pending; order " + orderNo +
                            " replaces it");
    m_orderNo = std::move(orderNo);
    // The stored outcome belonged to the replaced order, even when both orders have the same
    // number.
    m_resultStatus.reset();
}

void PendingPayment::recordOutcome(const std::string& orderNo, int resultStatus) {
    // When no order is pending, the comparison with the empty optional is false, so the outcome is
    // dropped.
    if (orderNo == m_orderNo)
        m_resultStatus = resultStatus;
}

std::optional<int> PendingPayment::takeReturn(const NSURL& returnAddress) {
    auto returned = returnAddress.queryValue("orderNo");
    std::string ignored = m_client + ": return " + returnAddress.absoluteString() + " ignored: ";
    if (!m_orderNo) {
        platformLog.warning(ignored + "no order is pending");
        return std::nullopt;
    }
    // Any return whose order number differs from the pending one is rejected here.
    if (returned != m_orderNo) {
        platformLog.warning(ignored + "the pending order is " + *m_orderNo);
        return std::nullopt;
    }
    if (!m_resultStatus) {
        platformLog.warning(ignored + "the payment of order " + *m_orderNo + " has not ended");
        return std::nullopt;
    }
    auto resultStatus = *m_resultStatus;
    // Both are cleared, so a second return for the same order is ignored as "no order is pending".
    m_orderNo.reset();
    m_resultStatus.reset();
    return resultStatus;
}

} // namespace zembu
