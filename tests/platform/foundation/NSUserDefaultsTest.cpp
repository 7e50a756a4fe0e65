/*
 * Checks NSUserDefaults persistence on top of PlatformFixture. Values go into one file per suite
 * under the data folder. Setting the data directory again stands in for a new process, so reads
 * after reopen must come from disk. The tests cover survival across reopen, suites kept apart from
 * the standard defaults, typed reads of missing or mismatched keys, numbers written straight into
 * the file, refused suite names, and recovery from a file that cannot be parsed.
 */
#include "platform/foundation/NSUserDefaults.h"
#include "support/PlatformFixture.h"

#include <fstream>

namespace zembu {
namespace {

using NSUserDefaultsTest = testing::PlatformFixture;

// Reading the files again as a new process would: a new data-directory generation drops the
// in-memory stores.
void reopen(const std::filesystem::path& folder) {
    DataDirectory::set(folder);
}

// Writes go to both a suite and the standard defaults, and both must read back. The reopened suite
// is a different object, so its values came from the file.
TEST_F(NSUserDefaultsTest, ValuesSurviveANewProcess) {
    auto suite = NSUserDefaults::suiteNamed("zembu");
    suite->setBool(true, "Rated");
    suite->setString("12345", "QQAccount");
    NSUserDefaults::standardUserDefaults()->setInteger(-42, "AccountKey");

    reopen(dataFolder());
    auto reopened = NSUserDefaults::suiteNamed("zembu");
    EXPECT_NE(reopened, suite);
    EXPECT_TRUE(reopened->boolForKey("Rated"));
    EXPECT_EQ(reopened->stringForKey("QQAccount"), "12345");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("AccountKey"), -42);
}

TEST_F(NSUserDefaultsTest, SuitesAreApartFromTheStandardDefaults) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "Rated");
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("Rated"));
    EXPECT_FALSE(NSUserDefaults::suiteNamed("zembu")->boolForKey("Rated"));
}

TEST_F(NSUserDefaultsTest, MissingAndRemovedValuesReadAsDefaults) {
    auto suite = NSUserDefaults::suiteNamed("zembu");
    EXPECT_FALSE(suite->boolForKey("Rated"));
    EXPECT_EQ(suite->stringForKey("QQAccount"), std::nullopt);
    suite->setString("12345", "QQAccount");
    ASSERT_EQ(suite->stringForKey("QQAccount"), "12345");
    suite->removeObjectForKey("QQAccount");
    EXPECT_EQ(suite->stringForKey("QQAccount"), std::nullopt);
    // A bool stored under Name reads as nullopt through stringForKey, so a string read does not
    // convert other kinds.
    suite->setBool(true, "Name");
    ASSERT_TRUE(suite->boolForKey("Name"));
    EXPECT_EQ(suite->stringForKey("Name"), std::nullopt);
}

TEST_F(NSUserDefaultsTest, NumbersInTheFileAreReadAsWholeNumbersWithinRange) {
    auto file = NSUserDefaults::suiteNamed("zembu")->file();
    std::filesystem::create_directories(file.parent_path());
    // file() only names the path; its folder may not exist yet, so it is created before the
    // hand-written contents.
    std::ofstream(file) << R"({"fraction": -2.7, "huge": 1e300, "tiny": -1e300, "flag": true})";

    reopen(dataFolder());
    auto suite = NSUserDefaults::suiteNamed("zembu");
    // Fractions truncate toward zero (-2.7 gives -2), values beyond the integer range read as 0
    // rather than being clamped, and true reads as 1.
    EXPECT_EQ(suite->integerForKey("fraction"), -2);
    EXPECT_EQ(suite->integerForKey("huge"), 0);
    EXPECT_EQ(suite->integerForKey("tiny"), 0);
    EXPECT_EQ(suite->integerForKey("flag"), 1);
}

TEST_F(NSUserDefaultsTest, SuiteNamesThatCouldLeaveTheFolderAreRefused) {
    // Besides empty, "..", and names with a slash, "standard" is also refused as a suite name.
    for (const char* name : {"", "..", "a/b", "../zembu", "standard"})
        EXPECT_EQ(NSUserDefaults::suiteNamed(name), nullptr) << name;
}

TEST_F(NSUserDefaultsTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    auto file = NSUserDefaults::suiteNamed("zembu")->file();
    std::filesystem::create_directories(file.parent_path());
    // The text stops in the middle of a value, so it cannot be parsed.
    std::ofstream(file) << "{\"Rated\": tru";

    reopen(dataFolder());
    auto suite = NSUserDefaults::suiteNamed("zembu");
    EXPECT_FALSE(suite->boolForKey("Rated"));

    // Exactly one file named suite.zembu.json.damaged-… must exist, and it must hold the damaged
    // text unchanged, so the bad data is kept rather than overwritten.
    int setAside = 0;
    for (auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("suite.zembu.json.damaged-")) {
            ++setAside;
            std::ifstream kept(entry.path());
            std::string contents((std::istreambuf_iterator<char>(kept)), {});
            EXPECT_EQ(contents, "{\"Rated\": tru");
        }
    EXPECT_EQ(setAside, 1);

    // After recovery, new writes go to the regular file again and survive another reopen.
    suite->setBool(true, "Rated");
    reopen(dataFolder());
    EXPECT_TRUE(NSUserDefaults::suiteNamed("zembu")->boolForKey("Rated"));
}

} // namespace
} // namespace zembu
