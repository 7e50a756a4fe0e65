#pragma once

#include <memory>
#include <vector>

namespace zembu {

class SKPaymentQueue;
class SKPaymentTransaction;

// Learns of the payment queue's transactions, on the main thread.
class SKPaymentTransactionObserver {
public:
    virtual ~SKPaymentTransactionObserver() = default;
    // Transactions that were added or changed state (`paymentQueue:updatedTransactions:`).
    virtual void paymentQueue_updatedTransactions(
        SKPaymentQueue& queue, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) = 0;
    // Transactions that were finished and left the queue (`paymentQueue:removedTransactions:`).
    virtual void paymentQueue_removedTransactions(
        SKPaymentQueue& queue, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) {}
};

} // namespace zembu
