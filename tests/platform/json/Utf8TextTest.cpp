/*
 * Compares Utf8Text::validLength and isValid with each other and with nlohmann::json's dump. The
 * cases cover each sequence length, the edges of the surrogate range and of U+10FFFF, shorter
 * (overlong) forms, and sequences that are cut short or broken.
 */
#include "platform/json/Utf8Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu {
namespace {

// Each text is checked against the JSON writer too: what passes must be writable, what fails
// would stop the writer.
TEST(Utf8TextTest, FindsTheFirstByteThatIsNotAWholeCharacterAsTheJsonWriterDoes) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        // Length of the longest prefix made of whole characters. A broken character ends the
        // prefix at its first byte, so "a character cut short at the end" keeps only the 3 bytes
        // of the first character.
        std::size_t validLength;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "12345", 5},
        {"a NUL byte", "a\0b"s, 3},
        {"two-byte character", "\xC2\xA5-12", 5},
        {"three-byte characters", "支付方式", 12},
        {"four-byte character", "\xF0\x9F\x98\x80", 4},
        {"highest character, U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
        {"highest before the surrogates, U+D7FF", "\xED\x9F\xBF", 3},
        {"lowest after the surrogates, U+E000", "\xEE\x80\x80", 3},
        {"a byte that starts nothing", "12\xFF-345", 2},
        {"a lone continuation byte", "ab\x80", 2},
        {"C0 and C1 only start shorter forms", "\xC1\xBF", 0},
        {"a shorter form of '/'", "\xC0\xAF", 0},
        {"a three-byte shorter form", "\xE0\x9F\xBF", 0},
        {"a four-byte shorter form", "\xF0\x8F\xBF\xBF", 0},
        {"a surrogate half", "a\xED\xA0\x80", 1},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"F5 starts nothing", "\xF5\x80\x80\x80", 0},
        {"a character cut short at the end", "支\xE4\xBB", 3},
        {"a character cut short by ASCII", "\xE4\xBBz", 0},
        {"a third byte that does not continue", "\xE4\xBB\xC0", 0},
        {"a fourth byte that does not continue", "\xF0\x9F\x98z", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8Text::validLength(c.bytes), c.validLength);
        // A NUL byte counts as a whole character, so the three-byte "a\0b" is valid throughout.
        bool valid = c.validLength == c.bytes.size();
        EXPECT_EQ(Utf8Text::isValid(c.bytes), valid);
        bool writable = true;
        // With its default error handler, dump throws type_error on invalid UTF-8, so writable
        // records the writer's own verdict.
        try {
            (void)nlohmann::json(c.bytes).dump();
        } catch (const nlohmann::json::type_error&) {
            writable = false;
        }
        EXPECT_EQ(writable, valid) << "the JSON writer disagrees";
    }
}

} // namespace
} // namespace zembu
