/*
 * Checks the sandbox command line that steers the store, payment app and Bmob clients.
 * Sandbox::handles says whether a line is a sandbox command at all. Sandbox::perform runs it and
 * returns an error text only when it refuses. Sandbox::check returns that same error without
 * running the command. Each accepted command is confirmed through the client's own getter, and
 * each refused one through its usage text.
 */
#include "platform/clients/Sandbox.h"
#include "platform/clients/PaymentApp.h"
#include "platform/clients/bmob/Bmob.h"
#include "platform/storekit/SandboxStore.h"
#include "support/SandboxFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// Adds nothing to the shared fixture; it only gives these tests their suite name.
class SandboxTest : public testing::SandboxFixture {};

TEST_F(SandboxTest, EachCommandSteersItsStandIn) {
    // The cases run in order and their effects build up, so "store can-pay on" and "bmob create
    // ok" near the end put those clients back to where they started. The padded Bmob line shows
    // that leading, trailing and repeated spaces are accepted.
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"store can-pay off", [] { return SandboxStore::payments() == StorePayments::Refused; }},
        {"store products none", [] { return SandboxStore::products() == StoreProducts::None; }},
        {"store outcome cancelled", [] { return SandboxStore::outcome() == StoreOutcome::Cancelled; }},
        {"store outcome deferred", [] { return SandboxStore::outcome() == StoreOutcome::Deferred; }},
        {"payapp outcome network", [] { return PaymentApp::outcome() == PaymentAppOutcome::Network; }},
        {"payapp outcome cancelled", [] { return PaymentApp::outcome() == PaymentAppOutcome::Cancelled; }},
        {"  bmob   create refuse ", [] { return Bmob::orderCreation() == BmobOrderCreation::Refused; }},
        {"store can-pay on", [] { return SandboxStore::payments() == StorePayments::Allowed; }},
        {"bmob create ok", [] { return Bmob::orderCreation() == BmobOrderCreation::Created; }},
    };
    for (const auto& [line, holds] : cases) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(Sandbox::handles(line));
        // An empty result means the command was accepted; holds() then reads the state that
        // perform left behind.
        EXPECT_EQ(Sandbox::perform(line), std::nullopt);
        EXPECT_TRUE(holds());
    }
}

TEST_F(SandboxTest, AMalformedCommandIsRefusedWithItsUsageAndChangesNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"store can-pay maybe", "usage: store can-pay on|off"},
        {"store outcome", "usage: store outcome purchased|failed|cancelled|deferred"},
        {"payapp outcome paid now", "usage: payapp outcome paid|cancelled|failed|network|processing"},
        {"bmob delete", "unknown sandbox command"},
        {"analytics-config now", "unknown sandbox command"},
        {"analytics-config", "the analytics client has not been started"},
    };
    for (const auto& [line, error] : cases) {
        SCOPED_TRACE(line);
        auto refused = Sandbox::perform(line);
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find(error), std::string::npos) << *refused;
        // Only the analytics client's state, not the line, stops "analytics-config".
        EXPECT_EQ(Sandbox::check(line).has_value(), std::string_view(line) != "analytics-config");
    }
    EXPECT_EQ(SandboxStore::payments(), StorePayments::Allowed);
    EXPECT_EQ(PaymentApp::outcome(), PaymentAppOutcome::Paid);
    EXPECT_FALSE(Sandbox::handles("tap 10 20"));
    EXPECT_FALSE(Sandbox::handles(""));
}

} // namespace
} // namespace zembu
