/*
 * Tests FaceppManager's search, getFace and detect against the loopback server of
 * AppServerFixture. Each test builds a fresh manager pointed at that server, gets the response
 * through the fixture's reading helper and inspects the request the server recorded. Lookups must
 * send their credentials and ids as GET query parameters, detect must send a multipart form, the
 * app server headers must never be attached, and neither key nor secret may reach the log. Replies
 * whose body is no JSON object must end in a failure without json.
 */
#include "Utils/FaceppManager.h"
#include "Utils/Log.h"
#include "support/AppServerFixture.h"

namespace zembu {
namespace {

class FaceppManagerTest : public testing::AppServerFixture {
protected:
    void SetUp() override {
        AppServerFixture::SetUp();
        // Built only after the base SetUp, since a FaceppManager takes its key, secret and domain
        // from the current settings when it is constructed.
        m_manager.emplace();
        // Redirects this manager, and only this one, to the loopback server.
        manager().baseDomain = server.baseURL();
    }

    FaceppManager& manager() { return *m_manager; }

private:
    std::optional<FaceppManager> m_manager;
};

TEST_F(FaceppManagerTest, StartsFromTheSettings) {
    auto settings = Settings::current();
    // A manager of its own, whose base domain was not overwritten, so all three fields still show
    // their settings values.
    FaceppManager fresh;
    EXPECT_EQ(fresh.apiKey, settings->faceppApiKey);
    EXPECT_EQ(fresh.apiSecret, settings->faceppApiSecret);
    EXPECT_EQ(fresh.baseDomain, settings->faceppBaseURL);
}

TEST_F(FaceppManagerTest, LookupsSendTheirQueryWithoutTheAppServerHeaders) {
    struct Case {
        const char* path;
        std::function<void(FaceppManager::Completion)> request;
        std::multimap<std::string, std::string> params;
    };
    // The id holds a blank, '&' and '='; matching the decoded parameters shows they are escaped
    // rather than split into extra parameters.
    const std::string faceId = "face 1&2=3";
    const auto& key = manager().apiKey;
    const auto& secret = manager().apiSecret;
    const Case cases[] = {
        {"/recognition/search",
         [&](auto completion) { manager().search(faceId, completion); },
         {{"api_key", key}, {"api_secret", secret}, {"faceset_name", "baby"}, {"key_face_id", faceId}}},
        {"/info/get_face",
         [&](auto completion) { manager().getFace(faceId, completion); },
         {{"api_key", key}, {"api_secret", secret}, {"face_id", faceId}}},
    };
    for (const auto& c : cases) {
        auto response = reading(c.request);
        EXPECT_TRUE(response.success()) << c.path;
        auto seen = server.lastRequest();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.path, c.path);
        // Compared as a multimap, so parameter order does not matter but a duplicate would; the
        // raw query is printed on failure.
        EXPECT_EQ(seen.params, c.params) << seen.query;
        EXPECT_FALSE(seen.hasHeader("App-ID"));
        EXPECT_FALSE(seen.hasHeader("App-DeviceId"));
    }
}

TEST_F(FaceppManagerTest, DetectUploadsTheFormAndLogsNeitherKeyNorSecret) {
    server.reply("/v2/detection/detect", testing::CannedReply::json(R"({"face":[{"face_id":"f1"}]})"));
    // The length is passed explicitly because the literal holds NUL bytes that would otherwise end
    // the string early; this shows the upload is binary-safe.
    std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    setUpLogger();
    ::testing::internal::CaptureStderr();
    auto response = reading([&](auto completion) { manager().detect(picture, completion); });
    auto logged = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(response.success());
    EXPECT_EQ((*response.success()->json)["face"][0]["face_id"].stringValue(), "f1");
    auto seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/v2/detection/detect");
    // No query at all: key and secret travel only in the form parts.
    EXPECT_EQ(seen.query, "");
    EXPECT_FALSE(seen.hasHeader("App-ID"));
    // The exact part count and order are required: key, secret, then the image.
    ASSERT_EQ(seen.parts.size(), 3u);
    EXPECT_EQ(seen.parts[0].name, "api_key");
    EXPECT_EQ(seen.parts[0].data, manager().apiKey);
    EXPECT_EQ(seen.parts[1].name, "api_secret");
    EXPECT_EQ(seen.parts[1].data, manager().apiSecret);
    EXPECT_EQ(seen.parts[2].name, "img");
    EXPECT_EQ(seen.parts[2].fileName, "file.png");
    EXPECT_EQ(seen.parts[2].contentType, "image/png");
    EXPECT_EQ(seen.parts[2].data, picture);

    EXPECT_NE(logged.find("detect"), std::string::npos) << logged;
    EXPECT_NE(logged.find("/v2/detection/detect"), std::string::npos) << logged;
    // The endpoint name and path are logged, but neither the key nor the secret.
    EXPECT_EQ(logged.find(manager().apiKey), std::string::npos) << logged;
    EXPECT_EQ(logged.find(manager().apiSecret), std::string::npos) << logged;
}

TEST_F(FaceppManagerTest, RepliesThatAreNoJsonObjectFail) {
    struct Case {
        const char* name;
        const char* path;
        testing::CannedReply reply;
        std::function<void(FaceppManager::Completion)> request;
    };
    const Case cases[] = {
        {"search with HTML", "/recognition/search", testing::CannedReply::html("<html/>"),
         [&](auto completion) { manager().search("f1", completion); }},
        {"detect with an array", "/v2/detection/detect", testing::CannedReply::json("[1]"),
         [&](auto completion) { manager().detect("png", completion); }},
        {"detect with an empty body", "/v2/detection/detect", testing::CannedReply::json(""),
         [&](auto completion) { manager().detect("png", completion); }},
        {"detect with a dropped connection", "/v2/detection/detect", testing::CannedReply::dropConnection(),
         [&](auto completion) { manager().detect("png", completion); }},
    };
    for (const auto& c : cases) {
        server.reply(c.path, c.reply);
        auto response = reading(c.request);
        ASSERT_TRUE(response.failure()) << c.name;
        // A failure carries no parsed json, even for "[1]", which is valid JSON but not an object.
        EXPECT_FALSE(response.failure()->json) << c.name;
    }
}

// baseDomain is read on each request, not kept from construction: the new domain receives the
// request and the fixture's server none.
TEST_F(FaceppManagerTest, AChangedBaseDomainTakesTheNextRequest) {
    testing::LoopbackHttpServer other;
    manager().baseDomain = other.baseURL();
    reading([&](auto completion) { manager().getFace("f1", completion); });
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(other.requestCount(), 1u);
}

} // namespace
} // namespace zembu
