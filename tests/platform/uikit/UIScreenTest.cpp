/*
 * Checks that screen mode text of the form width x height @ scale parses into a mode. A missing or
 * empty scale, a zero width or a non-numeric size yields no mode.
 */
#include "platform/uikit/UIScreen.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(UIScreenTest, ParsesScreenModes) {
    struct Case {
        const char* text;
        std::optional<UIScreen::Mode> mode;
    };
    const Case cases[] = {
        {"375x667@2", UIScreen::Mode{{375, 667}, 2}},
        {"320x568@2", UIScreen::Mode{{320, 568}, 2}},
        {"414x736@3", UIScreen::Mode{{414, 736}, 3}},
        {"375x667", std::nullopt},
        {"0x667@2", std::nullopt},
        {"375x667@", std::nullopt},
        {"axb@2", std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(UIScreen::parseMode(row.text), row.mode) << row.text;
}

} // namespace
} // namespace zembu
