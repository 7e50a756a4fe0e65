/*
 * Tests the default payment queue against a sandbox store whose outcome and payment permission the
 * tests steer, with time driven by the fixture's event loop. QueueRecorder is attached as an
 * observer and keeps every batch delivered, each transaction's state at delivery and the
 * transactions reported as removed; with finishes set, it finishes every delivered transaction
 * that is no longer purchasing. The tests add payments, run the loop for a set time, then check
 * deliveries, identifiers and the stored transactions file. Restarts via startNewProcess or
 * DataDirectory::set check what a new queue reads back: unfinished transactions delivered again,
 * finished ones gone, identifiers never reused, and damaged files set aside and logged.
 */
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/foundation/JsonFile.h"
#include "platform/storekit/SandboxStore.h"
#include "support/ReadOnlyFolder.h"
#include "support/SandboxFixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace zembu {
namespace {

using State = SKPaymentTransactionState;

class QueueRecorder : public SKPaymentTransactionObserver {
public:
    void paymentQueue_updatedTransactions(
        SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override {
        // Keeps each batch whole so a test can tell one call carrying three transactions from
        // three calls carrying one each.
        deliveries.push_back(transactions);
        for (const auto& transaction : transactions) {
            states.push_back(transaction->transactionState());
            // Purchasing transactions are skipped because the queue refuses to finish them.
            // Finishing goes through the default queue rather than the queue passed in, so it
            // assumes the callback comes from that queue.
            if (finishes && transaction->transactionState() != State::Purchasing)
                SKPaymentQueue::defaultQueue()->finishTransaction(transaction);
        }
    }
    void paymentQueue_removedTransactions(
        SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override {
        // Appended in the order reported, so a test can compare it with exactly the transactions
        // it finished.
        removed.insert(removed.end(), transactions.begin(), transactions.end());
    }

    bool finishes = false;
    std::vector<std::vector<std::shared_ptr<SKPaymentTransaction>>> deliveries;
    std::vector<State> states;
    std::vector<std::shared_ptr<SKPaymentTransaction>> removed;
};

class SKPaymentQueueTest : public testing::SandboxFixture {
protected:
    static std::shared_ptr<SKPayment> paymentFor(const std::string& productIdentifier) {
        auto payment = std::make_shared<SKPayment>();
        payment->productIdentifier = productIdentifier;
        return payment;
    }
    // Adds a payment and lets the store's dialogue end.
    static void buy(const std::string& productIdentifier) {
        SKPaymentQueue::defaultQueue()->addPayment(paymentFor(productIdentifier));
        // Waiting half a second past ConfirmationDelay lets the outcome arrive before buy returns.
        // An attached observer therefore hears two deliveries per buy, Purchasing and then the
        // outcome, which is why the tests index deliveries 1 and 3 after two buys.
        loop().runFor(SKPaymentQueue::ConfirmationDelay + 0.5);
    }
    static std::filesystem::path storeFile(const std::filesystem::path& dataFolder) {
        // The queue's stored transactions live here; damage tests write to this path, and
        // set-aside copies sit beside it.
        return dataFolder / "storekit" / "transactions.json";
    }
    // The files set aside next to the store's file, each with what it holds.
    static std::map<std::filesystem::path, std::string>
    setAsideFiles(const std::filesystem::path& dataFolder) {
        std::map<std::filesystem::path, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(storeFile(dataFolder).parent_path())) {
            // Only names containing ".damaged-" count, so the store file itself is never mistaken
            // for a set-aside copy.
            if (entry.path().filename().string().find(".damaged-") == std::string::npos)
                continue;
            std::ifstream input(entry.path());
            std::stringstream text;
            text << input.rdbuf();
            files[entry.path()] = text.str();
        }
        return files;
    }
};

TEST_F(SKPaymentQueueTest, APurchaseIsPurchasingFirstThenTheSteeredOutcome) {
    struct Case {
        StoreOutcome outcome;
        State state;
        std::optional<SKErrorCode> error;
    };
    // Cancelled is not a state of its own: it ends as Failed with PaymentCancelled, while a store
    // failure ends as Failed with Unknown.
    const Case cases[] = {
        {StoreOutcome::Purchased, State::Purchased, std::nullopt},
        {StoreOutcome::Failed, State::Failed, SKErrorCode::Unknown},
        {StoreOutcome::Cancelled, State::Failed, SKErrorCode::PaymentCancelled},
        {StoreOutcome::Deferred, State::Deferred, std::nullopt},
    };
    for (const auto& [outcome, state, error] : cases) {
        // Labels any failure with the expected state's number so the failing case can be told
        // apart.
        SCOPED_TRACE(int(state));
        SandboxStore::setOutcome(outcome);
        auto observer = std::make_shared<QueueRecorder>();
        auto queue = SKPaymentQueue::defaultQueue();
        queue->addTransactionObserver(observer);
        auto payment = paymentFor("1000zan");
        payment->applicationUsername = "user-1";
        queue->addPayment(payment);
        // Changing the caller's payment after adding it must not reach the transaction, which is
        // checked below to still carry "1000zan".
        payment->productIdentifier = "changed after adding";
        EXPECT_TRUE(observer->states.empty()) << "delivered inside addPayment";

        // Running for zero time handles only pending work, which yields Purchasing; the outcome
        // needs ConfirmationDelay more.
        loop().runFor(0);
        EXPECT_EQ(observer->states, std::vector<State>{State::Purchasing});
        loop().runFor(SKPaymentQueue::ConfirmationDelay);
        ASSERT_EQ(observer->states, (std::vector<State>{State::Purchasing, state}));

        auto transaction = observer->deliveries.back().at(0);
        // Both deliveries must carry the same pointer, so an observer can key its bookkeeping on
        // the transaction object.
        EXPECT_EQ(transaction, observer->deliveries.front().at(0)) << "one object per transaction";
        EXPECT_EQ(transaction->payment()->productIdentifier, "1000zan");
        EXPECT_EQ(transaction->payment()->applicationUsername, "user-1");
        // Only a purchased transaction gets an identifier; failed, cancelled and deferred ones
        // have none.
        EXPECT_EQ(transaction->transactionIdentifier().has_value(), state == State::Purchased);
        if (error)
            EXPECT_EQ(transaction->error()->code(), int(*error));
        else
            EXPECT_FALSE(transaction->error());
        // Finishing and detaching keep this case's transaction and observer out of the next case's
        // recordings.
        queue->finishTransaction(transaction);
        queue->removeTransactionObserver(observer);
    }
}

TEST_F(SKPaymentQueueTest, PaymentsTheStoreCannotTakeFailAtOnce) {
    auto observer = std::make_shared<QueueRecorder>();
    auto queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(observer);

    SandboxStore::setPayments(StorePayments::Refused);
    // Refused payments make canMakePayments false, and the first payment below fails with
    // PaymentNotAllowed.
    EXPECT_FALSE(SKPaymentQueue::canMakePayments());
    queue->addPayment(paymentFor("qqzan"));
    // Permission is restored, so the next two payments fail for their own reasons: an unknown
    // product, then a quantity of zero.
    SandboxStore::setPayments(StorePayments::Allowed);
    queue->addPayment(paymentFor("no-such-product"));
    auto none = paymentFor("qqzan");
    none->quantity = 0;
    queue->addPayment(none);
    loop().runFor(0);

    // All three failures come in one batch after zero time, with no dialogue delay, in the order
    // the payments were added.
    ASSERT_EQ(observer->deliveries.size(), 1u);
    std::vector<std::int64_t> codes;
    for (const auto& transaction : observer->deliveries[0]) {
        EXPECT_EQ(transaction->transactionState(), State::Failed);
        codes.push_back(transaction->error()->code());
    }
    EXPECT_EQ(codes, (std::vector<std::int64_t>{int(SKErrorCode::PaymentNotAllowed),
                                                int(SKErrorCode::PaymentInvalid),
                                                int(SKErrorCode::PaymentInvalid)}));
}

TEST_F(SKPaymentQueueTest, AnUnfinishedPurchaseIsDeliveredAgainInANewProcessAndAFinishedOneIsGone) {
    auto observer = std::make_shared<QueueRecorder>();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    buy("qqzan");
    buy("4000zan");
    // Each buy gives Purchasing then its outcome, so delivery 1 is the qqzan outcome and delivery
    // 3 the 4000zan one.
    auto finished = observer->deliveries.at(1).at(0);
    auto unfinished = observer->deliveries.at(3).at(0);
    SKPaymentQueue::defaultQueue()->finishTransaction(finished);
    loop().runFor(0);
    // Removal is reported to observers only once the loop runs, and only for the finished
    // transaction.
    EXPECT_EQ(observer->removed, std::vector<std::shared_ptr<SKPaymentTransaction>>{finished});

    startNewProcess();
    auto later = std::make_shared<QueueRecorder>();
    auto queue = SKPaymentQueue::defaultQueue();
    // Five seconds pass with no observer on the new queue, so nothing is delivered yet and the old
    // observer stays at its four deliveries.
    loop().runFor(5);
    EXPECT_TRUE(later->deliveries.empty());
    EXPECT_EQ(observer->deliveries.size(), 4u) << "the old process's observer heard of the new queue";

    queue->addTransactionObserver(later);
    loop().runFor(0);
    ASSERT_EQ(later->deliveries.size(), 1u);
    ASSERT_EQ(later->deliveries[0].size(), 1u);
    auto again = later->deliveries[0][0];
    EXPECT_EQ(again->transactionState(), State::Purchased);
    EXPECT_EQ(again->payment()->productIdentifier, "4000zan");
    // The identifier survives the restart, so the redelivered purchase can be matched to the one
    // delivered before.
    EXPECT_EQ(again->transactionIdentifier(), unfinished->transactionIdentifier());

    // Once finished, the purchase is gone from the file: a third process delivers nothing and
    // keeps no transactions.
    queue->finishTransaction(again);
    startNewProcess();
    auto third = std::make_shared<QueueRecorder>();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(third);
    loop().runFor(5);
    EXPECT_TRUE(third->deliveries.empty());
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
}

TEST_F(SKPaymentQueueTest, WithNoObserverNothingIsDeliveredUntilOneIsAdded) {
    buy("qqzan");
    auto observer = std::make_shared<QueueRecorder>();
    loop().runFor(5);
    EXPECT_TRUE(observer->deliveries.empty());

    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    EXPECT_TRUE(observer->deliveries.empty()) << "delivered inside addTransactionObserver";
    loop().runFor(0);
    // The late observer gets the transaction in its current state only, Purchased, never the
    // earlier Purchasing.
    EXPECT_EQ(observer->states, std::vector<State>{State::Purchased}) << "only the state it is in now";
}

TEST_F(SKPaymentQueueTest, ADestroyedObserverHearsNothing) {
    auto observer = std::make_shared<QueueRecorder>();
    std::weak_ptr<QueueRecorder> watch = observer;
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    observer.reset();
    // The queue must not keep the observer alive: dropping the only strong reference destroys it.
    EXPECT_TRUE(watch.expired());
    buy("qqzan"); // would crash on a dangling observer
    // With no live observer nobody finishes the purchase, so it stays in the queue.
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(), 1u);
}

TEST_F(SKPaymentQueueTest, APurchaseCutShortByTheProcessEndingGoesOnInTheNext) {
    SKPaymentQueue::defaultQueue()->addPayment(paymentFor("8000zan"));
    // The restart comes before the dialogue ends, so the new queue has to carry the purchase
    // through from Purchasing to Purchased.
    startNewProcess();
    auto observer = std::make_shared<QueueRecorder>();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    loop().runFor(SKPaymentQueue::ConfirmationDelay + 0.5);
    EXPECT_EQ(observer->states, (std::vector<State>{State::Purchasing, State::Purchased}));
}

TEST_F(SKPaymentQueueTest, FailedAndDeferredTransactionsStayUntilFinishedAndPurchasingOnesCannotBeFinished) {
    auto observer = std::make_shared<QueueRecorder>();
    auto queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(observer);
    SandboxStore::setOutcome(StoreOutcome::Cancelled);
    // Cancelled leaves a Failed transaction that nobody finishes here.
    buy("qqzan");
    SandboxStore::setOutcome(StoreOutcome::Deferred);
    queue->addPayment(paymentFor("rate"));
    loop().runFor(0);
    // After zero time the deferred payment is still Purchasing, so this finish is refused and it
    // stays queued.
    queue->finishTransaction(observer->deliveries.back().at(0)); // still purchasing: refused
    loop().runFor(SKPaymentQueue::ConfirmationDelay);
    // The failed and the deferred transactions are both still held.
    EXPECT_EQ(queue->transactions().size(), 2u);

    startNewProcess();
    auto later = std::make_shared<QueueRecorder>();
    later->finishes = true;
    SKPaymentQueue::defaultQueue()->addTransactionObserver(later);
    loop().runFor(0);
    // Both come back after the restart, in the order they were made, and finishing them from the
    // callback empties the queue.
    EXPECT_EQ(later->states, (std::vector<State>{State::Failed, State::Deferred}));
    EXPECT_EQ(later->deliveries[0][0]->error()->code(), int(SKErrorCode::PaymentCancelled));
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
}

TEST_F(SKPaymentQueueTest, TransactionIdentifiersAreNeverReused) {
    auto observer = std::make_shared<QueueRecorder>();
    observer->finishes = true;
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    buy("qqzan");
    startNewProcess();
    // The same recorder is attached to the new process's queue, so it collects identifiers from
    // both processes.
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    buy("qqzan");

    std::set<std::string> identifiers;
    for (const auto& delivery : observer->deliveries) {
        for (const auto& transaction : delivery) {
            if (auto identifier = transaction->transactionIdentifier()) {
                EXPECT_EQ(identifier->size(), 16u);
                identifiers.insert(*identifier);
            }
        }
    }
    // Two purchases across a restart give two different 16-character identifiers.
    EXPECT_EQ(identifiers.size(), 2u);
}

TEST_F(SKPaymentQueueTest, DamageToTheFileLosesNoPurchaseAndReusesNoIdentifier) {
    enum class Damage { CutShort, WrongShape, MalformedEntry, DeepEntry, Removed, ReadOnlyFolder };
    // The file's opening left inside the transactions array with no closing bracket.
    constexpr const char* CutShort = R"({"transactions": [)";
    constexpr const char* WrongShape = R"({"transactions": {}})";
    struct Case {
        const char* name;
        Damage damage;
        bool purchaseComesAgain; // the unfinished purchase is delivered in the next process
        const char* setAside;    // what the file set aside holds; null: nothing is set aside
        State newPurchase;       // failed when the store cannot record it
    };
    const Case cases[] = {
        {"cut short", Damage::CutShort, true, CutShort, State::Purchased},
        {"wrong shape", Damage::WrongShape, true, WrongShape, State::Purchased},
        {"malformed entry", Damage::MalformedEntry, true, R"("identifier": 7)", State::Purchased},
        {"entry nested 100,000 deep", Damage::DeepEntry, true, "[[[[[[[[", State::Purchased},
        {"removed", Damage::Removed, false, nullptr, State::Purchased},
        // Last: where no folder can be made read-only, the test ends here.
        {"read-only folder", Damage::ReadOnlyFolder, true, nullptr, State::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own subfolder, so set-aside files and counts from one case never meet
        // another.
        auto folder = dataFolder() / c.name;
        DataDirectory::set(folder);
        auto before = std::make_shared<QueueRecorder>();
        SKPaymentQueue::defaultQueue()->addTransactionObserver(before);
        buy("qqzan");
        // back() after buy is the outcome delivery; the first purchase is finished and the second
        // left unfinished.
        auto finished = before->deliveries.back().at(0);
        SKPaymentQueue::defaultQueue()->finishTransaction(finished);
        buy("4000zan");
        auto unfinished = before->deliveries.back().at(0);
        // Every identifier handed out before the damage, which the new purchase must not reuse.
        const std::set<std::string> given = {*finished->transactionIdentifier(),
                                             *unfinished->transactionIdentifier()};

        auto file = storeFile(folder);
        std::optional<testing::ReadOnlyFolder> readOnly;
        switch (c.damage) {
        case Damage::CutShort:
            std::ofstream(file) << CutShort;
            break;
        case Damage::WrongShape:
            std::ofstream(file) << WrongShape;
            break;
        case Damage::MalformedEntry: {
            auto stored = JsonFile::load(file);
            // Adds an entry whose identifier is a number where the stored ones are strings.
            stored["transactions"].push_back({{"identifier", 7}});
            JsonFile::save(file, stored);
            break;
        }
        case Damage::DeepEntry: {
            std::stringstream text;
            text << std::ifstream(file).rdbuf();
            auto withDeepEntry = text.str();
            // Puts a new array element before the last ']' in the text: 100,000 opening brackets
            // then 100,000 closing ones.
            withDeepEntry.insert(withDeepEntry.rfind(']'),
                                 "," + std::string(100000, '[') + std::string(100000, ']'));
            std::ofstream(file) << withDeepEntry;
            break;
        }
        case Damage::Removed:
            std::filesystem::remove(file);
            break;
        case Damage::ReadOnlyFolder:
            readOnly.emplace(file.parent_path());
            // Being the last case, skipping here leaves the earlier cases' results in place.
            if (!readOnly->holds())
                GTEST_SKIP() << "this machine cannot make a folder read-only";
            break;
        }

        // The bytes as damaged, before the new queue reads them, to compare with the set-aside
        // copy; for a removed file this is empty.
        std::stringstream damaged;
        damaged << std::ifstream(file).rdbuf();
        ::testing::internal::CaptureStderr();
        DataDirectory::set(folder); // a new process
        auto after = std::make_shared<QueueRecorder>();
        after->finishes = true;
        auto queue = SKPaymentQueue::defaultQueue();
        queue->addTransactionObserver(after);
        loop().runFor(SKPaymentQueue::ConfirmationDelay + 0.5); // a purchase read back mid-dialogue ends
        buy("8000zan");
        auto logged = ::testing::internal::GetCapturedStderr();

        bool cameAgain = false;
        for (const auto& delivery : after->deliveries) {
            for (const auto& transaction : delivery)
                cameAgain |= transaction->transactionIdentifier() == unfinished->transactionIdentifier();
        }
        EXPECT_EQ(cameAgain, c.purchaseComesAgain);

        // The final delivery is the outcome of the 8000zan purchase bought after the reload.
        auto bought = after->deliveries.back().at(0);
        ASSERT_EQ(bought->payment()->productIdentifier, "8000zan");
        EXPECT_EQ(bought->transactionState(), c.newPurchase);
        if (auto identifier = bought->transactionIdentifier()) {
            EXPECT_EQ(identifier->size(), 16u);
            // A fresh identifier must avoid both given before, even when the damage has lost the
            // file's count.
            EXPECT_FALSE(given.contains(*identifier)) << *identifier;
        } else {
            // A purchase the store could not record fails with Unknown and carries no identifier.
            EXPECT_EQ(bought->error()->code(), int(SKErrorCode::Unknown));
        }
        EXPECT_TRUE(queue->transactions().empty()) << "everything delivered was finished";

        // Set aside, never overwritten nor erased by the saves since, and named in the log.
        auto aside = setAsideFiles(folder);
        // A file with damaged content gives exactly one set-aside copy; a removed file and an
        // unreadable folder give none.
        ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u);
        for (const auto& [asideFile, text] : aside) {
            EXPECT_NE(text.find(c.setAside), std::string::npos) << text.substr(0, 200);
            // The copy must match byte for byte, so later saves neither wrote into nor erased it.
            EXPECT_TRUE(text == damaged.str()) << "the bytes the file was";
            EXPECT_NE(logged.find("set aside as " + asideFile.string()), std::string::npos) << logged;
        }
        if (c.newPurchase == State::Failed)
            EXPECT_NE(logged.find("the payment failed and took no money"), std::string::npos) << logged;
        if (c.damage == Damage::ReadOnlyFolder)
            EXPECT_NE(logged.find("is finished, but the store could not record that"), std::string::npos)
                << logged;
    }
}

TEST_F(SKPaymentQueueTest, IdentifiersStayAboveTheClockAndAboveWhatTheFileKeeps) {
    const nlohmann::json purchased = {
        {"identifier", "1000000000000002"}, {"productIdentifier", "qqzan"}, {"quantity", 1}, {"state", 1}};
    // Builds a file whose count is only 3 but which keeps one transaction with the given
    // identifier.
    auto keeping = [](std::string identifier) {
        return nlohmann::json{
            {"nextTransactionNumber", 3},
            {"transactions",
             {{{"identifier", identifier}, {"productIdentifier", "qqzan"}, {"quantity", 1}, {"state", 2}}}}};
    };
    struct Case {
        const char* name;
        nlohmann::json file; // null: none
        std::size_t kept;
        const char* identifier;
    };
    // The clock stands at 2016-01-05 08:30:00 UTC, 1451982600 s.
    const Case cases[] = {
        {"no file", nullptr, 0, "1451982600000000"},
        {"a file from before the clock's floor",
         {{"nextTransactionNumber", 3}, {"transactions", {purchased}}},
         1,
         "1451982600000000"},
        {"a file that has counted past the clock",
         {{"nextTransactionNumber", 900000000000000}, {"transactions", nlohmann::json::array()}},
         0,
         "1900000000000000"},
        {"a kept transaction past the file's count", keeping("1950000000000000"), 1, "1950000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = dataFolder() / c.name;
        if (!c.file.is_null())
            JsonFile::save(storeFile(folder), c.file);
        DataDirectory::set(folder);
        // The virtual clock starts at StartTime, the moment the existing comment below gives in
        // seconds.
        loop().useVirtualClock(StartTime);
        auto queue = SKPaymentQueue::defaultQueue();
        // Kept transactions are read back as written, whatever the identifiers they hold.
        EXPECT_EQ(queue->transactions().size(), c.kept) << "read as it was written";

        auto observer = std::make_shared<QueueRecorder>();
        queue->addTransactionObserver(observer);
        queue->addPayment(paymentFor("1000zan"));
        loop().runFor(SKPaymentQueue::ConfirmationDelay);
        // The expected identifier is the highest floor in play: with no file or a small count, the
        // clock's 1451982600 s times a million gives 1451982600000000; a count of 900000000000000
        // gives 1900000000000000, above the clock; a kept 1950000000000000 gives one more,
        // 1950000000000001.
        EXPECT_EQ(observer->deliveries.back().at(0)->transactionIdentifier(), c.identifier);
    }
}

} // namespace
} // namespace zembu
