#pragma once

#include "Utils/JsonResponse.h"
#include "app/Settings.h"
#include "support/LoopbackHttpServer.h"
#include "support/PlatformFixture.h"

#include <fstream>

namespace zembu::testing {

// A platform fixture whose settings point the app server (ServerBaseURL) at a loopback test
// server; the other settings are the development ones of the source tree.
class AppServerFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        m_previousSettings = Settings::current();
        auto settings = developmentSettings();
        settings.serverBaseURL = server.baseURL();
        Settings::setCurrent(settings);
    }
    void TearDown() override {
        Settings::setCurrent(*m_previousSettings);
        PlatformFixture::TearDown();
    }

    // config/development.json, without the environment's overrides.
    static Settings developmentSettings() {
        std::ifstream file(std::filesystem::path(ZEMBU_SOURCE_DIR) / "config" / "development.json");
        return Settings::fromJson(nlohmann::json::parse(file));
    }

    // Runs the main loop until `done` holds; false after 10 s of real time (a hang, not a wait).
    static bool runUntil(const std::function<bool()>& done) { return loop().runUntil(done, 10.0); }

    // Makes a request through `send` and gives what its completion received, checking that the
    // completion ran exactly once.
    JsonResponse reading(const std::function<void(std::function<void(JsonResponse)>)>& send) {
        std::vector<JsonResponse> received;
        send([&](JsonResponse response) { received.push_back(std::move(response)); });
        EXPECT_TRUE(runUntilRepliesHeard());
        EXPECT_EQ(received.size(), 1u);
        return received.empty() ? JsonResponse{} : received.front();
    }

    LoopbackHttpServer server;

private:
    std::shared_ptr<const Settings> m_previousSettings;
};

} // namespace zembu::testing
