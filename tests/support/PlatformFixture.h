#pragma once

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/storekit/SKProductsRequest.h"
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
        m_requestsBefore = requestsOfTheProcess();
    }
    void TearDown() override {
        loop().reset();
        loop().useRealClock();
    }

    static RunLoop& loop() { return RunLoop::main(); }

    // Runs the loop until every request made since the test began, over HTTP or to the store's
    // catalogue, has had its answer handled: the replies under way are heard, and so are those of
    // the requests they led to. What a test checks afterwards about what was sent or paid is then
    // final. False after 10 s of real time (a hang, not a wait).
    bool runUntilRepliesHeard() const {
        return loop().runUntil([this] { return requestsUnderWay() == 0; }, 10.0);
    }
    // How many of those requests are under way.
    std::size_t requestsUnderWay() const {
        auto underWay = requestsOfTheProcess();
        return underWay > m_requestsBefore ? underWay - m_requestsBefore : 0;
    }
    const std::filesystem::path& dataFolder() const { return m_dataFolder.path(); }

private:
    static std::size_t requestsOfTheProcess() {
        return HttpClient::shared().requestsUnderWay() + SKProductsRequest::requestsUnderWay();
    }

    TemporaryFolder m_dataFolder;
    // What an earlier test left under way, when tests share a process.
    std::size_t m_requestsBefore = 0;
};

} // namespace zembu::testing
