#pragma once

#include "Utils/RKEnv.h"
#include "app/Constants.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/simulator/ScreenInspector.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "support/AppServerFixture.h"
#include "support/ViewFixture.h"

#include <nlohmann/json.hpp>

namespace zembu::testing {

// The second home screen's world: a key window on the 320 x 568 screen, and the app server, the
// avatar service and the store page all on one loopback server (`server`).
class SecondHomeFixture : public AppServerFixture {
protected:
    void SetUp() override {
        AppServerFixture::SetUp();
        auto settings = *Settings::current();
        settings.avatarBaseURL = server.baseURL();
        settings.storePageURL = server.baseURL() + "/store";
        Settings::setCurrent(settings);
        UIScreen::mainScreen().setMode({{320, 568}, 2});
        window = UIWindow::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        RKEnv::sharedInstance()->onlineParams.reset();
        window.reset();
        UIScreen::mainScreen().reset();
        AppServerFixture::TearDown();
    }

    // A reply of the online parameters arrives: kept, then announced.
    static void receiveOnlineParams(const nlohmann::json& params) {
        RKEnv::sharedInstance()->onlineParams = JsonValue(params);
        NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification);
    }

    // A finger on the middle of the part of a row that can be seen.
    void tapRow(UITableView& table, int row, int section = 0) {
        CGRect rect = table.convertRect(table.rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, section)), nullptr);
        rect = rect.intersection(window->bounds());
        ASSERT_FALSE(rect.isEmpty()) << "row " << row << " of section " << section << " is out of view";
        window->tap(rect.center());
    }
    // A finger on the frontmost visible view that shows exactly `text`.
    void tapText(const std::string& text) {
        auto shown = ScreenInspector::frontmostShowing(*window, text);
        ASSERT_TRUE(shown) << "nothing shows " << text;
        window->tap(shown->rect.center());
    }
    bool shows(const std::string& text) { return ScreenInspector::frontmostShowing(*window, text).has_value(); }

    // The requests the server received at `path`, once there are `count` of them.
    std::vector<RecordedRequest> requestsAt(const std::string& path, std::size_t count) {
        auto matching = [&] {
            std::vector<RecordedRequest> found;
            for (auto& request : server.requests())
                if (request.path == path)
                    found.push_back(request);
            return found;
        };
        runUntil([&] { return matching().size() >= count; });
        return matching();
    }
    // Runs until every request under way has reached the server and had its reply heard.
    void settle() const { EXPECT_TRUE(runUntilRepliesHeard()); }

    static nlohmann::json decryptedOrder(const RecordedRequest& request) {
        auto plain = Aes128Cbc::decrypt(Aes128Cbc::Bytes(request.body.begin(), request.body.end()), AESKey(), AESIV());
        return plain ? nlohmann::json::parse(*plain) : nlohmann::json();
    }

    std::shared_ptr<UIWindow> window;
};

} // namespace zembu::testing
