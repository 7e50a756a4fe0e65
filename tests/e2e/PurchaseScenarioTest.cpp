// Whole-app scenarios of the purchase form, one per road of an order: the built app run headless
// over scripts against the local app server on loopback. Each checks what the server received
// (order bodies decrypted by the server) and what the screen showed.
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/NSURL.h"
#include "support/AppScenarioFixture.h"

#include <gtest/gtest.h>
#include <regex>

namespace zembu {
namespace {

constexpr const char* DeviceId = "6F1C0D2E-8B7A-4E3F-9C5D-1A2B3C4D5E6F";
constexpr const char* CardsPath = "/api/v1/cards/";
constexpr const char* BmobPath = "/api/v1/purchase/bmob_sign";
// How the app logs an order the Bmob service refused to create.
constexpr const char* BmobRefusalLine = "Bmob order not created: Error Domain=BmobPayErrorDomain Code=2";
class PurchaseScenarioTest : public testing::AppScenarioFixture {
protected:
    PurchaseScenarioTest() : AppScenarioFixture(DeviceId) {}

    // No order of any channel reached the server.
    void expectNoOrder() const {
        EXPECT_TRUE(received(CardsPath).empty()) << received().dump();
        EXPECT_TRUE(received(BmobPath).empty()) << received().dump();
    }
    // Nothing but the launch's online-parameters request.
    void expectNothingSent() const {
        for (const auto& request : received())
            EXPECT_EQ(request["path"], "/api/v1/online_params") << request.dump();
    }
};

TEST_F(PurchaseScenarioTest, ApplePurchasePostsOneOrderWithTheStoresTransactionAndFinishesIt) {
    startServer({"--payments", "apple,alipay"});
    // The loading overlay shows for two seconds; the purchase's order is posted meanwhile.
    run(formWith4000() + "tap-text 苹果\ntap-text 支付\nwait-text 正在加载商品信息\nwait 2\nwait-replies\n"
                         "expect-no-text 正在加载商品信息\nexpect-no-text 错误\nquit\n");
    auto orders = received(CardsPath);
    ASSERT_EQ(orders.size(), 1u) << received().dump();
    EXPECT_EQ(orders[0]["record"], order("12345", 100, 12, 4000, lastTransactionIdentifier()));
    EXPECT_EQ(storeFile()["transactions"], nlohmann::json::array()) << "finished";
}

TEST_F(PurchaseScenarioTest, StoreRefusalsShowTheirWordsAndPostNothing) {
    struct Case {
        const char* name;
        const char* steering;
        std::string screen;
        nlohmann::json storeErrors; // the error codes of the transactions the store keeps
    };
    const Case cases[] = {
        // The store's sheet for the 4000 product comes up, then goes with the user's cancel a
        // second later.
        {"cancelled", "store outcome cancelled",
         "wait-text ¥12.00\nwait 1\nexpect-no-text ¥12.00\nexpect-no-text 支付结果\nexpect-no-text 错误\n",
         {2}},
        {"in-app purchase disabled", "store can-pay off",
         "expect-text 设备禁止应用内购买\nexpect-no-text 正在加载商品信息\nwait 1.6\nexpect-no-text 设备禁止应用内购买\n",
         nlohmann::json::array()},
        {"no product", "store products none",
         "wait-text 错误\nexpect-text 获取商品失败, 请联系我们\ntap-text 好的\nexpect-no-text 错误\n",
         nlohmann::json::array()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        freshInstall();
        startServer({"--payments", "apple,alipay"});
        run(std::string(row.steering) + "\n" + formWith4000() + "tap-text 苹果\ntap-text 支付\n" + row.screen +
            "wait-replies\nquit\n");
        expectNothingSent();
        auto stored = storeFile(); // null while the store has kept nothing
        auto errors = nlohmann::json::array();
        if (stored.contains("transactions"))
            for (const auto& transaction : stored["transactions"])
                errors.push_back(transaction.value("errorCode", -1));
        EXPECT_EQ(errors, row.storeErrors) << stored.dump();
    }
}

TEST_F(PurchaseScenarioTest, AlipayThroughBeeCloudShowsTheResultAndPostsNothing) {
    struct Case {
        const char* outcome;
        const char* message;
    };
    for (const auto& row : {Case{"paid", "支付成功"}, Case{"cancelled", "用户取消支付"}, Case{"network", "网络连接出错"}}) {
        SCOPED_TRACE(row.outcome);
        freshInstall();
        startServer({"--payments", "alipay,apple"});
        auto result = run(std::string("payapp outcome ") + row.outcome + "\n" + formWith4000() + "tap-text 支付\n" +
                          "wait-text 支付结果\nexpect-text " + row.message + "\ntap-text 关闭\nexpect-no-text 支付结果\nquit\n");
        // The BeeCloud service, not the app, tells the server of a paid bill.
        if (std::string_view(row.outcome) == "paid")
            expectNoOrder();
        else
            expectNothingSent();
        EXPECT_NE(result.errors.find("Beecloud准备: true"), std::string::npos) << result.errors;
    }
}

TEST_F(PurchaseScenarioTest, BmobPostsTheOrderWithItsTradeNumberOnceCreated) {
    struct Case {
        const char* outcome;
        const char* message;
    };
    for (const auto& row : {Case{"paid", "支付成功"}, Case{"failed", "订单支付失败"}, Case{"cancelled", "用户中途取消"},
                            Case{"network", "网络连接出错"}, Case{"processing", "未知错误"}}) {
        SCOPED_TRACE(row.outcome);
        freshInstall();
        startServer({"--payments", "bmob,alipay,apple"});
        auto result = run(std::string("bmob create ok\npayapp outcome ") + row.outcome + "\n" + formWith4000() +
                          "tap-text 支付\nwait-text 支付结果\nexpect-text " + row.message + "\nquit\n");
        std::smatch trade;
        ASSERT_TRUE(std::regex_search(result.errors, trade, std::regex("bmob: ([0-9a-f]{32})"))) << result.errors;
        auto orders = received(BmobPath);
        ASSERT_EQ(orders.size(), 1u) << received().dump();
        EXPECT_EQ(orders[0]["record"], order("12345", 100, 12, 4000, trade[1]));
        EXPECT_TRUE(received(CardsPath).empty());
    }
}

TEST_F(PurchaseScenarioTest, ARefusedBmobOrderShowsAndPostsNothing) {
    startServer({"--payments", "bmob,apple"});
    // A payment app, had one opened, would have returned within a second.
    auto result = run("bmob create refuse\n" + formWith4000() +
                      "tap-text 支付\nwait 1.2\nexpect-no-text 支付结果\nwait-replies\nquit\n");
    expectNothingSent();
    // The service was asked for the order, and refused it.
    EXPECT_NE(result.errors.find(BmobRefusalLine), std::string::npos) << result.errors;
}

TEST_F(PurchaseScenarioTest, IpaynowHasTheEscapedPreSignTextSignedAndPaysWithIt) {
    startServer({"--payments", "ipaynow,apple"});
    // The sign request answered, the payment app's second, and what its return led to answered
    // (Ipaynow shows nothing).
    auto result = run(formWith4000() + "tap-text 支付\nwait-replies\nwait 1\nwait-replies\nquit\n");
    auto signs = received("/api/v1/purchase/ipaynow_sign/" + testing::ServerProcess::developmentSettings()["IpaynowAppID"].get<std::string>());
    ASSERT_EQ(signs.size(), 1u) << received().dump();
    auto body = signs[0]["body"].get<std::string>();
    ASSERT_TRUE(body.starts_with("sign_data=")) << body;
    auto escaped = body.substr(10);
    // Only unreserved characters and %XX groups; "=", "&" and "/" and the Chinese name escaped.
    EXPECT_TRUE(std::regex_match(escaped, std::regex("([A-Za-z0-9._~-]|%[0-9A-F]{2})+"))) << escaped;
    EXPECT_NE(escaped.find("consumerId%3D12345%26"), std::string::npos) << escaped;
    EXPECT_NE(escaped.find("consumerName%3DQQ%E8%B4%A6%E5%8F%B7"), std::string::npos) << escaped;
    EXPECT_NE(escaped.find("http%3A%2F%2F127.0.0.1"), std::string::npos) << escaped;
    auto text = signs[0]["sign_text"].get<std::string>();
    EXPECT_EQ(NSURL::percentUnescape(escaped), text);
    EXPECT_NE(text.find("mhtOrderAmt=1200"), std::string::npos) << text;

    // The plug-in pays with the unescaped text and the server's signature.
    std::smatch payData;
    ASSERT_TRUE(std::regex_search(result.errors, payData, std::regex("payData: (.*)&mhtSignature=([0-9a-f]{32})&mhtSignType=MD5")))
        << result.errors;
    EXPECT_EQ(payData[1], text);
    expectNoOrder();
}

TEST_F(PurchaseScenarioTest, AFailedIpaynowSignRequestStartsNoPayment) {
    startServer({"--payments", "ipaynow,apple"});
    // The server breaks once the online parameters have come, before the user pays. A payment
    // app, had one opened, would return within a second of the sign reply.
    auto result = runBreakingTheServerOnceReady(formWith4000(), "html",
                                                "tap-text 支付\nwait-replies\nwait 1.2\nexpect-no-text 支付结果\nquit\n");
    auto requests = received();
    ASSERT_EQ(requests.size(), 2u) << "the online parameters and the failed sign request: " << requests.dump();
    EXPECT_TRUE(requests[1]["path"].get<std::string>().starts_with("/api/v1/purchase/ipaynow_sign/"))
        << requests.dump();
    EXPECT_EQ(requests[1]["fault"], "html") << requests.dump();
    EXPECT_EQ(result.errors.find("payData"), std::string::npos) << "the plug-in was not called";
}

TEST_F(PurchaseScenarioTest, TheFreeOfferPostsOneFreeOrderOpensTheStorePageAndIsGoneAfterwards) {
    startServer({"--status", "1", "--payments", "apple,alipay"});
    auto result = run(R"(wait-text 圈圈赞99+(免费)
tap-text 圈圈赞99+(免费)
wait-text 去好评
expect-text 圈圈赞全部99+ (五星好评领取)
expect-no-text 支付方式
tap-text 请输入帐号
type 12345
tap-text 保存
tap-text 去好评
wait-replies
expect-no-text 正在加载商品信息
tap-text 首页
tap-text 圈圈赞99+(免费)
wait-text 数量
expect-text 圈圈赞99+
expect-text 支付
expect-text 圈圈赞全部99+ (¥6)
expect-text 支付方式
expect-no-text 去好评
quit
)");
    auto orders = received(CardsPath);
    ASSERT_EQ(orders.size(), 1u) << received().dump();
    EXPECT_EQ(orders[0]["record"], order("12345", 200, 6, 0, std::string(DeviceId) + "-rateQuan"));
    auto storePage = testing::ServerProcess::developmentSettings()["StorePageURL"].get<std::string>();
    EXPECT_NE(result.errors.find("the browser opens " + storePage), std::string::npos) << result.errors;
    EXPECT_EQ(JsonFile::load(app->dataFolder() / "defaults" / "suite.zembu.json")["Rated"], true);
}

TEST_F(PurchaseScenarioTest, AShortAccountShowsTheOverlayForASecondThenTheNumberPad) {
    startServer({"--payments", "apple,alipay"});
    run(R"(wait-text QQ业务
tap-text 手机名片赞
wait-text 支付宝
tap-text 请输入帐号
type 1234
tap-text 保存
expect-no-text 保存
tap-text 支付
expect-text 请输入正确的帐号
wait 0.9
expect-text 请输入正确的帐号
wait 0.4
expect-no-text 请输入正确的帐号
expect-text 保存
expect-text 取消
quit
)");
    expectNothingSent();
    EXPECT_FALSE(JsonFile::load(app->dataFolder() / "defaults" / "suite.zembu.json").contains("QQAccount"));
}

} // namespace
} // namespace zembu
