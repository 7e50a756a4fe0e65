/*
 * Tests the payment notifier, which first writes each service's notification to that service's
 * kept file and then posts it. The merchant's reply decides what happens next: the entry is
 * removed, it stays for another try, or it moves to the refused file. A loopback server plays the
 * merchant with canned replies, and advancing the fixture's loop drives the retry schedule. The
 * application's launch and foreground events make the notifier post kept entries again. The tests
 * read the kept and refused files directly as JSON, and use startNewProcess to show a relaunch
 * reading what the run before left. Captured stderr is checked to name the request but never its
 * body or signature.
 */
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/SandboxSettings.h"
#include "platform/foundation/JsonFile.h"
#include "platform/uikit/UIApplication.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReadOnlyFolder.h"
#include "support/SandboxFixture.h"
#include "support/SetAsideCopies.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zembu {
namespace {

using testing::CannedReply;

// Fixed so the log can be searched for them and shown to lack them, and so requests posted after a
// relaunch can be matched against the first ones.
constexpr const char* Signature = "5d41402abc4b2a76b9719d911017c592";
constexpr const char* Body = "transStatus=A001";

class PaymentNotifierTest : public testing::SandboxFixture {
protected:
    // The sandbox as the app's start-up leaves it: the services follow the application's lifecycle.
    void SetUp() override {
        SandboxFixture::SetUp();
        Sandbox::configure(SandboxSettings{});
    }

    // Every notification carries the same header and body, so tests tell them apart only by path.
    HttpRequest notification(const std::string& path) const {
        return {.method = "POST",
                .url = merchant.baseURL() + path,
                .headers = {{"X-Signature", Signature}},
                .body = Body,
                .contentType = "application/x-www-form-urlencoded"};
    }

    // send returns false when the notification could not be written to the kept file, as the
    // read-only folder test shows; every caller here expects it to be kept.
    void notify(const std::string& path = "/notify", PaymentService service = PaymentService::Ipaynow) {
        EXPECT_TRUE(PaymentNotifier::of(service)->send(notification(path), "test notification"));
    }

    // Lets the notifications under way try on their schedule to its end.
    void runOutTheSchedule() {
        // Waiting for replies before each advance means each delay starts from a settled state;
        // the last afterReplies collects the reply to the final scheduled try.
        for (double delay : PaymentNotifier::RetryDelays) {
            afterReplies();
            loop().advance(delay);
        }
        afterReplies();
    }

    // Lets the tries under way have their replies; the count of requests the merchant has had.
    std::size_t afterReplies() {
        // A post still awaiting its reply when runUntil gives up fails the test here rather than
        // leaving the returned count short.
        EXPECT_TRUE(loop().runUntil([] { return PaymentNotifier::awaitingReply() == 0; }));
        return merchant.requestCount();
    }

    // The notifications a file of the service holds; empty when there is no such file.
    static nlohmann::json notificationsIn(const std::filesystem::path& file) {
        auto document = JsonFile::load(file);
        // Anything that does not load as an object is treated as holding no notifications, so a
        // missing file compares equal to an empty array.
        return document.is_object() ? document["notifications"] : nlohmann::json::array();
    }
    static nlohmann::json kept(PaymentService service = PaymentService::Ipaynow) {
        return notificationsIn(PaymentNotifier::keptFile(service));
    }
    static nlohmann::json refused(PaymentService service = PaymentService::Ipaynow) {
        return notificationsIn(PaymentNotifier::refusedFile(service));
    }
    // The addresses the notifications of a file go to, sorted.
    static std::vector<std::string> urlsOf(const nlohmann::json& notifications) {
        std::vector<std::string> urls;
        for (const auto& entry : notifications)
            urls.push_back(entry["request"]["url"]);
        // Sorting drops any reliance on file order. In the reply test the expected lists already
        // come out sorted: the kept cases use the one-digit paths /2 to /9 and the refused ones
        // /10 to /12.
        std::sort(urls.begin(), urls.end());
        return urls;
    }

    // Records every request and answers with a per-path reply if one is set, otherwise the default
    // reply.
    testing::LoopbackHttpServer merchant;
};

TEST_F(PaymentNotifierTest, ANotificationIsKeptExactlyAsSignedBeforeItGoesOut) {
    auto request = notification("/notify");
    request.query = {{"attempt", "1"}};
    EXPECT_TRUE(PaymentNotifier::of(PaymentService::BeeCloud)->send(request, "test notification"));
    // Checked before any reply is handled, so this is the entry as written ahead of posting, with
    // the query string folded into the URL.
    EXPECT_EQ(kept(PaymentService::BeeCloud),
              nlohmann::json::parse(R"([{"description": "test notification", "request": {
                  "method": "POST", "url": ")" +
                                    merchant.baseURL() + R"(/notify?attempt=1",
                  "headers": [["X-Signature", ")" +
                                    Signature + R"("]],
                  "contentType": "application/x-www-form-urlencoded", "body": "transStatus=A001"}}])"));
    EXPECT_EQ(kept(PaymentService::Ipaynow), nlohmann::json::array()) << "each service has a file of its own";
    // Once the single post has been answered, the BeeCloud entry is gone.
    EXPECT_EQ(afterReplies(), 1u);
    EXPECT_EQ(kept(PaymentService::BeeCloud), nlohmann::json::array()) << "taken";
}

// The service must not report a payment paid that it has no record of.
TEST_F(PaymentNotifierTest, ANotificationThatCannotBeKeptIsNeverPosted) {
    // The folder must exist before it can be made read-only; the kept file lives in it.
    auto folder = PaymentNotifier::keptFile(PaymentService::Ipaynow).parent_path();
    std::filesystem::create_directories(folder);
    auto notifier = PaymentNotifier::of(PaymentService::Ipaynow);
    std::string logged;
    {
        testing::ReadOnlyFolder readOnly(folder);
        // If the folder still accepts writes, the refusal cannot be shown.
        if (!readOnly.holds())
            GTEST_SKIP() << "this machine cannot make a folder read-only";
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(notifier->canKeepNotifications());
        EXPECT_FALSE(notifier->send(notification("/notify"), "test notification"));
        logged = ::testing::internal::GetCapturedStderr();
    }
    // Once the scope ends the folder is writable, so the checks that follow show the refused
    // notification was not stored anywhere for later: neither the schedule nor a launch or
    // foreground return posts it.
    EXPECT_TRUE(notifier->canKeepNotifications()) << "the folder can be written again";
    runOutTheSchedule();
    UIApplication::sharedApplication()->enterBackground();
    UIApplication::sharedApplication()->enterForeground();
    EXPECT_EQ(afterReplies(), 0u) << "neither now nor later";
    EXPECT_EQ(kept(), nlohmann::json::array());
    EXPECT_NE(logged.find("test notification to " + merchant.baseURL() + "/notify could not be kept in " +
                          PaymentNotifier::keptFile(PaymentService::Ipaynow).string() + "; not posted"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find(Body), std::string::npos) << "the body is not logged: " << logged;
    EXPECT_EQ(logged.find(Signature), std::string::npos) << "the signature is not logged: " << logged;
}

// Each case gets the path /index, so the per-path reply and the per-path count of tries identify
// it. Taken means a 2xx reply with a JSON object. Kept means a non-object body, 5xx, 408, 429,
// HTML, an empty body or a dropped connection. Set aside means the other 4xx replies.
TEST_F(PaymentNotifierTest, EachReplyTakesKeepsOrSetsAsideTheNotification) {
    enum Fate { Taken, Kept, SetAside };
    const std::pair<CannedReply, Fate> cases[] = {
        {CannedReply::json(R"({"result":"ok"})"), Taken},
        {CannedReply::json("{}", 201), Taken},
        {CannedReply::json(R"(["ok"])"), Kept},
        {CannedReply::json(R"({"result":"ok"})", 500), Kept},
        {CannedReply::json(R"({"error":"down"})", 503), Kept},
        {CannedReply::json(R"({"error":"time-out"})", 408), Kept},
        {CannedReply::json(R"({"error":"slow down"})", 429), Kept},
        {CannedReply::html("<html>ok</html>"), Kept},
        {CannedReply::json(""), Kept},
        {CannedReply::dropConnection(), Kept},
        {CannedReply::json(R"({"error":"bad signature"})", 401), SetAside},
        {CannedReply::json(R"({"error":"amount does not match"})", 400), SetAside},
        {CannedReply::json(R"({"error":"no such route"})", 404), SetAside},
    };
    std::vector<std::string> keptURLs, refusedURLs;
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        auto path = "/" + std::to_string(index);
        merchant.reply(path, cases[index].first);
        notify(path);
        if (cases[index].second == Kept)
            keptURLs.push_back(merchant.baseURL() + path);
        if (cases[index].second == SetAside)
            refusedURLs.push_back(merchant.baseURL() + path);
    }
    ::testing::internal::CaptureStderr();
    // One round of replies, then one retry delay: kept cases are posted a second time and the rest
    // are not.
    afterReplies();
    loop().advance(PaymentNotifier::RetryDelays[0]);
    afterReplies();
    auto logged = ::testing::internal::GetCapturedStderr();

    std::map<std::string, int> tries;
    for (const auto& request : merchant.requests())
        ++tries[request.path];
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& [reply, fate] = cases[index];
        EXPECT_EQ(tries["/" + std::to_string(index)], fate == Kept ? 2 : 1)
            << reply.status << " " << reply.body;
    }
    EXPECT_EQ(urlsOf(kept()), keptURLs);
    EXPECT_EQ(urlsOf(refused()), refusedURLs);
    for (const auto& entry : refused()) {
        // Recovers the case index from the path, for example baseURL + "/11" gives 11.
        auto index =
            std::stoul(entry["request"]["url"].get<std::string>().substr(merchant.baseURL().size() + 1));
        EXPECT_EQ(entry["status"], cases[index].first.status) << "the status it was refused with";
        EXPECT_EQ(entry["request"]["body"], Body) << "set aside whole";
    }
    // refusedURLs[0] is /10, the 401 case.
    EXPECT_NE(
        logged.find("test notification to " + refusedURLs[0] + " refused for good (status 401); set aside"),
        std::string::npos)
        << logged;
    EXPECT_EQ(logged.find(Body), std::string::npos) << "the body is not logged: " << logged;
    EXPECT_EQ(logged.find(Signature), std::string::npos) << "the signature is not logged: " << logged;
}

// The process ended after the refused notification was set aside, before it left the kept file.
TEST_F(PaymentNotifierTest, ANotificationRefusedAgainIsSetAsideOnce) {
    // Every post is refused with 401, which moves the notification to the refused file.
    merchant.setDefaultReply(CannedReply::json(R"({"error":"bad signature"})", 401));
    notify();
    afterReplies();
    ASSERT_EQ(refused().size(), 1u);
    // Puts the same request back in the kept file, as if the process had stopped between setting
    // it aside and removing it.
    JsonFile::save(
        PaymentNotifier::keptFile(PaymentService::Ipaynow),
        {{"notifications", {{{"description", "test notification"}, {"request", refused()[0]["request"]}}}}});
    startNewProcess();
    UIApplication::sharedApplication()->finishLaunching();
    // The relaunch posts it a second time, and it is refused again. The refused file still holds
    // one entry, and the kept file is emptied.
    EXPECT_EQ(afterReplies(), 2u);
    EXPECT_EQ(refused().size(), 1u);
    EXPECT_EQ(kept(), nlohmann::json::array());
}

TEST_F(PaymentNotifierTest, AnUndeliveredNotificationIsSentAgainAfter5_30And120SecondsThenKept) {
    merchant.setDefaultReply(CannedReply::json(R"({"error":"down"})", 503));
    ::testing::internal::CaptureStderr();
    notify();
    // Counts the first post, made before any delay.
    std::size_t sent = 1;
    EXPECT_EQ(afterReplies(), sent);
    for (double delay : PaymentNotifier::RetryDelays) {
        SCOPED_TRACE(delay);
        // With 0.1 s of the delay left no post is in flight; the remaining 0.1 s starts it.
        loop().advance(delay - 0.1);
        EXPECT_EQ(PaymentNotifier::awaitingReply(), 0u) << "too early";
        loop().advance(0.1);
        EXPECT_EQ(afterReplies(), ++sent);
    }
    // An hour later nothing more is sent: the schedule has ended and the entry stays kept.
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), sent);
    auto logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("test notification to " + merchant.baseURL() +
                          "/notify not delivered (status 503) after 4 tries; kept"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find(Body), std::string::npos) << "the body is not logged: " << logged;
    EXPECT_EQ(logged.find(Signature), std::string::npos) << "the signature is not logged: " << logged;
    // Every try carries the original body and signature unchanged.
    for (const auto& request : merchant.requests()) {
        EXPECT_EQ(request.body, Body);
        EXPECT_EQ(request.header("X-Signature"), Signature);
    }
    EXPECT_EQ(kept().size(), 1u);
}

TEST_F(PaymentNotifierTest, ANotificationDeliveredOnARetryIsNotSentAgain) {
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify();
    afterReplies();
    merchant.setDefaultReply(CannedReply::json(R"({"result":"ok"})"));
    // The first retry succeeds, after which no further try is made and the kept entry is removed.
    loop().advance(PaymentNotifier::RetryDelays[0]);
    EXPECT_EQ(afterReplies(), 2u);
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), 2u);
    EXPECT_EQ(kept(), nlohmann::json::array());
}

TEST_F(PaymentNotifierTest, KeptNotificationsArePostedAgainAtLaunchAndAtEveryReturnToTheForeground) {
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify();
    runOutTheSchedule();
    // After the schedule runs out, the only posts come from lifecycle events.
    std::size_t sent = afterReplies();
    ASSERT_EQ(sent, 1 + PaymentNotifier::RetryDelays.size()) << "the schedule has run out";

    auto application = UIApplication::sharedApplication();
    application->finishLaunching();
    EXPECT_EQ(afterReplies(), ++sent) << "at launch";
    application->enterBackground();
    EXPECT_EQ(afterReplies(), sent) << "not on leaving";
    application->enterForeground();
    EXPECT_EQ(afterReplies(), ++sent) << "on coming back";
    // A foreground return also restarts the retry schedule, so the first delay brings another
    // post.
    loop().advance(PaymentNotifier::RetryDelays[0]);
    EXPECT_EQ(afterReplies(), ++sent) << "on the schedule again";

    // A post waiting for its reply is not doubled.
    merchant.setDefaultReply({.status = 500, .delaySeconds = 0.5});
    // With 0.5 s reply delays, the post started by the first foreground return is still awaiting
    // its reply at the second one, so only one post results.
    application->enterBackground();
    application->enterForeground();
    application->enterBackground();
    application->enterForeground();
    EXPECT_EQ(afterReplies(), ++sent);

    merchant.setDefaultReply(CannedReply::json(R"({"result":"ok"})"));
    application->enterBackground();
    application->enterForeground();
    EXPECT_EQ(afterReplies(), ++sent);
    EXPECT_EQ(kept(), nlohmann::json::array()) << "taken";
    // Once taken, later returns and an hour of waiting post nothing.
    application->enterBackground();
    application->enterForeground();
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), sent);
}

TEST_F(PaymentNotifierTest, ARelaunchPostsWhatTheRunBeforeKeptAsItWasSigned) {
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify("/beecloud", PaymentService::BeeCloud);
    notify("/ipaynow", PaymentService::Ipaynow);
    // Both posts fail with 500, so each service keeps its notification.
    ASSERT_EQ(afterReplies(), 2u);
    auto first = merchant.requests();

    merchant.setDefaultReply(CannedReply::json(R"({"result":"ok"})"));
    startNewProcess();
    UIApplication::sharedApplication()->finishLaunching();
    ASSERT_EQ(afterReplies(), 4u);
    auto again = merchant.requests();
    for (std::size_t index = 0; index < 2; ++index) {
        auto sameRequest = [&](const testing::RecordedRequest& request) {
            return request.path == first[index].path && request.body == first[index].body &&
                   request.header("X-Signature") == Signature &&
                   request.header("Content-Type") == first[index].header("Content-Type");
        };
        // The two relaunch posts, requests 2 and 3, must match the first two by path, body,
        // signature and content type, in either order.
        EXPECT_TRUE(sameRequest(again[2]) || sameRequest(again[3])) << first[index].path;
    }
    EXPECT_EQ(kept(PaymentService::BeeCloud), nlohmann::json::array());
    EXPECT_EQ(kept(PaymentService::Ipaynow), nlohmann::json::array());
    // Retry timers from before startNewProcess do not fire.
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), 4u) << "the run before retries nothing";
}

TEST_F(PaymentNotifierTest, ADamagedFileOrNotificationIsSetAsideAndTheRestIsPosted) {
    auto file = PaymentNotifier::keptFile(PaymentService::Ipaynow);
    // Lists the copies of the kept file that were set aside beside it.
    auto setAsideFiles = [&] { return testing::setAsideCopies(file); };
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify("/first");
    notify("/second");
    afterReplies();

    // The file is damaged: the generation before it, which holds the first, is read.
    std::ofstream(file) << R"({"notifications": [)";
    merchant.setDefaultReply(CannedReply::json(R"({"result":"ok"})"));
    startNewProcess();
    UIApplication::sharedApplication()->finishLaunching();
    // Three requests: the two first posts plus /first read from the earlier generation. /second,
    // only in the damaged file, is not posted.
    EXPECT_EQ(afterReplies(), 3u);
    EXPECT_EQ(merchant.lastRequest().path, "/first");
    EXPECT_EQ(setAsideFiles().size(), 1u) << "the damaged file is kept";

    // Notifications that cannot be read, one malformed and one nested 100,000 deep, are set aside
    // with the file as it was; the good one is posted once.
    auto malformed = nlohmann::json{{"description", "no request"}};
    auto good = nlohmann::json{{"description", "good"},
                               {"request",
                                {{"method", "POST"},
                                 {"url", merchant.baseURL() + "/good"},
                                 {"headers", nlohmann::json::array()},
                                 {"contentType", ""},
                                 {"body", Body}}}};
    // 100,000 levels of nesting placed between the malformed entry and the good one, so only a
    // reader that skips bad entries and keeps going posts /good.
    auto deep = std::string(100000, '[') + std::string(100000, ']');
    auto text = R"({"notifications": [)" + malformed.dump() + "," + deep + "," + good.dump() + "]}";
    std::ofstream(file) << text;
    startNewProcess();
    UIApplication::sharedApplication()->finishLaunching();
    // Four requests: the three before plus /good, posted once.
    EXPECT_EQ(afterReplies(), 4u);
    EXPECT_EQ(merchant.lastRequest().path, "/good");
    auto aside = setAsideFiles();
    // Two copies: the damaged file from before and this text, which must appear verbatim.
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(std::count(aside.begin(), aside.end(), text), 1) << "set aside as it was";
    EXPECT_EQ(kept(), nlohmann::json::array());
}

TEST_F(PaymentNotifierTest, AResetStopsTheRetriesUnderWayButKeepsTheNotification) {
    merchant.setDefaultReply(CannedReply::json("{}", 500));
    notify();
    afterReplies();
    // The reset cancels the scheduled retry, yet an hour later the entry is still in the kept
    // file.
    Sandbox::reset();
    loop().advance(3600);
    EXPECT_EQ(afterReplies(), 1u);
    EXPECT_EQ(kept().size(), 1u);
}

} // namespace
} // namespace zembu
