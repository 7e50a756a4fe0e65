#pragma once

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/RunLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace zembu::testing {

// Every test on the platform starts with an empty data directory of its own and a main run loop
// on a virtual clock, with nothing queued.
class PlatformFixture : public ::testing::Test {
protected:
    static constexpr double StartTime = 1451982600.0; // 2016-01-05 08:30:00 UTC

    void SetUp() override {
        DataDirectory::set(m_dataFolder.path());
        loop().reset();
        loop().useVirtualClock(StartTime);
    }
    void TearDown() override {
        loop().reset();
        loop().useRealClock();
    }

    static RunLoop& loop() { return RunLoop::main(); }
    const std::filesystem::path& dataFolder() const { return m_dataFolder.path(); }

private:
    TemporaryFolder m_dataFolder;
};

} // namespace zembu::testing
