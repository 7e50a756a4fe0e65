/*
 * Checks product lookups against the sandbox store. Each test starts a request, lets the main loop
 * run, and inspects the single response handed to a recording delegate. The fixture's ask helper
 * drops the test's own pointer right after start, so the request lives only through whatever the
 * store holds. It also checks that the answer comes later, on the test's thread, with the count of
 * requests under way already back to its earlier value. The tests cover which identifiers count as
 * known, the full catalogue, an emptied catalogue and a second start call.
 */
#include "platform/storekit/SKProductsRequest.h"
#include "platform/storekit/SandboxStore.h"
#include "support/SandboxFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace zembu {
namespace {

// Keeps each response together with the thread that delivered it and the under-way count seen at
// that moment, so a test can check how many answers came, where, and in what bookkeeping state.
class AnswerRecorder : public SKProductsRequestDelegate {
public:
    void productsRequest_didReceiveResponse(SKProductsRequest&,
                                            const std::shared_ptr<SKProductsResponse>& response) override {
        answers.push_back(response);
        threads.push_back(std::this_thread::get_id());
        // Read inside the callback, this shows whether the request was counted out before or after
        // its delegate heard the answer.
        underWayWhenAnswered.push_back(SKProductsRequest::requestsUnderWay());
    }
    std::vector<std::shared_ptr<SKProductsResponse>> answers;
    std::vector<std::thread::id> threads;
    std::vector<std::size_t> underWayWhenAnswered;
};

class SKProductsRequestTest : public testing::SandboxFixture {
protected:
    // Starts a request, which nobody but the store keeps, and waits for its answer.
    std::shared_ptr<SKProductsResponse> ask(std::set<std::string> identifiers) {
        auto recorder = std::make_shared<AnswerRecorder>();
        auto request = SKProductsRequest::create(std::move(identifiers));
        request->setDelegate(recorder);
        auto before = SKProductsRequest::requestsUnderWay();
        request->start();
        // Dropping the only test-side reference here shows that the request stays alive while
        // under way without the caller holding it.
        request.reset();
        // An answer already present here would mean start delivered it synchronously instead of
        // through the run loop.
        EXPECT_TRUE(recorder->answers.empty()) << "answered inside start";
        EXPECT_EQ(SKProductsRequest::requestsUnderWay(), before + 1);
        EXPECT_TRUE(loop().runUntil([&] { return !recorder->answers.empty(); }));
        EXPECT_EQ(recorder->answers.size(), 1u);
        EXPECT_EQ(recorder->threads.at(0), std::this_thread::get_id()) << "answered off the main thread";
        // The count equals before, not before + 1, only if the request leaves the under-way set
        // before calling its delegate.
        EXPECT_EQ(recorder->underWayWhenAnswered.at(0), before) << "counted out as it is delivered";
        return recorder->answers.at(0);
    }

    static std::vector<std::string> identifiersOf(const SKProductsResponse& response) {
        std::vector<std::string> identifiers;
        for (const auto& product : response.products)
            identifiers.push_back(product->productIdentifier);
        return identifiers;
    }
};

TEST_F(SKProductsRequestTest, KnownIdentifiersGetTheirProductsAndOthersAreInvalid) {
    // Matching is exact: a trailing space or a change of case makes an identifier invalid.
    auto response = ask({"4000zan", "qqzan ", "QQZAN", "nothing"});
    ASSERT_EQ(identifiersOf(*response), std::vector<std::string>{"4000zan"});
    EXPECT_EQ(response->products[0]->localizedTitle, "4000名片赞");
    EXPECT_EQ(response->products[0]->price, 12);
    // The expected order is the input std::set's byte order, where 'Q' sorts before 'n' and 'n'
    // before 'q'.
    EXPECT_EQ(response->invalidProductIdentifiers, (std::vector<std::string>{"QQZAN", "nothing", "qqzan "}));
}

TEST_F(SKProductsRequestTest, TheCatalogueSellsTheFourteenProducts) {
    std::set<std::string> all = {"qqzan",        "rate",         "1000zan",       "4000zan",   "8000zan",
                                 "2000shuoshuo", "5000shuoshuo", "10000shuoshuo", "2000zhuye", "5000zhuye",
                                 "10000zhuye",   "2000renqi",    "5000renqi",     "10000renqi"};
    auto response = ask(all);
    EXPECT_EQ(response->products.size(), 14u);
    EXPECT_TRUE(response->invalidProductIdentifiers.empty());
    for (const auto& product : response->products) {
        EXPECT_FALSE(product->localizedTitle.empty());
        EXPECT_FALSE(product->localizedDescription.empty());
    }
}

TEST_F(SKProductsRequestTest, ToldToSellNothingItAnswersWithNoProduct) {
    SandboxStore::setProducts(StoreProducts::None);
    auto response = ask({"qqzan"});
    EXPECT_TRUE(response->products.empty());
    EXPECT_EQ(response->invalidProductIdentifiers, std::vector<std::string>{"qqzan"});
}

TEST_F(SKProductsRequestTest, ARequestStartsOnlyOnce) {
    auto recorder = std::make_shared<AnswerRecorder>();
    auto request = SKProductsRequest::create({"qqzan"});
    request->setDelegate(recorder);
    auto before = SKProductsRequest::requestsUnderWay();
    request->start();
    // The second start must be ignored: the under-way count rises only once and only one answer
    // arrives.
    request->start();
    EXPECT_EQ(SKProductsRequest::requestsUnderWay(), before + 1);
    ASSERT_TRUE(loop().runUntil([&] { return !recorder->answers.empty(); }));
    // Turns the loop a little longer so that a duplicate delivery from the second start would have
    // time to show up.
    loop().runFor(1);
    EXPECT_EQ(recorder->answers.size(), 1u);
}

} // namespace
} // namespace zembu
