#pragma once

#include "platform/foundation/JsonFile.h"
#include "support/AppProcess.h"
#include "support/Eventually.h"
#include "support/ServerProcess.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zembu::testing {

// A whole-app scenario: the built app, installed afresh with a known device id, run headless over
// scripts (one launch each) against the local app server on loopback.
class AppScenarioFixture : public ::testing::Test {
protected:
    explicit AppScenarioFixture(std::string deviceId) : deviceId(std::move(deviceId)) {}

    void SetUp() override { freshInstall(); }

    // The app as first installed, with the fixture's device id.
    void freshInstall() {
        app = std::make_unique<AppProcess>();
        JsonFile::save(app->dataFolder() / "advertising-identifier.json",
                       {{"advertisingIdentifier", deviceId}});
        if (server)
            pointAppAtServer();
    }

    void startServer(const std::vector<std::string>& flags = {}) {
        server = std::make_unique<ServerProcess>(flags);
        pointAppAtServer();
    }

    // Runs the script; a run that does not finish well fails the test with the app's log.
    AppRun run(const std::string& script, const std::vector<std::string>& flags = {}) {
        auto result = app->run(script, flags);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        return result;
    }

    // Runs `before` with the server well, then, once the launch's online parameters have come,
    // `after` with the server answering with `fault`. The run must end well.
    AppRun runBreakingTheServerOnceReady(const std::string& before, const std::string& fault,
                                         const std::string& after,
                                         const std::vector<std::string>& flags = {}) {
        return runBreakingTheServerAfter("/api/v1/online_params", before, fault, after, flags);
    }
    // The same, the server breaking once it has had a request whose path starts with `lastGood`.
    AppRun runBreakingTheServerAfter(const std::string& lastGood, const std::string& before,
                                     const std::string& fault, const std::string& after,
                                     const std::vector<std::string>& flags = {}) {
        auto asked = [&] {
            for (const auto& request : server->receivedRequests())
                if (request["path"].get<std::string>().starts_with(lastGood))
                    return true;
            return false;
        };
        auto breakServer = [&] {
            EXPECT_TRUE(eventually(asked)) << "nothing was asked at " << lastGood;
            server->setFault(fault);
        };
        auto result = app->runInTwoParts(before, breakServer, after, flags);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        return result;
    }

    // What the server received, oldest first: at `path` only when given.
    nlohmann::json received(const std::string& path = {}) const {
        auto matching = nlohmann::json::array();
        for (const auto& request : server->receivedRequests())
            if (path.empty() || request["path"] == path)
                matching.push_back(request);
        return matching;
    }

    // The store's file of unfinished transactions, and the identifier it gave last.
    nlohmann::json storeFile() const {
        return JsonFile::load(app->dataFolder() / "storekit" / "transactions.json");
    }
    std::string lastTransactionIdentifier() const {
        return std::to_string(FirstTransactionIdentifier +
                              storeFile()["nextTransactionNumber"].get<std::uint64_t>() - 1);
    }

    // An order record as the server decrypts it, from this device.
    nlohmann::json order(const std::string& account, int cardType, int balance, int count,
                         const std::string& transactionId) const {
        return {{"device_id", deviceId}, {"card_type", cardType}, {"account", account},
                {"n_balance", balance},  {"n_count", count},      {"transaction_id", transactionId}};
    }

    // The form of the 手机名片赞 tile of a fresh install once the online parameters have come
    // (`ready` shows then), with 12345 saved as the account and the 4000 option picked.
    static std::string formWith4000(const std::string& ready = "支付宝") {
        return "wait-text QQ业务\ntap-text 手机名片赞\nwait-text " + ready +
               "\ntap-text 请输入帐号\nclear\ntype 12345\ntap-text 保存\ntap-text 4000名片赞 (¥12)\n";
    }

    const std::string deviceId;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<AppProcess> app;

private:
    // The sandbox store numbers its transactions from here.
    static constexpr std::uint64_t FirstTransactionIdentifier = 1000000000000000;

    void pointAppAtServer() {
        app->environment = {{"ZEMBU_ServerBaseURL", server->baseUrl()},
                            {"ZEMBU_AvatarBaseURL", server->baseUrl()}};
    }
};

} // namespace zembu::testing
