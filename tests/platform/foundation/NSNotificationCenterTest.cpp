/*
 * Tests NSNotificationCenter delivery and NSObject selector dispatch, using a Listener that maps
 * selector names to its own members. Observers register with a selector, a name and an optional
 * sender object. A post calls the matching observers before it returns. Destroying an observer
 * stops its delivery and drops it from the count, and removeObserver takes a raw pointer.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

class Listener : public NSObject {
public:
    std::string className() const override { return "Listener"; }
    const SelectorTable& selectorTable() const override {
        // Built once and chained to NSObject's table as its parent; "heard:" receives the
        // notification while "ping" takes no argument.
        static const SelectorTable table(&NSObject::selectorTable(),
                                         {{"heard:", SelectorTable::method(&Listener::heard)},
                                          {"ping", SelectorTable::method(&Listener::ping)}});
        return table;
    }
    void heard(const std::shared_ptr<NSNotification>& notification) { names.push_back(notification->name); }
    void ping() { ++pings; }

    std::vector<std::string> names;
    int pings = 0;
};

TEST(NSNotificationCenterTest, DeliversByNameSynchronouslyAndFiltersOnTheObjectWhenAsked) {
    NSNotificationCenter center;
    auto anySender = std::make_shared<Listener>();
    auto onlyFromA = std::make_shared<Listener>();
    auto senderA = std::make_shared<NSObject>();
    auto senderB = std::make_shared<NSObject>();
    center.addObserver(anySender, "heard:", "Changed");
    center.addObserver(onlyFromA, "heard:", "Changed", senderA);

    center.post("Changed", senderB);
    center.post("Changed", senderA);
    center.post("Other");

    // anySender hears the posts from senderB and senderA, onlyFromA only the one from senderA, and
    // "Other" matches neither.
    EXPECT_EQ(anySender->names.size(), 2u);
    EXPECT_EQ(onlyFromA->names.size(), 1u);
}

TEST(NSNotificationCenterTest, ADestroyedObserverReceivesNothingAndIsDropped) {
    NSNotificationCenter center;
    auto listener = std::make_shared<Listener>();
    std::weak_ptr<Listener> watch = listener;
    center.addObserver(listener, "ping", "Tick");
    center.post("Tick");
    EXPECT_EQ(listener->pings, 1);

    // Dropping the test's only reference destroys the listener, showing the center kept no owning
    // reference; the next post then leaves no observer for "Tick".
    listener.reset();
    EXPECT_TRUE(watch.expired());
    center.post("Tick");
    EXPECT_EQ(center.observerCount("Tick"), 0u);
}

TEST(NSNotificationCenterTest, RemovedObserverReceivesNothing) {
    NSNotificationCenter center;
    auto listener = std::make_shared<Listener>();
    auto stayed = std::make_shared<Listener>();
    center.addObserver(listener, "ping", "Tick");
    center.addObserver(stayed, "ping", "Tick");
    center.removeObserver(listener.get());
    center.post("Tick");
    EXPECT_EQ(listener->pings, 0);
    EXPECT_EQ(stayed->pings, 1) << "the post went out";
}

TEST(NSObjectTest, PerformSelectorRunsTheMappedMemberAndRefusesUnknownSelectors) {
    auto listener = std::make_shared<Listener>();
    EXPECT_TRUE(listener->respondsToSelector("ping"));
    EXPECT_FALSE(listener->respondsToSelector("pong"));
    EXPECT_TRUE(listener->performSelector("ping"));
    EXPECT_FALSE(listener->performSelector("pong"));
    // Only the "ping" call ran; the refused "pong" did not touch the count.
    EXPECT_EQ(listener->pings, 1);
}

TEST(NSObjectDeathTest, RefusedInitialisersStopWithThePlatformReports) {
    // The expected texts are regular expressions, hence the escaped parentheses; the class is
    // reported qualified as Zembu.ZSwitchCell.
    EXPECT_DEATH(fatalUnimplementedInitializer("ZSwitchCell", "init(frame:)"),
                 "unimplemented initializer 'init\\(frame:\\)' for class 'Zembu.ZSwitchCell'");
    EXPECT_DEATH(fatalInitCoderNotImplemented(), "init\\(coder:\\) has not been implemented");
}

} // namespace
} // namespace zembu
