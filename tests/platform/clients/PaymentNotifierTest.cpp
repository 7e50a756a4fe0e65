#include "platform/clients/PaymentNotifier.h"
#include "support/LoopbackHttpServer.h"
#include "support/SandboxFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using testing::CannedReply;

class PaymentNotifierTest : public testing::SandboxFixture {
protected:
    void notify(const std::string& path = "/notify") {
        PaymentNotifier::send({.method = "POST", .url = merchant.baseURL() + path, .body = "transStatus=A001"},
                              "test notification");
    }

    // Lets the tries under way have their replies; the count of requests the merchant has had.
    std::size_t afterReplies() {
        EXPECT_TRUE(loop().runUntil([] { return PaymentNotifier::awaitingReply() == 0; }));
        return merchant.requestCount();
    }

    testing::LoopbackHttpServer merchant;
};

TEST_F(PaymentNotifierTest, OnlyA2xxReplyWithAJsonObjectCountsAsDelivered) {
    const std::pair<CannedReply, bool> cases[] = {
        {CannedReply::json(R"({"result":"ok"})"), true},
        {CannedReply::json("{}", 201), true},
        {CannedReply::json(R"(["ok"])"), false},
        {CannedReply::json(R"({"error":"bad signature"})", 401), false},
        {CannedReply::json(R"({"result":"ok"})", 500), false},
        {CannedReply::html("<html>ok</html>"), false},
        {CannedReply::json(""), false},
        {CannedReply::dropConnection(), false},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        merchant.reply("/" + std::to_string(index), cases[index].first);
        notify("/" + std::to_string(index));
    }
    afterReplies();
    loop().advance(PaymentNotifier::RetryDelays[0]);
    afterReplies();
    std::map<std::string, int> tries;
    for (const auto& request : merchant.requests())
        ++tries[request.path];
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& [reply, delivered] = cases[index];
        EXPECT_EQ(tries["/" + std::to_string(index)], delivered ? 1 : 2) << reply.status << " " << reply.body;
    }
}

TEST_F(PaymentNotifierTest, AnUndeliveredNotificationIsSentAgainAfter5_30And120SecondsThenGivenUp) {
    merchant.setDefaultReply(CannedReply::json(R"({"error":"down"})", 503));
    ::testing::internal::CaptureStderr();
    notify();
    std::size_t sent = 1;
    EXPECT_EQ(afterReplies(), sent);
    for (double delay : PaymentNotifier::RetryDelays) {
        SCOPED_TRACE(delay);
        loop().advance(delay - 0.1);
        EXPECT_EQ(PaymentNotifier::awaitingReply(), 0u) << "too early";
        loop().advance(0.1);
        EXPECT_EQ(afterReplies(), ++sent);
    }
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), sent);
    auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("test notification to " + merchant.baseURL() + "/notify not delivered (status 503); given up"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("A001"), std::string::npos) << "the body is not logged: " << logged;
    for (const auto& request : merchant.requests())
        EXPECT_EQ(request.body, "transStatus=A001");
}

TEST_F(PaymentNotifierTest, ANotificationDeliveredOnARetryIsNotSentAgain) {
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify();
    afterReplies();
    merchant.setDefaultReply(CannedReply::json(R"({"result":"ok"})"));
    loop().advance(PaymentNotifier::RetryDelays[0]);
    EXPECT_EQ(afterReplies(), 2u);
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), 2u);
}

TEST_F(PaymentNotifierTest, ANotificationOfAnEarlierRunIsDropped) {
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify();
    afterReplies();
    Sandbox::reset();
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), 1u);
}

} // namespace
} // namespace zembu
