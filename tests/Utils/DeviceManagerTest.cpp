/*
 * Checks that DeviceManager does not cache the device id: deviceId equals the current advertising
 * identifier and changes as soon as that identifier is reset.
 */
#include "Utils/DeviceManager.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "support/PlatformFixture.h"

namespace zembu {
namespace {

using DeviceManagerTest = testing::PlatformFixture;

TEST_F(DeviceManagerTest, FollowsTheAdvertisingIdentifierOnEveryCall) {
    auto& device = DeviceManager::sharedManager();
    auto first = device.deviceId();
    EXPECT_EQ(first, ASIdentifierManager::sharedManager().advertisingIdentifier());
    EXPECT_EQ(device.deviceId(), first);
    // A reset gives a new advertising identifier, and the next deviceId call already reflects it.
    ASIdentifierManager::sharedManager().resetAdvertisingIdentifier();
    EXPECT_NE(device.deviceId(), first);
}

} // namespace
} // namespace zembu
