#pragma once

#include <cstdint>
#include <vector>

namespace zembu::testing {

struct GifFrame {
    std::uint8_t red, green, blue; // the frame's colour
    int delayCentiseconds;
    int left = 0, top = 0, width = 0, height = 0; // 0 width: the whole screen
};

// A GIF of `width` x `height` whose frames each fill their rectangle with one colour.
std::vector<std::uint8_t> makeGif(int width, int height, const std::vector<GifFrame>& frames);

} // namespace zembu::testing
