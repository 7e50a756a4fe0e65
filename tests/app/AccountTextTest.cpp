/*
 * Tests the counting of user-perceived characters in UTF-8 text and the rule that an account needs
 * more than four of them. A letter and its combining accent count once, and each Chinese character
 * counts once despite its three bytes. An emoji family joined by zero-width joiners is one
 * character, a byte that is not valid UTF-8 counts as one, and spaces are counted, not trimmed.
 */
#include "app/AccountText.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(AccountTextTest, CountsUserPerceivedCharactersAndNeedsMoreThanFour) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t characters;
        bool acceptable;
    };
    const Case cases[] = {
        {"empty", "", 0, false},
        {"four digits", "1234", 4, false},
        {"five digits", "12345", 5, true},
        {"letters, not trimmed", " abc ", 5, true},
        {"an accent combining with its letter counts once", "abce\xCC\x81", 4, false},
        {"five with a combining accent", "abcde\xCC\x81", 5, true},
        {"Chinese: three bytes each", "一二三四", 4, false},
        {"an emoji family is one character", "1234\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 5, true},
        {"a byte that is not UTF-8 counts as one", "1234\xFF", 5, true},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(userPerceivedCharacterCount(row.text), row.characters) << row.name;
        EXPECT_EQ(isAcceptableAccount(row.text), row.acceptable) << row.name;
    }
}

} // namespace
} // namespace zembu
