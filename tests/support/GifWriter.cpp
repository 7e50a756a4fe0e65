/*
 * Builds a GIF89 in memory with giflib, whose write callback appends each block to a vector. The
 * result is a screen with a two-colour map, then, for each frame, a graphics control extension
 * carrying its delay and an image in one colour.
 */
#include "support/GifWriter.h"

#include <gif_lib.h>

#include <stdexcept>

namespace zembu::testing {

namespace {
// `UserData` is the vector given to EGifOpen; returning `length` tells giflib that every byte was
// taken.
int writeToVector(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}
} // namespace

std::vector<std::uint8_t> makeGif(int width, int height, const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, writeToVector, &error);
    if (!gif)
        throw std::runtime_error("EGifOpen failed");
    GifColorType black{0, 0, 0};
    ColorMapObject* screenColours = GifMakeMapObject(2, nullptr);
    screenColours->Colors[0] = black;
    screenColours->Colors[1] = black;
    // GIF89 is needed for the graphics control extensions that carry each frame's delay.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, screenColours);
    for (const auto& frame : frames) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = frame.delayCentiseconds;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        ColorMapObject* colours = GifMakeMapObject(2, nullptr);
        colours->Colors[0] = GifColorType{frame.red, frame.green, frame.blue};
        colours->Colors[1] = black;
        // A width of 0 means the whole screen, and the height follows the width: a 0-width frame
        // takes the screen height even when its own `height` is set.
        int frameWidth = frame.width ? frame.width : width;
        int frameHeight = frame.width ? frame.height : height;
        EGifPutImageDesc(gif, frame.left, frame.top, frameWidth, frameHeight, false, colours);
        // Every pixel is index 0, which the frame's own colour map sets to the frame's colour, so
        // each frame is one solid rectangle.
        std::vector<GifPixelType> row(std::size_t(frameWidth), 0);
        for (int y = 0; y < frameHeight; ++y)
            EGifPutLine(gif, row.data(), frameWidth);
        GifFreeMapObject(colours);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(screenColours);
    return bytes;
}

} // namespace zembu::testing
