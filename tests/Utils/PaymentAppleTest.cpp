/*
 * Drives purchases through the sandbox store queue against the fixture's local app server, and
 * checks when a transaction is posted to the cards route, finished, or left in the queue.
 * payWithApple starts a payment and waits for its transaction. confirm lets the store dialogue
 * end. purchaseNotTaken leaves one purchased but unfinished transaction behind a server fault.
 * order builds the record the server must receive from the device id, the product's values and the
 * transaction identifier. Several tests relaunch with startNewProcess, and expect unfinished
 * purchases to be posted and finished then, using the record kept from the first post.
 */
#include "PaymentFixture.h"

#include "Utils/DeviceManager.h"
#include "Utils/RKUserDefaults.h"
#include "Utils/RefusedOrders.h"
#include "Utils/StoreOrderRecords.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SandboxStore.h"
#include "support/LoopbackHttpServer.h"

namespace zembu {
namespace {

// Route that every order post in these tests goes to; received(CardsPath) filters the server's log
// down to it.
constexpr const char* CardsPath = "/api/v1/cards/";

class PaymentAppleTest : public testing::PaymentFixture {
protected:
    // Reads the default queue on each call, so a size taken before a step can be compared with one
    // taken after it.
    static std::vector<std::shared_ptr<SKPaymentTransaction>> transactions() {
        return SKPaymentQueue::defaultQueue()->transactions();
    }

    // Pays through the store and waits until the payment is in the queue; gives its transaction.
    std::shared_ptr<SKPaymentTransaction> payWithApple(const std::string& account, CardProductId product) {
        // The size before paying lets the new transaction be recognised even while earlier
        // unfinished ones are still queued, as in the fault loop below.
        auto before = transactions().size();
        pay(account, product, PurchaseType::Apple);
        EXPECT_TRUE(runUntil([&] { return transactions().size() > before; }))
            << "no payment reached the store";
        auto all = transactions();
        // The newest transaction is the one just added; it is null when none appeared within the
        // wait, so callers assert on it before use.
        return all.size() > before ? all.back() : nullptr;
    }

    // The store's purchase dialogue ends, in the steered outcome.
    static void confirm() { loop().runFor(SKPaymentQueue::ConfirmationDelay); }

    // A purchase for 12345 whose post the server answers with a 500: purchased, unfinished.
    std::shared_ptr<SKPaymentTransaction> purchaseNotTaken(CardProductId product) {
        // The cards post gets a 500, so the transaction stays Purchased and unfinished; callers
        // change the fault before any repost.
        server->setFault("json500");
        auto transaction = payWithApple("12345", product);
        confirm();
        // Waits for the failed post itself before settling, so the single queued transaction is
        // known to have been tried once.
        EXPECT_TRUE(runUntil([&] { return receivedCount(1, CardsPath); }));
        settle();
        EXPECT_EQ(transactions().size(), 1u);
        return transaction;
    }

    // Expected record of a cards post. The device id is read at the time of the call, so tests
    // that change the device id compare against a copy built earlier.
    static nlohmann::json order(const std::string& account, CardProductId product,
                                const std::string& transactionId) {
        return {{"device_id", DeviceManager::sharedManager().deviceId()},
                {"card_type", rawValue(cardType(product))},
                {"account", account},
                {"n_balance", price(product)},
                {"n_count", count(product)},
                {"transaction_id", transactionId}};
    }
};

// The account passed to pay, not the saved one, goes into the payment's applicationUsername and
// into the posted record; a post the server takes finishes the transaction.
TEST_F(PaymentAppleTest, PurchasedTransactionIsPostedWithThePaidAccountAndFinished) {
    // A different saved account shows that the record's account comes from the payment and not
    // from the defaults.
    RKUserDefaults::setQqAccount("99999"); // saved earlier; the user typed another account
    auto transaction = payWithApple("12345", CardProductId::QQZan4000);
    ASSERT_TRUE(transaction);
    EXPECT_EQ(transaction->payment()->productIdentifier, "4000zan");
    EXPECT_EQ(transaction->payment()->applicationUsername, "12345");

    confirm();
    // An empty queue shows the transaction was finished; the wait otherwise fails after the
    // fixture's 10 s.
    ASSERT_TRUE(runUntil([] { return transactions().empty(); })) << "the transaction was not finished";
    auto orders = received(CardsPath);
    ASSERT_EQ(orders.size(), 1u) << received().dump();
    ASSERT_TRUE(transaction->transactionIdentifier());
    EXPECT_EQ(orders[0]["record"],
              order("12345", CardProductId::QQZan4000, *transaction->transactionIdentifier()));
    // The whole log holds this one request, so no other route was called on the way.
    EXPECT_EQ(received().size(), 1u) << "nothing else reaches the server";
}

// The indeterminate overlay appears as soon as pay is called and stays for two seconds even if the
// product loads sooner; it then fades and leaves the root view.
TEST_F(PaymentAppleTest, SpinnerShowsWhileTheProductLoadsForTwoSeconds) {
    pay("12345", CardProductId::QQQuan, PurchaseType::Apple);
    auto overlays = visibleOverlays();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->mode(), ProgressOverlayMode::Indeterminate);
    EXPECT_EQ(overlays[0]->labelText(), "正在加载商品信息");

    ASSERT_TRUE(runUntil([] { return !transactions().empty(); }));
    // The product has already loaded, yet the overlay must still be up 1.99 s later.
    loop().runFor(1.99);
    EXPECT_EQ(visibleOverlays().size(), 1u) << "an early answer does not hide it";
    // One hundredth more, plus the fade, takes it past two seconds and through the fade, to an
    // alpha below the 0.01 that visibleOverlays counts.
    loop().runFor(0.01 + ProgressOverlay::FadeDuration);
    EXPECT_TRUE(visibleOverlays().empty());
    EXPECT_TRUE(rootViewController->view()->subviews().empty()) << "the overlay left its view";
}

// When the store refuses payments, a text overlay shows for 1.5 s, no transaction is queued and no
// alert is raised.
TEST_F(PaymentAppleTest, RefusedPaymentsShowTheTextOverlayForOneAndAHalfSeconds) {
    SandboxStore::setPayments(StorePayments::Refused);
    pay("12345", CardProductId::QQQuan, PurchaseType::Apple);
    auto overlays = visibleOverlays();
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(overlays[0]->mode(), ProgressOverlayMode::Text);
    EXPECT_EQ(overlays[0]->labelText(), "设备禁止应用内购买");

    loop().runFor(1.49);
    EXPECT_EQ(visibleOverlays().size(), 1u);
    // Reaching 1.5 s hides it at once: unlike the spinner test, no fade time is allowed here.
    loop().runFor(0.01);
    EXPECT_TRUE(visibleOverlays().empty());
    settle();
    EXPECT_TRUE(transactions().empty()) << "the store was not asked";
    EXPECT_TRUE(shownAlerts().empty());
}

// With no product from the store catalogue, one error alert appears with the button text checked
// below, and nothing is queued.
TEST_F(PaymentAppleTest, NoProductShowsTheErrorAlertAndStartsNoPayment) {
    SandboxStore::setProducts(StoreProducts::None);
    pay("12345", CardProductId::QQRenqi5000, PurchaseType::Apple);
    ASSERT_TRUE(runUntil([&] { return !shownAlerts().empty(); }));
    auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "错误");
    EXPECT_EQ(alerts[0]->message(), "获取商品失败, 请联系我们");
    auto texts = textsIn(*alerts[0]);
    // textsIn walks the alert's visible subviews, so the button text is found wherever it sits.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "好的"), texts.end());
    EXPECT_TRUE(transactions().empty());
}

// A cancelled purchase ends Failed: nothing reaches the server, the transaction stays in the queue
// and no alert is shown.
TEST_F(PaymentAppleTest, CancelledPurchaseIsNeitherPostedNorFinished) {
    SandboxStore::setOutcome(StoreOutcome::Cancelled);
    payWithApple("12345", CardProductId::QQZan1000);
    confirm();
    settle();
    // Compared against the whole log, not only CardsPath, so no request at all was made.
    EXPECT_EQ(received(), nlohmann::json::array());
    ASSERT_EQ(transactions().size(), 1u);
    EXPECT_EQ(transactions()[0]->transactionState(), SKPaymentTransactionState::Failed);
    EXPECT_TRUE(shownAlerts().empty());
}

TEST_F(PaymentAppleTest, OrderNotTakenByTheServerStaysUnfinished) {
    // Each fault makes the post fail in a different way. Since none of the transactions is
    // finished, they pile up, which the final count of 4 checks.
    for (const char* fault : {"html", "empty", "json500", "drop"}) {
        SCOPED_TRACE(fault);
        server->setFault(fault);
        // Clearing the log lets receivedCount(1, ...) wait for this round's post and not an
        // earlier one.
        server->clearReceivedRequests();
        payWithApple("12345", CardProductId::QQZhuye10000);
        confirm();
        ASSERT_TRUE(runUntil([&] { return receivedCount(1, CardsPath); }));
        settle();
        ASSERT_FALSE(transactions().empty());
        // back() is this round's transaction, because each payment is appended.
        EXPECT_EQ(transactions().back()->transactionState(), SKPaymentTransactionState::Purchased);
    }
    EXPECT_EQ(transactions().size(), 4u);
}

// A post that fails because nothing listens keeps the purchase; with a new server and a relaunch
// it is posted with the paid account (not the saved 99999) and finished.
TEST_F(PaymentAppleTest, OrderPostedWhileTheServerIsDownIsPostedAndFinishedAtTheNextLaunch) {
    RKUserDefaults::setQqAccount("99999");
    server->stop();
    auto transaction = payWithApple("12345", CardProductId::QQShuo5000);
    confirm();
    settle(); // the post fails at once: nothing listens
    ASSERT_EQ(transactions().size(), 1u);
    ASSERT_TRUE(transaction->transactionIdentifier());
    auto transactionId = *transaction->transactionIdentifier();

    // A fresh server process has its own base URL, so the settings are pointed at it before the
    // relaunch.
    server = std::make_unique<testing::ServerProcess>();
    pointSettingsAt(*server);
    // No payment is made after this; the test expects the relaunch alone to post and finish the
    // queued order.
    startNewProcess();
    ASSERT_TRUE(runUntil([&] { return transactions().empty(); })) << "posted and finished without a payment";
    auto orders = received(CardsPath);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["record"], order("12345", CardProductId::QQShuo5000, transactionId));
}

// The record stored with a transaction at its first post is sent unchanged on later posts, even
// after the device id changes, and is deleted once the transaction finishes.
TEST_F(PaymentAppleTest, EveryPostOfATransactionSendsTheRecordOfItsFirstPost) {
    auto transaction = purchaseNotTaken(CardProductId::QQRenqi5000);
    ASSERT_TRUE(transaction);
    auto transactionId = *transaction->transactionIdentifier();
    auto first = order("12345", CardProductId::QQRenqi5000, transactionId);
    EXPECT_EQ(StoreOrderRecords::recordOf(transactionId), first) << "kept with the transaction";

    // A new device id meanwhile ("become a new device", or a damaged identifier file).
    ASIdentifierManager::sharedManager().resetAdvertisingIdentifier();
    // Guards the premise: a record rebuilt now would differ from the stored one.
    ASSERT_NE(DeviceManager::sharedManager().deviceId(), first["device_id"]);
    server->setFault("none");
    startNewProcess();
    ASSERT_TRUE(runUntil([] { return transactions().empty(); }));
    auto orders = received(CardsPath);
    ASSERT_EQ(orders.size(), 2u);
    // orders[0] is the failed first post and orders[1] the repost, compared against the stored
    // record rather than a rebuilt one.
    EXPECT_EQ(orders[1]["record"], first);
    EXPECT_FALSE(StoreOrderRecords::recordOf(transactionId)) << "gone once finished";
}

// Two calls in quick succession while a repost is in flight make only one post; a call after the
// transaction has finished posts nothing.
TEST_F(PaymentAppleTest, APostNotTakenGoesAgainWhenAskedOnceAtATime) {
    auto transaction = purchaseNotTaken(CardProductId::QQZan8000);
    ASSERT_TRUE(transaction);

    // A delayed reply keeps the first repost under way when the second call arrives.
    server->setFault("delay:300");
    // As on two returns to the foreground in quick succession.
    PaymentManager::sharedManager()->postPurchasesNotTaken();
    PaymentManager::sharedManager()->postPurchasesNotTaken();
    ASSERT_TRUE(runUntil([] { return transactions().empty(); }));
    settle();
    auto orders = received(CardsPath);
    // Two posts in all: the 500 from purchaseNotTaken and a single repost.
    ASSERT_EQ(orders.size(), 2u) << "no second post while one is under way";
    EXPECT_EQ(orders[1]["record"],
              order("12345", CardProductId::QQZan8000, *transaction->transactionIdentifier()));

    PaymentManager::sharedManager()->postPurchasesNotTaken();
    settle();
    EXPECT_EQ(received(CardsPath).size(), 2u) << "finished: not posted again";
}

// A 400 reply is final. The route, record and status go to RefusedOrders, the stored record is
// dropped, and the transaction is finished.
TEST_F(PaymentAppleTest, AnOrderRefusedForGoodIsSetAsideAndItsTransactionFinished) {
    // For this test, settings point at a local server that answers the cards route with 400, in
    // place of the fixture's server.
    testing::LoopbackHttpServer refusing;
    refusing.reply(CardsPath, testing::CannedReply::json(R"({"error":"refused"})", 400));
    auto settings = *Settings::current();
    settings.serverBaseURL = refusing.baseURL();
    Settings::setCurrent(settings);

    auto transaction = payWithApple("12345", CardProductId::QQZhuye2000);
    confirm();
    ASSERT_TRUE(runUntil([] { return transactions().empty(); })) << "finished";
    auto transactionId = *transaction->transactionIdentifier();
    EXPECT_EQ(RefusedOrders::all(),
              nlohmann::json::array({{{"route", CardsPath},
                                      {"record", order("12345", CardProductId::QQZhuye2000, transactionId)},
                                      {"status", 400}}}));
    EXPECT_FALSE(StoreOrderRecords::recordOf(transactionId));
    PaymentManager::sharedManager()->postPurchasesNotTaken();
    settle();
    // The refusing server saw only the first post, so a refused order is not tried again.
    EXPECT_EQ(refusing.requestCount(), 1u) << "not posted again";
}

// A payment without applicationUsername is posted with the saved QQ account when there is one;
// without one it stays Purchased and unposted.
TEST_F(PaymentAppleTest, TransactionWithoutAccountFallsBackOnTheSavedOneOrStaysUnfinished) {
    struct Case {
        std::optional<std::string> saved;
        bool posted;
    };
    const Case cases[] = {{"67890", true}, {std::nullopt, false}};
    auto manager = PaymentManager::sharedManager(); // the store's observer
    for (const auto& [saved, posted] : cases) {
        SCOPED_TRACE(saved.value_or("nothing saved"));
        server->clearReceivedRequests();
        // Finishing what the previous case left keeps the size checks below about this case's
        // payment alone.
        for (const auto& left : transactions())
            SKPaymentQueue::defaultQueue()->finishTransaction(left);
        RKUserDefaults::setQqAccount(saved);

        // A payment made without an account, as by an earlier version of the app.
        SKPaymentQueue::defaultQueue()->addPayment(
            SKPayment::paymentWithProduct(SKProduct("8000zan", "8000名片赞", "8000个手机名片赞", 18)));
        // The payment was added straight to the queue, bypassing pay and its account; this ends
        // its store dialogue.
        confirm();
        if (posted) {
            ASSERT_TRUE(runUntil([&] { return transactions().empty(); }));
            auto orders = received(CardsPath);
            ASSERT_EQ(orders.size(), 1u);
            // The record's account is the saved one, since the payment carries none.
            EXPECT_EQ(orders[0]["record"]["account"], *saved);
        } else {
            settle();
            EXPECT_EQ(received(), nlohmann::json::array());
            ASSERT_EQ(transactions().size(), 1u);
            EXPECT_EQ(transactions()[0]->transactionState(), SKPaymentTransactionState::Purchased);
        }
    }
}

// A restored transaction for a product id this version does not sell is neither posted nor
// finished.
TEST_F(PaymentAppleTest, TransactionOfAnUnknownProductStaysUnfinished) {
    // What an earlier launch left: a purchase of a product this version does not sell.
    std::filesystem::create_directories(dataFolder() / "storekit");
    // Written in the sandbox store's own file format before the relaunch, so that the queue reads
    // it back as its only transaction.
    std::ofstream(dataFolder() / "storekit" / "transactions.json")
        << R"({"nextTransactionNumber": 2, "transactions": [{"identifier": "1000000000000001",
              "productIdentifier": "9999zan", "quantity": 1, "state": 1, "applicationUsername": "12345"}]})";
    startNewProcess();
    ASSERT_EQ(transactions().size(), 1u);

    PaymentManager::sharedManager();
    // Settling with the manager in place gives it every chance to post; the log must still be
    // empty and the transaction still queued.
    settle();
    EXPECT_EQ(received(), nlohmann::json::array());
    EXPECT_EQ(transactions().size(), 1u);
}

} // namespace
} // namespace zembu
