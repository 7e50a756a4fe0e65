/*
 * Checks JsonValue, a wrapper around nlohmann::json. Lenient stringValue, intValue and boolValue
 * reads fall back to "", 0 or false. Optional string, array and dictionary reads give nullopt for
 * other kinds. Any subscript miss gives the null value. parse accepts only a whole object or
 * array. A part stays usable after its parent is gone.
 */
#include "platform/json/JsonValue.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(JsonValueTest, PlainReadsFallBackAsDocumented) {
    struct Case {
        const char* json;
        std::string stringValue;
        std::int64_t intValue;
        bool boolValue;
    };
    // A string gives an integer only if it is an optional sign plus digits ("+7" but not "+-7",
    // "12abc" or ""), and its boolValue is false even for "true". Numbers truncate toward zero
    // (-1.9 gives -1), any nonzero number is true, and values outside int64 such as 1e300 or 2^64
    // − 1 give 0. null, arrays and objects give "", 0 and false.
    const Case cases[] = {
        {R"("12345")", "12345", 12345, false},
        {R"("+7")", "+7", 7, false},
        {R"("-7")", "-7", -7, false},
        {R"("+-7")", "+-7", 0, false},
        {R"("12abc")", "12abc", 0, false},
        {R"("")", "", 0, false},
        {R"("true")", "true", 0, false},
        {"1", "1", 1, true},
        {"0", "0", 0, false},
        {"-3", "-3", -3, true},
        {"1.0", "1.0", 1, true},
        {"1.9", "1.9", 1, true},
        {"-1.9", "-1.9", -1, true},
        {"1e300", "1e+300", 0, true},
        {"18446744073709551615", "18446744073709551615", 0, true},
        {"true", "true", 1, true},
        {"false", "false", 0, false},
        {"null", "", 0, false},
        {"[1]", "", 0, false},
        {R"({"a":1})", "", 0, false},
    };
    for (const auto& c : cases) {
        auto value = JsonValue(nlohmann::json::parse(c.json));
        EXPECT_EQ(value.stringValue(), c.stringValue) << c.json;
        EXPECT_EQ(value.intValue(), c.intValue) << c.json;
        EXPECT_EQ(value.boolValue(), c.boolValue) << c.json;
    }
}

TEST(JsonValueTest, OptionalReadsAreAbsentForOtherKinds) {
    auto reply = *JsonValue::parse(R"({"text":"a","number":1,"list":["x",2],"object":{"k":true}})");
    EXPECT_EQ(reply["text"].string(), "a");
    EXPECT_EQ(reply["number"].string(), std::nullopt);
    EXPECT_EQ(reply["list"].array()->size(), 2u);
    EXPECT_EQ(reply["text"].array(), std::nullopt);
    EXPECT_EQ(reply["object"].dictionary()->at("k").boolValue(), true);
    EXPECT_EQ(reply["list"].dictionary(), std::nullopt);
}

TEST(JsonValueTest, MissingKeysAndIndexesGiveTheNullValue) {
    auto reply = *JsonValue::parse(R"({"data":[{"account":"12345"}],"status":1})");
    EXPECT_EQ(reply["data"][0]["account"].stringValue(), "12345");
    EXPECT_TRUE(reply["missing"].isNull());
    // Subscripts chain through misses: a missing key followed by more keys and an index is still
    // null, not an error.
    EXPECT_TRUE(reply["missing"]["deeper"][3].isNull());
    EXPECT_TRUE(reply["data"][1].isNull());
    // A key or index on a number, or an index on an object, is also a miss.
    EXPECT_TRUE(reply["status"]["key"].isNull());
    EXPECT_TRUE(reply["status"][0].isNull());
    EXPECT_TRUE(reply[0].isNull());
    EXPECT_EQ(reply["missing"].stringValue(), "");
    EXPECT_EQ(reply["missing"].intValue(), 0);
}

TEST(JsonValueTest, OnlyObjectsAndArraysParse) {
    for (const char* text : {"{}", "[]", " {\"a\": [1, 2]} ", "[null]"})
        EXPECT_TRUE(JsonValue::parse(text)) << text;
    // Whitespace around an object is allowed, but an empty text, scalars, an unclosed brace, text
    // after the value and raw bytes all fail.
    for (const char* text : {"", " ", "<html><body>ok</body></html>", "1", "\"text\"", "true", "null", "{",
                             "{\"a\":1} trailing", "\xff\xfe"})
        EXPECT_FALSE(JsonValue::parse(text)) << text;
}

TEST(JsonValueTest, APartOutlivesTheValueItCameFrom) {
    JsonValue row;
    {
        auto reply = *JsonValue::parse(R"({"data":[{"account":"12345","n_count":1000}]})");
        // reply is destroyed at the closing brace, so reads of row must not depend on reply still
        // existing.
        row = reply["data"][0];
    }
    EXPECT_EQ(row["account"].stringValue(), "12345");
    EXPECT_EQ(row["n_count"].intValue(), 1000);
}

} // namespace
} // namespace zembu
