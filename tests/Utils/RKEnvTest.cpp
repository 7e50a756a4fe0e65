/*
 * Tests RKEnv, the holder of the online parameters. It covers the built-in defaults, how the
 * "payments" list picks the payment channels and the active type, and how "status" and the rated
 * flag decide the rate offer. It also covers typed reads of "show_bmob" and of strings, and
 * fetches from the test server. The read tests set onlineParams directly through withParams. The
 * fetch tests register a ParamsObserver for kOnlineConfigDidFinishedNotification, start
 * updateOnlineParams, and run the loop until the server's replies are handled. The observer
 * records what the env reports at the moment of the notification.
 */
#include "Utils/RKEnv.h"
#include "Utils/RKUserDefaults.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "support/AppServerFixture.h"

namespace zembu {
namespace {

// An observer as the screens register one: by name only, with the selector "updateOnlineParams".
class ParamsObserver : public NSObject {
public:
    // Keeps the env so that, when notified, the observer can read what the env reports at that
    // moment.
    explicit ParamsObserver(std::shared_ptr<RKEnv> env) : m_env(std::move(env)) {}

    // The table chains to NSObject's table, so the notification center can resolve
    // "updateOnlineParams" by name as well as the inherited selectors; being static, it is built
    // once for all observers.
    const SelectorTable& selectorTable() const override {
        static const SelectorTable table(
            &NSObject::selectorTable(),
            {{"updateOnlineParams", SelectorTable::method(&ParamsObserver::updateOnlineParams)}});
        return table;
    }
    // Counting calls shows the notification came exactly once, and the saved active type shows
    // whether new parameters were stored before the notification was posted.
    void updateOnlineParams() {
        ++calls;
        activeAtNotification = m_env->activePaymentType();
    }

    int calls = 0;
    std::optional<PaymentType> activeAtNotification;

private:
    std::shared_ptr<RKEnv> m_env;
};

class RKEnvTest : public testing::AppServerFixture {
protected:
    // Parses `json` straight into onlineParams with no fetch; the EXPECT flags a case literal that
    // failed to parse, naming it.
    static std::shared_ptr<RKEnv> withParams(const char* json) {
        auto env = std::make_shared<RKEnv>();
        env->onlineParams = JsonValue::parse(json);
        EXPECT_TRUE(env->onlineParams) << json;
        return env;
    }

    // Fetches with the server answering `reply`; returns the observer after the notification.
    std::shared_ptr<ParamsObserver> fetch(const std::shared_ptr<RKEnv>& env) {
        auto observer = std::make_shared<ParamsObserver>(env);
        // The observer is registered before the fetch starts, so a notification posted while the
        // request runs cannot be missed.
        NSNotificationCenter::defaultCenter().addObserver(observer, "updateOnlineParams",
                                                          kOnlineConfigDidFinishedNotification);
        env->updateOnlineParams();
        // The observer's fields are read only after the reply has been handled and the
        // notification delivered.
        EXPECT_TRUE(runUntilRepliesHeard());
        return observer;
    }
};

// With no parameters at all, the only payment is Apple, but the active type still reads Alipay,
// and no string is found.
TEST_F(RKEnvTest, WithoutParametersTheDefaultsHold) {
    RKEnv env;
    EXPECT_FALSE(env.status());
    EXPECT_EQ(env.payments(), std::vector<PaymentType>{PaymentType::Apple});
    EXPECT_TRUE(env.supportsApplePay());
    EXPECT_FALSE(env.supportsOtherPay());
    EXPECT_EQ(env.activePaymentType(), PaymentType::Alipay);
    EXPECT_FALSE(env.showsRateForFree());
    EXPECT_FALSE(env.showBmob());
    EXPECT_EQ(env.string("status"), std::nullopt);
}

TEST_F(RKEnvTest, PaymentsChooseTheChannels) {
    using enum PaymentType;
    struct Case {
        const char* json;
        std::vector<PaymentType> payments;
        bool apple;
        bool other;
        PaymentType active;
    };
    // Bmob anywhere in the list makes it active, even after alipay or when duplicated; otherwise
    // alipay, then ipaynow; with none of them, as with ["apple"] or [], the result is Alipay. An
    // unknown name such as "wechat" reads as Apple. A list that is not all strings, not an array,
    // null or missing falls back to {Apple}. An empty array gives no channels at all, unlike a
    // missing key.
    const Case cases[] = {
        {R"({"payments":["alipay","bmob"]})", {Alipay, Bmob}, false, true, Bmob},
        {R"({"payments":["bmob","alipay"]})", {Bmob, Alipay}, false, true, Bmob},
        {R"({"payments":["ipaynow","alipay"]})", {IPaynow, Alipay}, false, true, Alipay},
        {R"({"payments":["ipaynow"]})", {IPaynow}, false, true, IPaynow},
        {R"({"payments":["apple"]})", {Apple}, true, false, Alipay},
        {R"({"payments":["apple","bmob","bmob"]})", {Apple, Bmob, Bmob}, true, true, Bmob},
        {R"({"payments":[]})", {}, false, false, Alipay},
        {R"({"payments":["ipaynow","wechat"]})", {IPaynow, Apple}, true, true, IPaynow},
        {R"({"payments":["ipaynow",1]})", {Apple}, true, false, Alipay},
        {R"({"payments":"bmob"})", {Apple}, true, false, Alipay},
        {R"({"payments":null})", {Apple}, true, false, Alipay},
        {R"({})", {Apple}, true, false, Alipay},
    };
    for (const auto& c : cases) {
        auto env = withParams(c.json);
        EXPECT_EQ(env->payments(), c.payments) << c.json;
        EXPECT_EQ(env->paymentTypes(), c.payments) << c.json;
        EXPECT_EQ(env->supportsApplePay(), c.apple) << c.json;
        EXPECT_EQ(env->supportsOtherPay(), c.other) << c.json;
        EXPECT_EQ(env->activePaymentType(), c.active) << c.json;
    }
}

TEST_F(RKEnvTest, StatusTurnsTheRateOfferOnOnlyWhileNotRated) {
    struct Case {
        const char* json;
        bool status;
    };
    // Status holds only for the value one, whether it comes as an integer, 1.0, true or the string
    // "1"; 0, 2, -1, null and a missing key all read false.
    const Case cases[] = {
        {R"({"status":1})", true},   {R"({"status":0})", false},    {R"({"status":2})", false},
        {R"({"status":1.0})", true}, {R"({"status":true})", true},  {R"({"status":"1"})", true},
        {R"({"status":-1})", false}, {R"({"status":null})", false}, {R"({})", false},
    };
    for (const auto& c : cases) {
        auto env = withParams(c.json);
        // The rated flag lives in the persisted user defaults, so each case sets it before
        // reading: status ignores it, while showsRateForFree is status and not rated.
        RKUserDefaults::setRated(false);
        EXPECT_EQ(env->status(), c.status) << c.json;
        EXPECT_EQ(env->showsRateForFree(), c.status) << c.json;
        RKUserDefaults::setRated(true);
        EXPECT_EQ(env->status(), c.status) << c.json;
        EXPECT_FALSE(env->showsRateForFree()) << c.json;
    }
}

TEST_F(RKEnvTest, ShowBmobAndTextReads) {
    struct Case {
        const char* json;
        bool showBmob;
    };
    // True and 1 turn show_bmob on, but the string "true" does not, and a missing key reads false.
    for (auto [json, expected] :
         {Case{R"({"show_bmob":true})", true}, Case{R"({"show_bmob":false})", false},
          Case{R"({"show_bmob":1})", true}, Case{R"({"show_bmob":"true"})", false}, Case{R"({})", false}})
        EXPECT_EQ(withParams(json)->showBmob(), expected) << json;

    auto env = withParams(R"({"note":"hello","status":1})");
    EXPECT_EQ(env->string("note"), "hello");
    // string() answers only for string values, so the numeric status gives nullopt, as a missing
    // key does.
    EXPECT_EQ(env->string("status"), std::nullopt);
    EXPECT_EQ(env->string("missing"), std::nullopt);
}

// The reply carries an "extra" key that RKEnv does not read, and it is still found in onlineParams
// afterwards, so the whole reply is kept.
TEST_F(RKEnvTest, ASuccessfulReplyIsKeptAndAnnounced) {
    server.reply(
        "/api/v1/online_params",
        testing::CannedReply::json(R"({"status":1,"payments":["bmob"],"show_bmob":true,"extra":[1]})"));
    auto env = std::make_shared<RKEnv>();
    auto observer = fetch(env);

    EXPECT_EQ(observer->calls, 1);
    // Bmob at notification time proves the reply was stored before observers were told.
    EXPECT_EQ(observer->activeAtNotification, PaymentType::Bmob);
    ASSERT_TRUE(env->onlineParams);
    EXPECT_EQ(env->onlineParams->json()["extra"], nlohmann::json::array({1}));
    EXPECT_TRUE(env->showsRateForFree());
    EXPECT_TRUE(env->showBmob());
}

// Both a 502 HTML page and a dropped connection still notify exactly once, and the parameters set
// before the fetch stay in force both at the notification and after it.
TEST_F(RKEnvTest, AFailureKeepsTheEarlierParametersAndIsAnnouncedToo) {
    auto env = withParams(R"({"payments":["ipaynow"]})");
    for (auto reply :
         {testing::CannedReply::html("<html>502</html>", 502), testing::CannedReply::dropConnection()}) {
        server.reply("/api/v1/online_params", reply);
        auto observer = fetch(env);
        EXPECT_EQ(observer->calls, 1);
        EXPECT_EQ(observer->activeAtNotification, PaymentType::IPaynow);
        EXPECT_EQ(env->activePaymentType(), PaymentType::IPaynow);
    }
}

// An empty body leaves onlineParams empty, so the defaults, with Alipay active, are what the
// observer sees.
TEST_F(RKEnvTest, AFailedFirstFetchLeavesTheDefaults) {
    server.reply("/api/v1/online_params", testing::CannedReply::json(""));
    auto env = std::make_shared<RKEnv>();
    auto observer = fetch(env);
    EXPECT_EQ(observer->calls, 1);
    EXPECT_FALSE(env->onlineParams);
    EXPECT_EQ(observer->activeAtNotification, PaymentType::Alipay);
}

// Once the scope ends and the observer is dropped, only what updateOnlineParams started can still
// hold the env. It is still alive after that, and it expires only once the loop has run far enough
// to handle the reply.
TEST_F(RKEnvTest, TheFetchKeepsTheHolderAliveUntilTheReply) {
    server.reply("/api/v1/online_params", testing::CannedReply::json(R"({"status":1})"));
    std::weak_ptr<RKEnv> watch;
    std::shared_ptr<ParamsObserver> observer;
    {
        auto env = std::make_shared<RKEnv>();
        watch = env;
        observer = std::make_shared<ParamsObserver>(env);
        NSNotificationCenter::defaultCenter().addObserver(observer, "updateOnlineParams",
                                                          kOnlineConfigDidFinishedNotification);
        env->updateOnlineParams();
    }
    observer.reset();
    EXPECT_FALSE(watch.expired());
    ASSERT_TRUE(runUntil([&] { return watch.expired(); }));
}

} // namespace
} // namespace zembu
