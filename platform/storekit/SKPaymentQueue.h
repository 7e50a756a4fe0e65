#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/storekit/SKError.h"
#include "platform/storekit/SKPayment.h"
#include "platform/storekit/SKPaymentTransaction.h"
#include "platform/storekit/SKPaymentTransactionObserver.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zembu {

// The queue of the app's store payments. Main thread only; observers hear of it on the main
// queue, on a later turn of the run loop, never inside the call that caused the change.
//
// A payment becomes a transaction in the purchasing state; the store's purchase dialogue, with its
// confirmation sheet over the key window, ends `ConfirmationDelay` seconds later in the outcome the
// sandbox store is steered to (bought, failed, cancelled = failed with `PaymentCancelled`,
// deferred). A payment the store cannot take (payments refused, unknown product, quantity below 1)
// fails at once. A purchase counts only once the store has recorded it: one it cannot record
// (the data directory cannot be written) fails with `SKErrorCode::Unknown` and takes no money.
//
// Every transaction stays in the queue, and in the data directory ("storekit/transactions.json"),
// until the app finishes it; a finished one is gone for good. A transaction is delivered each
// time it changes, to the observers present then; with no observer it waits, and is delivered
// once an observer is added. A new process (the queue of a new data directory generation) starts
// with every kept transaction undelivered, so the first observer added gets them all again; a
// purchase whose dialogue had not ended goes on where it stopped.
//
// The file survives damage: a damaged file (or one of the wrong shape) is set aside and the
// generation before it is read instead, so no unfinished purchase is lost (one finished since may
// come again, which the app server takes once); a transaction that cannot be read (malformed, or
// nested too deep) is set aside with a copy of the file as read, and the others are read.
// Transaction identifiers are 16 digits and never repeat on a device: each is above the last one
// the file remembers and not below the clock in microseconds, so a lost file restarts nothing.
class SKPaymentQueue : public NSObject {
public:
    static constexpr double ConfirmationDelay = 1.0;

    // Whether this device allows in-app purchase (steered: `SandboxStore::setPayments`).
    static bool canMakePayments();
    // The queue of the current data directory; a new one after `DataDirectory::set`.
    static std::shared_ptr<SKPaymentQueue> defaultQueue();

    std::string className() const override { return "SKPaymentQueue"; }

    // Observers are held weakly; adding one twice adds it once.
    void addTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer);
    void removeTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer);
    void addPayment(const std::shared_ptr<SKPayment>& payment);
    // Removes a transaction that is no longer purchasing; finishing one that is still purchasing
    // is refused with a log line, as the platform refuses it.
    void finishTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction);
    // The unfinished transactions, oldest first.
    std::vector<std::shared_ptr<SKPaymentTransaction>> transactions() const;

private:
    struct Entry {
        std::shared_ptr<SKPaymentTransaction> transaction;
        bool delivered = false;
    };
    using Transactions = std::vector<std::shared_ptr<SKPaymentTransaction>>;

    SKPaymentQueue();
    void load();
    std::shared_ptr<SKPaymentQueue> self();
    std::vector<std::shared_ptr<SKPaymentTransactionObserver>> liveObservers();
    std::string newTransactionIdentifier();
    void confirmLater(const std::shared_ptr<SKPaymentTransaction>& transaction);
    void endDialogue(const std::shared_ptr<SKPaymentTransaction>& transaction);
    void fail(SKPaymentTransaction& transaction, SKErrorCode code);
    // Delivers the change on a later turn.
    void changed(const std::shared_ptr<SKPaymentTransaction>& transaction);
    void deliverLater();
    void deliver();
    // False (logged) when the file could not be written.
    bool save() const;

    std::vector<Entry> m_entries;
    std::vector<std::weak_ptr<SKPaymentTransactionObserver>> m_observers;
    std::uint64_t m_nextTransactionIdentifier;
    bool m_deliveryPending = false;
    std::filesystem::path m_file;
};

} // namespace zembu
