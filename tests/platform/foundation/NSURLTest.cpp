/*
 * Checks NSURL in both directions: parsing text into scheme, host, port, path and query; refusing
 * text that is not an address; splitting and unescaping query items; percent-escaping and
 * unescaping strings; and building an address from parts. Each parsing row also requires
 * absoluteString to give back the exact input. So a URL keeps its text as given, while the
 * accessors return decoded parts. The tests share no state, and each builds its own URLs.
 */
#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// One row of the parsing table. Host, port and query are optional because an absent part differs
// from an empty one, while an absent path is expected as "" (see the iPaynow row).
struct Parsed {
    const char* text;
    const char* scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
};

TEST(NSURLTest, SplitsAnAddressIntoItsParts) {
    const Parsed cases[] = {
        {"zembu://safepay/?resultStatus=9000", "zembu", "safepay", std::nullopt, "/", "resultStatus=9000"},
        {"iPaynow1450000000000001://safepay?a=1", "iPaynow1450000000000001", "safepay", std::nullopt, "",
         "a=1"},
        {"http://127.0.0.1:8080/api/v1/cards/?device_id=X", "http", "127.0.0.1", 8080, "/api/v1/cards/",
         "device_id=X"},
        {"http://user@example.org/a%20b#top", "http", "example.org", std::nullopt, "/a b", std::nullopt},
        {"http://[::1]:9/x", "http", "::1", 9, "/x", std::nullopt},
        {"zembu:payment", "zembu", std::nullopt, std::nullopt, "payment", std::nullopt},
        {"file:///tmp/a", "file", std::nullopt, std::nullopt, "/tmp/a", std::nullopt},
        {"/faq?x", "", std::nullopt, std::nullopt, "/faq", "x"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.text);
        auto url = NSURL::URLWithString(expected.text);
        ASSERT_TRUE(url);
        // The text stays verbatim: "a%20b" is still escaped here, even though path() reports "/a
        // b".
        EXPECT_EQ(url->absoluteString(), expected.text);
        EXPECT_EQ(url->scheme(), expected.scheme);
        EXPECT_EQ(url->host(), expected.host);
        EXPECT_EQ(url->port(), expected.port);
        EXPECT_EQ(url->path(), expected.path);
        EXPECT_EQ(url->query(), expected.query);
    }
}

// Each text breaks one rule: a space in the host, a port that is not a number, a port of 70000, a
// scheme starting with a digit, a bad or truncated escape, an unclosed bracket, raw bytes above
// 0x7F, or unescaped braces in the path.
TEST(NSURLTest, RefusesTextThatIsNoAddress) {
    for (const char* text :
         {"http://a b/", "http://host:port/", "http://host:70000/", "1zembu://x", "http://a/%zz",
          "http://a/%4", "http://[::1/", "zembu://safepay/\xE4\xB8\xAD", "http://a/{x}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(NSURL::URLWithString(text));
    }
}

TEST(NSURLTest, QueryItemsAreUnescapedAndLookedUpByName) {
    // The query has an empty item from "&&", a bare name, a repeated name, an escaped "&" and a
    // "+". The expected list shows that empty items are dropped, a bare name gets no value rather
    // than "", "+" stays a plus, and order and duplicates are kept.
    auto url = NSURL::URLWithString("z://h/?a=1&&b=%E4%B8%AD%26&flag&a=2&c=x+y");
    ASSERT_TRUE(url);
    std::vector<NSURLQueryItem> expected = {
        {"a", "1"}, {"b", "\xE4\xB8\xAD&"}, {"flag", std::nullopt}, {"a", "2"}, {"c", "x+y"}};
    EXPECT_EQ(url->queryItems(), expected);
    // With a repeated name, queryValue gives the first value, "1", not "2".
    EXPECT_EQ(url->queryValue("a"), "1");
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);
}

TEST(NSURLTest, PercentEscapeLeavesOnlyUnreservedCharacters) {
    // Only letters, digits and -._~ pass through. Every other byte, including each byte of a
    // multi-byte sequence, becomes %XX with uppercase hex.
    const std::pair<const char*, const char*> cases[] = {
        {"aZ09-._~", "aZ09-._~"},
        {"a=b&c/d", "a%3Db%26c%2Fd"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {" \"{", "%20%22%7B"},
        {"\xE4\xB8\xAD", "%E4%B8%AD"}, // one Chinese character: three groups
    };
    for (const auto& [plain, escaped] : cases) {
        EXPECT_EQ(NSURL::percentEscape(plain), escaped);
        // Unescaping each escaped form must return the plain text, so the two functions undo each
        // other on these inputs.
        EXPECT_EQ(NSURL::percentUnescape(escaped), plain);
    }
    // The second argument lists extra characters to keep: "/" survives while the space still
    // becomes %20.
    EXPECT_EQ(NSURL::percentEscape("a/b c", "/"), "a/b%20c");
    EXPECT_EQ(NSURL::percentUnescape("%e4%b8%ad"), "\xE4\xB8\xAD");
    // A "%" without two hex digits after it fails the whole unescape instead of passing through.
    EXPECT_EQ(NSURL::percentUnescape("100%"), std::nullopt);
}

TEST(NSURLTest, BuiltAddressesEscapeTheirPartsAndReadBack) {
    // Each query name and value is escaped on its own, so "&" and "=" inside memo become %26 and
    // %3D and cannot split the query.
    auto url = NSURL::URLWithParts("zembu", "safepay", std::nullopt, "/",
                                   {{"resultStatus", "9000"}, {"memo", "a&b=c \xE4\xB8\xAD"}});
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "zembu://safepay/?resultStatus=9000&memo=a%26b%3Dc%20%E4%B8%AD");
    EXPECT_EQ(url->queryValue("memo"), "a&b=c \xE4\xB8\xAD");

    // A path without a leading slash gets one: "faq page" is written as "/faq%20page" and read
    // back through path() as "/faq page".
    auto withPort = NSURL::URLWithParts("http", "127.0.0.1", 8080, "faq page");
    ASSERT_TRUE(withPort);
    EXPECT_EQ(withPort->absoluteString(), "http://127.0.0.1:8080/faq%20page");
    EXPECT_EQ(withPort->path(), "/faq page");

    // An empty scheme or one with a space makes no URL at all.
    EXPECT_FALSE(NSURL::URLWithParts("", "safepay", std::nullopt, "/"));
    EXPECT_FALSE(NSURL::URLWithParts("bad scheme", "safepay", std::nullopt, "/"));
}

} // namespace
} // namespace zembu
