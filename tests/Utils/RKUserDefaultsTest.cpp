/*
 * Tests RKUserDefaults, which keeps the rated flag and the QQ account in the "zembu" suite of user
 * defaults. The tests check that a fresh install is unrated with no account and that the suite
 * ignores the same keys in the standard defaults. They check that values survive a reload of the
 * data directory. A suite file that cannot be parsed is moved aside under a "damaged-" name,
 * keeping its bytes, and the app reads defaults again.
 */
#include "Utils/RKUserDefaults.h"
#include "platform/foundation/NSUserDefaults.h"
#include "support/PlatformFixture.h"

#include <fstream>

namespace zembu {
namespace {

using RKUserDefaultsTest = testing::PlatformFixture;

TEST_F(RKUserDefaultsTest, AFreshInstallReadsUnratedAndNoAccount) {
    EXPECT_FALSE(RKUserDefaults::rated());
    EXPECT_EQ(RKUserDefaults::qqAccount(), std::nullopt);
    // Setting nullopt after a value removes the account rather than storing an empty one.
    RKUserDefaults::setQqAccount("12345");
    RKUserDefaults::setQqAccount(std::nullopt);
    EXPECT_EQ(RKUserDefaults::qqAccount(), std::nullopt);
}

TEST_F(RKUserDefaultsTest, LivesInTheZembuSuiteApartFromTheStandardDefaults) {
    // Keys of the same names in the standard defaults must not be read through RKUserDefaults.
    NSUserDefaults::standardUserDefaults()->setBool(true, "Rated");
    NSUserDefaults::standardUserDefaults()->setString("999", "QQAccount");
    EXPECT_FALSE(RKUserDefaults::rated());
    EXPECT_EQ(RKUserDefaults::qqAccount(), std::nullopt);

    RKUserDefaults::setRated(true);
    RKUserDefaults::setQqAccount("12345");
    auto suite = NSUserDefaults::suiteNamed("zembu");
    EXPECT_TRUE(suite->boolForKey("Rated"));
    EXPECT_EQ(suite->stringForKey("QQAccount"), "12345");
}

TEST_F(RKUserDefaultsTest, ValuesSurviveAFreshProcess) {
    RKUserDefaults::setRated(true);
    RKUserDefaults::setQqAccount("12345");
    DataDirectory::set(dataFolder()); // what a new launch on the same data reads
    EXPECT_TRUE(RKUserDefaults::rated());
    EXPECT_EQ(RKUserDefaults::qqAccount(), "12345");
}

TEST_F(RKUserDefaultsTest, ADamagedFileIsKeptAsideAndTheAppStartsUnrated) {
    RKUserDefaults::setRated(true);
    auto file = NSUserDefaults::suiteNamed("zembu")->file();
    // Cuts the file off in the middle of a literal, so it no longer parses.
    std::ofstream(file) << "{\"Rated\": tr";

    DataDirectory::set(dataFolder());
    EXPECT_FALSE(RKUserDefaults::rated());
    // A write follows the failed read; afterwards exactly one aside copy exists, holding the cut
    // text unchanged.
    RKUserDefaults::setQqAccount("12345");

    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("suite.zembu.json.damaged-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside.front());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"Rated\": tr");
}

} // namespace
} // namespace zembu
