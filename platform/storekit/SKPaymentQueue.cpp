/*
 * Keeps the app's store payments as a list of entries, each a transaction plus a flag saying
 * whether observers have had its latest state, and writes them with an identifier counter to a
 * JSON file after each recorded change. addPayment copies the payment into a new purchasing
 * transaction, then either fails it at once or hands it to confirmLater, whose timer lets
 * endDialogue apply the sandbox store's current outcome. Every change goes through changed, which
 * clears the entry's flag and posts at most one delivery task; deliver then gives all undelivered
 * transactions to the live observers in one call. finishTransaction erases the entry, saves, and
 * posts a removal notice. defaultQueue rebuilds the queue whenever the data directory generation
 * changes.
 */
#include "platform/storekit/SKPaymentQueue.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/storekit/SandboxStore.h"
#include "platform/storekit/StorePurchaseSheet.h"

#include <algorithm>
#include <charconv>

namespace zembu {

namespace {

// Transaction identifiers are this plus the file's "nextTransactionNumber" (its form since the
// store's first version), 16 digits.
constexpr std::uint64_t IdentifierBase = 1000000000000000;

// The store's file keeps, besides its unfinished transactions, the number of the next identifier.
bool holdsNextTransactionNumber(const nlohmann::json& document) {
    // find gives end() for a missing key, so a file without the counter, or with a negative or
    // fractional one, is judged not usable.
    auto next = document.find("nextTransactionNumber");
    return next != document.end() && next->is_number_unsigned();
}

// The clock in microseconds: the floor of new identifiers, which a lost file cannot lower.
std::uint64_t clockFloor() {
    // The conversion truncates toward zero, so a clock of 2.0000005 seconds gives 2000000.
    return std::uint64_t(RunLoop::main().now() * 1e6);
}

// from_chars stops at the first non-digit and leaves number at 0 when the text does not start with
// a digit or overflows, so such an identifier raises the counter in load to no more than 1.
std::uint64_t identifierNumber(const std::string& identifier) {
    std::uint64_t number = 0;
    std::from_chars(identifier.data(), identifier.data() + identifier.size(), number);
    return number;
}

} // namespace

bool SKPaymentQueue::canMakePayments() {
    return SandboxStore::payments() == StorePayments::Allowed;
}

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::defaultQueue() {
    static std::shared_ptr<SKPaymentQueue> queue;
    static std::uint64_t queueGeneration = 0;
    // A new data directory generation replaces the whole queue, dropping the old entries and
    // observers; the old queue's pending tasks find their weak pointer expired.
    if (!queue || queueGeneration != DataDirectory::generation()) {
        queue.reset(new SKPaymentQueue);
        queueGeneration = DataDirectory::generation();
        // self() relies on shared_from_this, which works only once a shared_ptr owns the object,
        // so resuming purchases happens here after reset and not in the constructor; the loaded
        // entries are all undelivered.
        for (const auto& entry : queue->m_entries) {
            if (entry.transaction->transactionState() == SKPaymentTransactionState::Purchasing)
                queue->confirmLater(entry.transaction);
        }
    }
    return queue;
}

// With no usable file the first identifier is IdentifierBase + 1; load may raise it.
SKPaymentQueue::SKPaymentQueue()
    : m_nextTransactionIdentifier(IdentifierBase + 1),
      m_file(DataDirectory::path() / "storekit" / "transactions.json") {
    load();
}

void SKPaymentQueue::load() {
    // A transaction that cannot be read is set aside with the file as read; the others are read.
    auto stored = JsonFile::loadCollection(
        m_file,
        {.key = "transactions",
         .isEntry = [](const auto& json) { return SKPaymentTransaction::fromJson(json) != nullptr; },
         .isUsable = holdsNextTransactionNumber},
        JsonFileGenerations::KeepPrevious);
    // Null means nothing usable was read, so the queue starts empty.
    if (stored.is_null())
        return;
    // The file keeps the counter minus IdentifierBase: a stored 7 gives a next identifier of
    // 1000000000000007.
    m_nextTransactionIdentifier = IdentifierBase + stored["nextTransactionNumber"].get<std::uint64_t>();
    for (const auto& json : stored["transactions"]) {
        auto transaction = SKPaymentTransaction::fromJson(json);
        // Entries loadCollection already set aside are skipped here as well.
        if (!transaction)
            continue;
        // A counter behind the kept transactions cannot reissue one of them: a counter giving
        // …0005 beside a kept …0009 moves on to …0010.
        m_nextTransactionIdentifier =
            std::max(m_nextTransactionIdentifier, identifierNumber(transaction->storeIdentifier()) + 1);
        m_entries.push_back({std::move(transaction)});
    }
}

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::self() {
    return std::static_pointer_cast<SKPaymentQueue>(shared_from_this());
}

// Entries are written in queue order, so transactions() stays oldest first after a reload; the
// delivered flag is not written.
bool SKPaymentQueue::save() const {
    auto kept = nlohmann::json::array();
    for (const auto& entry : m_entries)
        kept.push_back(entry.transaction->toJson());
    return JsonFile::save(
        m_file,
        {{"nextTransactionNumber", m_nextTransactionIdentifier - IdentifierBase}, {"transactions", kept}},
        JsonFileGenerations::KeepPrevious);
}

std::string SKPaymentQueue::newTransactionIdentifier() {
    // The larger of the counter and the clock wins: with the counter at base + 5 and a smaller
    // clock, base + 5 is returned and the counter becomes base + 6.
    auto identifier = std::max(m_nextTransactionIdentifier, clockFloor());
    m_nextTransactionIdentifier = identifier + 1;
    return std::to_string(identifier);
}

std::vector<std::shared_ptr<SKPaymentTransactionObserver>> SKPaymentQueue::liveObservers() {
    // Dead weak pointers are pruned first; the strong copies keep each observer alive for the call
    // that uses them.
    std::erase_if(m_observers, [](const auto& observer) { return observer.expired(); });
    std::vector<std::shared_ptr<SKPaymentTransactionObserver>> live;
    for (const auto& observer : m_observers) {
        if (auto strong = observer.lock())
            live.push_back(std::move(strong));
    }
    return live;
}

void SKPaymentQueue::addTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
    if (!observer)
        return;
    // Only live observers are compared, so an expired entry never blocks a new one.
    auto present = liveObservers();
    if (std::find(present.begin(), present.end(), observer) != present.end())
        return;
    m_observers.push_back(observer);
    // A newly added observer gets the transactions that were waiting, on a later turn.
    if (std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.delivered; }))
        deliverLater();
}

void SKPaymentQueue::removeTransactionObserver(
    const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
    // Expired entries are dropped in the same pass.
    std::erase_if(m_observers, [&](const auto& held) { return held.expired() || held.lock() == observer; });
}

void SKPaymentQueue::addPayment(const std::shared_ptr<SKPayment>& payment) {
    if (!payment)
        return;
    // The queue keeps its own copy: later changes to the app's object change nothing here.
    auto copy = std::make_shared<SKPayment>();
    copy->productIdentifier = payment->productIdentifier;
    copy->quantity = payment->quantity;
    copy->applicationUsername = payment->applicationUsername;

    // An identifier is used even for a payment that fails at once.
    std::shared_ptr<SKPaymentTransaction> transaction(
        new SKPaymentTransaction(newTransactionIdentifier(), copy));
    m_entries.push_back({transaction});

    // Refused payments are checked first, so a refused device with an unknown product fails with
    // PaymentNotAllowed.
    if (!canMakePayments())
        fail(*transaction, SKErrorCode::PaymentNotAllowed);
    else if (!SandboxStore::product(copy->productIdentifier) || copy->quantity < 1)
        fail(*transaction, SKErrorCode::PaymentInvalid);
    else
        confirmLater(transaction);
    // The result of save is not checked here; the transaction is delivered either way.
    save();
    changed(transaction);
}

void SKPaymentQueue::confirmLater(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    std::shared_ptr<StorePurchaseSheet> sheet;
    // No sheet is shown for a product the store no longer sells or when there is no key window;
    // the timer still ends the purchase.
    if (const auto* product = SandboxStore::product(transaction->payment()->productIdentifier))
        sheet = StorePurchaseSheet::show(*product);
    // The timer holds the queue weakly, so a queue replaced meanwhile gets no outcome, though its
    // sheet is still dismissed.
    std::weak_ptr<SKPaymentQueue> weakSelf = self();
    RunLoop::main().schedule(ConfirmationDelay, [weakSelf, transaction, sheet] {
        if (sheet)
            sheet->dismiss();
        if (auto queue = weakSelf.lock())
            queue->endDialogue(transaction);
    });
}

// Only the state and error are set; the caller saves and calls changed.
void SKPaymentQueue::fail(SKPaymentTransaction& transaction, SKErrorCode code) {
    transaction.m_state = SKPaymentTransactionState::Failed;
    transaction.m_error = makeSKError(code);
}

void SKPaymentQueue::endDialogue(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    // The outcome is read when the dialogue ends, not when the payment was added.
    switch (SandboxStore::outcome()) {
    case StoreOutcome::Purchased:
        transaction->m_state = SKPaymentTransactionState::Purchased;
        break;
    case StoreOutcome::Failed:
        fail(*transaction, SKErrorCode::Unknown);
        break;
    case StoreOutcome::Cancelled:
        fail(*transaction, SKErrorCode::PaymentCancelled);
        break;
    case StoreOutcome::Deferred:
        transaction->m_state = SKPaymentTransactionState::Deferred;
        break;
    }
    // Only a purchase the file could not record is turned into a failure; a failed save after any
    // other outcome is only logged by save.
    if (!save() && transaction->m_state == SKPaymentTransactionState::Purchased) {
        platformLog.error("the store could not record the purchase of transaction " +
                          transaction->m_identifier + " in " + m_file.string() +
                          "; the payment failed and took no money");
        fail(*transaction, SKErrorCode::Unknown);
    }
    changed(transaction);
}

void SKPaymentQueue::changed(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    // A transaction no longer in the queue matches no entry, so the delivery posted below carries
    // nothing for it.
    for (auto& entry : m_entries) {
        if (entry.transaction == transaction)
            entry.delivered = false;
    }
    deliverLater();
}

void SKPaymentQueue::deliverLater() {
    // Several changes in one turn share one posted delivery.
    if (m_deliveryPending)
        return;
    m_deliveryPending = true;
    std::weak_ptr<SKPaymentQueue> weakSelf = self();
    RunLoop::main().post([weakSelf] {
        if (auto queue = weakSelf.lock())
            queue->deliver();
    });
}

void SKPaymentQueue::deliver() {
    // Cleared first so that changes an observer makes during delivery post a new task.
    m_deliveryPending = false;
    auto observers = liveObservers();
    // With no observer the flags stay cleared and the transactions wait for
    // addTransactionObserver.
    if (observers.empty())
        return;
    Transactions changedTransactions;
    for (auto& entry : m_entries) {
        if (!entry.delivered) {
            entry.delivered = true;
            changedTransactions.push_back(entry.transaction);
        }
    }
    if (changedTransactions.empty())
        return;
    // Keeps the queue alive through the calls even if an observer releases every other reference
    // to it.
    auto keepAlive = self();
    for (const auto& observer : observers)
        observer->paymentQueue_updatedTransactions(*this, changedTransactions);
}

void SKPaymentQueue::finishTransaction(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& entry) { return entry.transaction == transaction; });
    if (found == m_entries.end()) {
        platformLog.warning("finishTransaction: the transaction is not in the payment queue");
        return;
    }
    // A purchasing transaction still has its timer running, so it stays in the queue.
    if (transaction->transactionState() == SKPaymentTransactionState::Purchasing) {
        platformLog.error("finishTransaction: cannot finish a transaction in the purchasing state");
        return;
    }
    m_entries.erase(found);
    // In memory it is gone for this process; the file catches up with the next change it records.
    if (!save())
        platformLog.error("transaction " + transaction->m_identifier + " is finished, but the store could not " +
                          "record that in " + m_file.string() +
                          "; unless a later change is recorded, it comes again at the next launch");

    std::weak_ptr<SKPaymentQueue> weakSelf = self();
    // The transaction is captured strongly, so observers receive the same object after its entry
    // is gone.
    RunLoop::main().post([weakSelf, transaction] {
        auto queue = weakSelf.lock();
        if (!queue)
            return;
        for (const auto& observer : queue->liveObservers())
            observer->paymentQueue_removedTransactions(*queue, {transaction});
    });
}

std::vector<std::shared_ptr<SKPaymentTransaction>> SKPaymentQueue::transactions() const {
    // Entries are kept in the order they were added, oldest first.
    Transactions all;
    for (const auto& entry : m_entries)
        all.push_back(entry.transaction);
    return all;
}

} // namespace zembu
