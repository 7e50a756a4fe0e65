/*
 * Tabulates how HttpResponse classifies a reply. refusal() is empty only for a 2xx status with a
 * JSON object body. refusesForGood() holds only for 4xx statuses other than 408 and 429. Responses
 * from reply carry just a status and a body; noReply carries a transport error instead.
 */
#include "platform/net/HttpResponse.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

HttpResponse reply(long status, std::string body) {
    HttpResponse response;
    response.statusCode = status;
    response.body = std::move(body);
    return response;
}

HttpResponse noReply() {
    HttpResponse response;
    response.error = NSError(NSURLErrorDomain, -1004, {{NSLocalizedDescriptionKey, "Could not connect"}});
    return response;
}

TEST(HttpResponseTest, OnlyA2xxJsonObjectAcknowledgesAndOnlyA4xxOtherThan408And429RefusesForGood) {
    struct Case {
        const char* name;
        HttpResponse response;
        bool acknowledges;
        bool refusesForGood;
    };
    const Case cases[] = {
        {"200 with an object", reply(200, R"({"result":"ok"})"), true, false},
        {"201 with an object", reply(201, "{}"), true, false},
        {"200 with an array", reply(200, "[]"), false, false},
        {"200 with HTML", reply(200, "<html></html>"), false, false},
        {"200 with nothing", reply(200, ""), false, false},
        {"400", reply(400, R"({"error":"bad"})"), false, true},
        {"401", reply(401, "{}"), false, true},
        {"409", reply(409, "{}"), false, true},
        {"413", reply(413, ""), false, true},
        {"408: the server gave up waiting", reply(408, ""), false, false},
        {"429: try later", reply(429, "{}"), false, false},
        {"500", reply(500, R"({"error":"internal"})"), false, false},
        {"503", reply(503, ""), false, false},
        {"302", reply(302, ""), false, false},
        {"no reply", noReply(), false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // An empty refusal means the reply acknowledges. Redirects, 5xx statuses and a transport
        // error are neither acknowledged nor refused for good.
        EXPECT_EQ(!row.response.refusal(), row.acknowledges);
        EXPECT_EQ(row.response.refusesForGood(), row.refusesForGood);
    }
}

} // namespace
} // namespace zembu
