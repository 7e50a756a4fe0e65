#include "platform/foundation/DataDirectory.h"
#include "support/ReadOnlyFolder.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// The claim makes no file: a folder where nothing can be created can still be owned.
TEST(DataDirectoryTest, AReadOnlyFolderCanBeClaimed) {
    testing::TemporaryFolder folder;
    DataDirectory::set(folder.path());
    testing::ReadOnlyFolder readOnly(folder.path());
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";

    auto error = DataDirectory::claim();
    EXPECT_FALSE(error) << error.message();
}

} // namespace
} // namespace zembu
