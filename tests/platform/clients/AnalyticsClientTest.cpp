/*
 * Tests that AnalyticsClient::updateOnlineConfig posts OnlineConfigDidFinishedNotification only on
 * a later turn of the fixture's loop, with the online config as object and its params as userInfo.
 * It posts only once the client was started with a non-empty app key. A ConfigListener registered
 * in SetUp records each notification and whether all of them arrived on the thread that built it.
 * TearDown removes it so no later test reaches it.
 */
#include "platform/clients/analytics/AnalyticsClient.h"
#include "platform/clients/Sandbox.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "support/SandboxFixture.h"

#include <gtest/gtest.h>
#include <thread>

namespace zembu {
namespace {

// Observer that routes the "updateOnlineParams:" selector to heard through its own SelectorTable,
// chained to NSObject's.
class ConfigListener : public NSObject {
public:
    const SelectorTable& selectorTable() const override {
        static const SelectorTable table(
            &NSObject::selectorTable(),
            {{"updateOnlineParams:", SelectorTable::method(&ConfigListener::heard)}});
        return table;
    }
    void heard(const std::shared_ptr<NSNotification>& notification) {
        notifications.push_back(notification);
        // Once any notification arrives off the constructing thread this stays false, so a single
        // stray delivery fails the check.
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }

    std::vector<std::shared_ptr<NSNotification>> notifications;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};

class AnalyticsClientTest : public testing::SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        NSNotificationCenter::defaultCenter().addObserver(
            listener, "updateOnlineParams:", OnlineConfigDidFinishedNotification);
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter().removeObserver(listener.get());
        SandboxFixture::TearDown();
    }

    std::shared_ptr<ConfigListener> listener = std::make_shared<ConfigListener>();
};

TEST_F(AnalyticsClientTest, EachCheckEndsOnALaterTurnWithTheHolderAsObject) {
    AnalyticsClient::startWithAppkey("5a191421c9daaaf8971264f4");
    AnalyticsClient::setAppVersion("1.0");
    AnalyticsClient::updateOnlineConfig();
    EXPECT_TRUE(listener->notifications.empty()) << "posted inside updateOnlineConfig";

    // runFor(0) runs only what is already queued, without waiting, which is enough for the
    // deferred post.
    loop().runFor(0);
    ASSERT_EQ(listener->notifications.size(), 1u);
    const auto& notification = *listener->notifications[0];
    EXPECT_EQ(notification.object, AnalyticsClient::onlineConfig());
    EXPECT_EQ(notification.userInfo, AnalyticsClient::onlineConfig()->params());
    EXPECT_TRUE(notification.userInfo.is_object());
    EXPECT_TRUE(listener->onMainThread);

    // The simulator's `analytics-config`: one more check ends, though nothing changed.
    EXPECT_EQ(Sandbox::perform("analytics-config"), std::nullopt);
    loop().runFor(0);
    ASSERT_EQ(listener->notifications.size(), 2u);
    EXPECT_EQ(listener->notifications[1]->object, AnalyticsClient::onlineConfig());
}

TEST_F(AnalyticsClientTest, NoCheckBeforeTheClientIsStarted) {
    AnalyticsClient::updateOnlineConfig();
    // Before any start the simulator action returns a value, whereas after a start the first test
    // sees it return nullopt.
    EXPECT_TRUE(Sandbox::perform("analytics-config"));
    AnalyticsClient::startWithAppkey("");
    AnalyticsClient::updateOnlineConfig();
    // A one-second run gives a check time to end, so an empty list means none was made, not that
    // it had not been posted yet.
    loop().runFor(1);
    EXPECT_TRUE(listener->notifications.empty());

    // Started with a key, the same calls do check: the silence above was the missing start.
    AnalyticsClient::startWithAppkey("5a191421c9daaaf8971264f4");
    AnalyticsClient::updateOnlineConfig();
    loop().runFor(1);
    EXPECT_EQ(listener->notifications.size(), 1u);
}

} // namespace
} // namespace zembu
