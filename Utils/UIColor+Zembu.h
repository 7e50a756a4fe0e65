#pragma once

#include "platform/graphics/UIColor.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zembu {

// Colours as the screens give them: 0-255 components, 24-bit numbers and hex texts.

// (red/255, green/255, blue/255, 1), the numbers divided as they are, without clamping.
UIColor UIColorWithRGB(std::int64_t red, std::int64_t green, std::int64_t blue);
// 0xRRGGBB; bits above the low 24 are ignored.
UIColor UIColorFromHex(std::int64_t hex);
// "#f0a", "f0a", "#ff00aa" or "ff00aa" (upper or lower case) with the given alpha, widened from
// single precision; no colour for any other text.
std::optional<UIColor> UIColorFromHexString(std::string_view text, float alpha);

} // namespace zembu
