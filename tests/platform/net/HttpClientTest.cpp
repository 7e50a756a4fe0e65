/*
 * Drives HttpClient::shared() against a LoopbackHttpServer in the same process. It checks what
 * reaches the server, what comes back in HttpResponse, and how completions are delivered. The
 * fixture's exchange sends one request and spins the fixture's main loop until the completion has
 * run, then a little longer to catch any second delivery. Every test expects each completion to
 * run exactly once, on the test's own thread, transport failures included.
 */
#include "platform/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"
#include "support/PlatformFixture.h"

#include <algorithm>
#include <thread>

namespace zembu {
namespace {

class HttpClientTest : public testing::PlatformFixture {
protected:
    // Sends and runs the main loop until the completion has run; counts its runs. What the
    // completion writes is shared with it, so a completion that comes after a timed-out wait
    // touches nothing freed.
    HttpResponse exchange(HttpRequest request) {
        struct Received {
            std::optional<HttpResponse> response;
            int completions = 0;
            std::thread::id thread;
        };
        auto received = std::make_shared<Received>();
        HttpClient::shared().send(std::move(request), [received](HttpResponse response) {
            ++received->completions;
            received->thread = std::this_thread::get_id();
            received->response = std::move(response);
        });
        // Ten seconds is only a ceiling; runUntil returns as soon as the response is set.
        EXPECT_TRUE(loop().runUntil([&] { return received->response.has_value(); }, 10.0));
        // Nothing further arrives for the same request.
        loop().runUntil([] { return false; }, 0.05);
        EXPECT_EQ(received->completions, 1);
        EXPECT_EQ(received->thread, std::this_thread::get_id());
        // After a failed wait a default response is returned, so the caller's checks fail instead
        // of value() throwing.
        return received->response.value_or(HttpResponse{});
    }

    // Only the URL is set; every other request field keeps its default.
    HttpRequest get(const std::string& path) const { return {.url = server.baseURL() + path}; }

    testing::LoopbackHttpServer server;
};

TEST_F(HttpClientTest, SendsQueryHeadersAndBodyAsGiven) {
    HttpRequest request{.method = "POST", .url = server.baseURL() + "/api/v1/cards/"};
    // The text value exercises percent-encoding. Space, &, = and / are escaped and the non-ASCII
    // character goes out as its UTF-8 bytes, while the hyphen in A-B is left as it is.
    request.query = {{"device_id", "A-B"}, {"text", "a b&c=d/é"}};
    request.headers = {{"App-ID", "Zembu"}, {"App-Version", "1.0"}};
    // Built with an explicit length of 10, so the leading zero byte is part of the body instead of
    // ending the string.
    request.body = std::string("\x00\x01\xff binary", 10);
    request.contentType = "application/json";
    exchange(request);

    auto seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/api/v1/cards/");
    EXPECT_EQ(seen.query, "device_id=A-B&text=a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(seen.param("text"), "a b&c=d/é");
    EXPECT_EQ(seen.header("App-ID"), "Zembu");
    EXPECT_EQ(seen.header("App-Version"), "1.0");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_FALSE(seen.hasHeader("Expect"));
    EXPECT_EQ(seen.body, std::string("\x00\x01\xff binary", 10));
}

TEST_F(HttpClientTest, AQueryIsAppendedToAnAddressThatHasOne) {
    HttpRequest request = get("/path?fixed=1");
    request.query = {{"extra", "2"}};
    // An address that already has a query gets the extra pairs after an &, with the existing
    // parameter kept first.
    EXPECT_EQ(request.urlWithQuery(), server.baseURL() + "/path?fixed=1&extra=2");
}

TEST_F(HttpClientTest, DeliversStatusHeadersAndBodyOfAnyStatus) {
    // A 500 still arrives as a response with no error, and readJson on its HTML body gives an
    // NSError.
    server.reply("/broken", testing::CannedReply::html("<html>oops</html>", 500));
    auto response = exchange(get("/broken"));
    EXPECT_FALSE(response.error);
    EXPECT_EQ(response.statusCode, 500);
    EXPECT_EQ(response.body, "<html>oops</html>");
    EXPECT_EQ(response.headerValue("content-type"), "text/html; charset=utf-8");
    EXPECT_TRUE(std::holds_alternative<NSError>(response.readJson()));
}

TEST_F(HttpClientTest, SendsMultipartPartsInOrder) {
    HttpRequest request{.method = "POST", .url = server.baseURL() + "/upload"};
    // Contains zero bytes and a CR LF pair, to check that binary part data survives multipart
    // framing.
    std::string picture("\x89PNG\r\n\x1a\n\x00\x00", 10);
    // Each part is name, data, file name and content type; plain fields leave the last two empty.
    request.multipart = {
        {"first", "1", "", ""}, {"img", picture, "file.png", "image/png"}, {"last", "z", "", ""}};
    exchange(request);

    auto parts = server.lastRequest().parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "first");
    EXPECT_EQ(parts[0].data, "1");
    EXPECT_EQ(parts[1].name, "img");
    EXPECT_EQ(parts[1].fileName, "file.png");
    EXPECT_EQ(parts[1].contentType, "image/png");
    EXPECT_EQ(parts[1].data, picture);
    EXPECT_EQ(parts[2].name, "last");
}

TEST_F(HttpClientTest, TransportFailuresArriveOnceAsPlatformErrors) {
    // The port of a server destroyed at the end of the block below, so nothing listens on it for
    // the "no server" case.
    int closedPort = 0;
    {
        testing::LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    server.reply("/drop", testing::CannedReply::dropConnection());
    // Replies after half a second, longer than the 0.1 s time-out set on the slow request below.
    server.reply("/slow", {.delaySeconds = 0.5});

    struct Case {
        const char* name;
        HttpRequest request;
        std::int64_t code;
    };
    HttpRequest slow = get("/slow");
    slow.timeoutSeconds = 0.1;
    const Case cases[] = {
        {"no server", {.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x"}, -1004},
        {"dropped connection", get("/drop"), -1005},
        {"time-out", slow, -1001},
        {"unsupported scheme", {.url = "ftp://127.0.0.1/x"}, -1002},
        {"malformed address", {.url = "http://[::1/x"}, -1000},
    };
    for (const auto& c : cases) {
        auto response = exchange(c.request);
        ASSERT_TRUE(response.error) << c.name;
        EXPECT_EQ(response.error->domain(), NSURLErrorDomain) << c.name;
        EXPECT_EQ(response.error->code(), c.code) << c.name;
        // readJson on a failed response hands back the transport error with the same code.
        auto read = response.readJson();
        ASSERT_TRUE(std::holds_alternative<NSError>(read)) << c.name;
        EXPECT_EQ(std::get<NSError>(read).code(), c.code) << c.name;
    }
}

TEST_F(HttpClientTest, ManyRequestsEachCompleteOnceAndAreCountedUntilTheirCompletionHasRun) {
    auto& client = HttpClient::shared();
    auto before = client.requestsUnderWay();
    // Kept per request, so a second delivery shows up as a 2 instead of disappearing into a total.
    std::vector<int> completions(20, 0);
    std::vector<std::size_t> underWayInCompletions;
    // All twenty sends happen before the loop runs, so every request is under way at once.
    for (int i = 0; i < 20; ++i)
        client.send(get("/n/" + std::to_string(i)), [&, i](HttpResponse) {
            ++completions[i];
            underWayInCompletions.push_back(client.requestsUnderWay());
        });
    // Each request is counted as soon as send returns, before any reply.
    EXPECT_EQ(client.requestsUnderWay(), before + 20);
    ASSERT_TRUE(loop().runUntil([&] { return client.requestsUnderWay() == before; }, 10.0));
    EXPECT_EQ(server.requestCount(), 20u);
    EXPECT_EQ(std::count(completions.begin(), completions.end(), 1), 20) << "every completion has run once";
    // After sorting, front() is the smallest count seen inside a completion. It equals the
    // starting count only if the last completion already runs with its own request counted out.
    std::sort(underWayInCompletions.begin(), underWayInCompletions.end());
    EXPECT_EQ(underWayInCompletions.front(), before) << "the last completion runs counted out";
    // Running the loop a little longer shows that no completion repeats.
    loop().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(std::count(completions.begin(), completions.end(), 1), 20);
}

// Runs in a child process. Three requests wait on replies delayed by two seconds when std::exit is
// called, and the child must still exit with code 0.
TEST(HttpClientExitTest, ExitingWithRequestsInFlightEndsCleanly) {
    // The threadsafe style re-executes the test binary for the child instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing::LoopbackHttpServer server;
            server.setDefaultReply({.delaySeconds = 2.0});
            for (int i = 0; i < 3; ++i)
                HttpClient::shared().send({.url = server.baseURL() + "/slow"}, [](HttpResponse) {});
            while (server.requestCount() < 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace zembu
