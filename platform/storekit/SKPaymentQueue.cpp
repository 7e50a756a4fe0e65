#include "platform/storekit/SKPaymentQueue.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/storekit/SandboxStore.h"

#include <algorithm>

namespace zembu {

namespace {

// Store-made transaction identifiers: 16 digits, never reused within one data directory.
constexpr std::uint64_t FirstTransactionIdentifier = 1000000000000000;

} // namespace

bool SKPaymentQueue::canMakePayments() {
    return SandboxStore::payments() == StorePayments::Allowed;
}

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::defaultQueue() {
    static std::shared_ptr<SKPaymentQueue> queue;
    static std::uint64_t queueGeneration = 0;
    if (!queue || queueGeneration != DataDirectory::generation()) {
        queue.reset(new SKPaymentQueue);
        queueGeneration = DataDirectory::generation();
        for (const auto& entry : queue->m_entries) {
            if (entry.transaction->transactionState() == SKPaymentTransactionState::Purchasing)
                queue->confirmLater(entry.transaction);
        }
    }
    return queue;
}

SKPaymentQueue::SKPaymentQueue() : m_file(DataDirectory::path() / "storekit" / "transactions.json") {
    auto stored = JsonFile::load(m_file);
    if (!stored.is_object())
        return;
    if (auto next = stored.find("nextTransactionNumber"); next != stored.end() && next->is_number_unsigned())
        m_nextTransactionNumber = next->get<std::uint64_t>();
    if (auto kept = stored.find("transactions"); kept != stored.end() && kept->is_array()) {
        for (const auto& json : *kept) {
            if (auto transaction = SKPaymentTransaction::fromJson(json))
                m_entries.push_back({std::move(transaction)});
            else
                platformLog.error("malformed store transaction skipped in " + m_file.string());
        }
    }
}

std::shared_ptr<SKPaymentQueue> SKPaymentQueue::self() {
    return std::static_pointer_cast<SKPaymentQueue>(shared_from_this());
}

void SKPaymentQueue::save() const {
    auto kept = nlohmann::json::array();
    for (const auto& entry : m_entries)
        kept.push_back(entry.transaction->toJson());
    JsonFile::save(m_file, {{"nextTransactionNumber", m_nextTransactionNumber}, {"transactions", kept}});
}

std::vector<std::shared_ptr<SKPaymentTransactionObserver>> SKPaymentQueue::liveObservers() {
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
    auto present = liveObservers();
    if (std::find(present.begin(), present.end(), observer) != present.end())
        return;
    m_observers.push_back(observer);
    if (std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return !entry.delivered; }))
        deliverLater();
}

void SKPaymentQueue::removeTransactionObserver(
    const std::shared_ptr<SKPaymentTransactionObserver>& observer) {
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

    auto identifier = std::to_string(FirstTransactionIdentifier + m_nextTransactionNumber++);
    std::shared_ptr<SKPaymentTransaction> transaction(new SKPaymentTransaction(identifier, copy));
    m_entries.push_back({transaction});

    if (!canMakePayments())
        fail(*transaction, SKErrorCode::PaymentNotAllowed);
    else if (!SandboxStore::product(copy->productIdentifier) || copy->quantity < 1)
        fail(*transaction, SKErrorCode::PaymentInvalid);
    else
        confirmLater(transaction);
    changed(transaction);
}

void SKPaymentQueue::confirmLater(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    std::weak_ptr<SKPaymentQueue> weakSelf = self();
    RunLoop::main().schedule(ConfirmationDelay, [weakSelf, transaction] {
        if (auto queue = weakSelf.lock())
            queue->endDialogue(transaction);
    });
}

void SKPaymentQueue::fail(SKPaymentTransaction& transaction, SKErrorCode code) {
    transaction.m_state = SKPaymentTransactionState::Failed;
    transaction.m_error = makeSKError(code);
}

void SKPaymentQueue::endDialogue(const std::shared_ptr<SKPaymentTransaction>& transaction) {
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
    changed(transaction);
}

void SKPaymentQueue::changed(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    for (auto& entry : m_entries) {
        if (entry.transaction == transaction)
            entry.delivered = false;
    }
    save();
    deliverLater();
}

void SKPaymentQueue::deliverLater() {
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
    m_deliveryPending = false;
    auto observers = liveObservers();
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
    if (transaction->transactionState() == SKPaymentTransactionState::Purchasing) {
        platformLog.error("finishTransaction: cannot finish a transaction in the purchasing state");
        return;
    }
    m_entries.erase(found);
    save();

    std::weak_ptr<SKPaymentQueue> weakSelf = self();
    RunLoop::main().post([weakSelf, transaction] {
        auto queue = weakSelf.lock();
        if (!queue)
            return;
        for (const auto& observer : queue->liveObservers())
            observer->paymentQueue_removedTransactions(*queue, {transaction});
    });
}

std::vector<std::shared_ptr<SKPaymentTransaction>> SKPaymentQueue::transactions() const {
    Transactions all;
    for (const auto& entry : m_entries)
        all.push_back(entry.transaction);
    return all;
}

} // namespace zembu
