/*
 * Checks that the shared ASIdentifierManager hands out an upper-case version-4 UUID that persists
 * in the data directory. The same value comes back on repeated calls and after DataDirectory::set
 * reloads from the same folder, and another folder gives a different value. A reset value is kept,
 * and a damaged stored file gives a fresh valid value.
 */
#include "platform/adsupport/ASIdentifierManager.h"
#include "support/PlatformFixture.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <regex>

namespace zembu {
namespace {

using ASIdentifierManagerTest = testing::PlatformFixture;

ASIdentifierManager& manager() {
    return ASIdentifierManager::sharedManager();
}

TEST_F(ASIdentifierManagerTest, IsAnUpperCaseUuidKeptAcrossLaunches) {
    auto identifier = manager().advertisingIdentifier();
    EXPECT_TRUE(std::regex_match(
        identifier, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << identifier;
    EXPECT_EQ(manager().advertisingIdentifier(), identifier);

    DataDirectory::set(dataFolder()); // a fresh process on the same data
    EXPECT_EQ(manager().advertisingIdentifier(), identifier);

    testing::TemporaryFolder otherDevice;
    DataDirectory::set(otherDevice.path());
    EXPECT_NE(manager().advertisingIdentifier(), identifier);
}

TEST_F(ASIdentifierManagerTest, AResetIdentifierIsKept) {
    auto before = manager().advertisingIdentifier();
    manager().resetAdvertisingIdentifier();
    auto after = manager().advertisingIdentifier();
    EXPECT_NE(after, before);
    DataDirectory::set(dataFolder());
    EXPECT_EQ(manager().advertisingIdentifier(), after);
}

TEST_F(ASIdentifierManagerTest, ADamagedOrMalformedFileGivesANewIdentifier) {
    // One content parses as JSON but holds no UUID, and the other is not JSON. For each, the
    // second reload must return the same identifier, which shows the new value was written back.
    for (const char* contents : {"{\"advertisingIdentifier\": \"not-a-uuid\"}", "{damaged"}) {
        std::ofstream(dataFolder() / "advertising-identifier.json") << contents;
        DataDirectory::set(dataFolder());
        auto identifier = manager().advertisingIdentifier();
        EXPECT_EQ(identifier.size(), 36u) << contents;
        DataDirectory::set(dataFolder());
        EXPECT_EQ(manager().advertisingIdentifier(), identifier) << contents;
    }
}

} // namespace
} // namespace zembu
