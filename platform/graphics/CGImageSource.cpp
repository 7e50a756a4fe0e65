/*
 * Turns encoded image bytes into a list of frames. Data that starts like a GIF is read fully from
 * memory with giflib. Its frames are composited one by one on an RGBA canvas that persists between
 * frames, so each frame's image is the whole picture at that point. The canvas is then disposed of
 * as the frame asks. Other data goes to UIImage and becomes a single frame without GIF properties.
 */
#include "platform/graphics/CGImageSource.h"

#include "platform/graphics/UIImage.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace zembu {

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    // Gives at most what is left, so a short read at the end tells giflib the data ran out.
    std::size_t count = std::min<std::size_t>(std::size_t(length), reader->data.size() - reader->offset);
    std::memcpy(buffer, reader->data.data() + reader->offset, count);
    reader->offset += count;
    return int(count);
}

bool isGIF(std::span<const std::uint8_t> data) {
    // Both GIF signatures, "GIF87a" and "GIF89a", start with "GIF8".
    return data.size() >= 6 && std::memcmp(data.data(), "GIF8", 4) == 0;
}

} // namespace

std::shared_ptr<CGImageSource> CGImageSource::createWithData(std::span<const std::uint8_t> data) {
    if (isGIF(data))
        return decodeGIF(data);
    auto image = UIImage::imageWithData(data);
    if (!image)
        return nullptr;
    auto source = std::shared_ptr<CGImageSource>(new CGImageSource);
    source->m_frames.push_back({image->cgImage(), std::nullopt});
    return source;
}

std::shared_ptr<CGImageSource> CGImageSource::decodeGIF(std::span<const std::uint8_t> data) {
    MemoryReader reader{data};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, readFromMemory, &error);
    if (!gif)
        return nullptr;
    if (DGifSlurp(gif) != GIF_OK || gif->SWidth <= 0 || gif->SHeight <= 0) {
        DGifCloseFile(gif, &error);
        return nullptr;
    }

    const int width = gif->SWidth;
    const int height = gif->SHeight;
    std::vector<std::uint8_t> canvas(std::size_t(width) * height * 4, 0);
    auto source = std::shared_ptr<CGImageSource>(new CGImageSource);
    for (int index = 0; index < gif->ImageCount; ++index) {
        const SavedImage& frame = gif->SavedImages[index];
        GraphicsControlBlock control{};
        // These are the defaults for a frame without a control block: no disposal and no
        // transparent colour.
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        bool hasControl = DGifSavedExtensionToGCB(gif, index, &control) == GIF_OK;
        // A frame's own colour map takes precedence over the file's global one.
        const ColorMapObject* colours = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& place = frame.ImageDesc;
        std::vector<std::uint8_t> previous;
        // Saved before drawing, since disposal to previous restores the canvas as it was before
        // this frame.
        if (control.DisposalMode == DISPOSE_PREVIOUS)
            previous = canvas;

        if (colours && frame.RasterBits) {
            for (int row = 0; row < place.Height; ++row) {
                int y = place.Top + row;
                if (y < 0 || y >= height)
                    continue;
                for (int column = 0; column < place.Width; ++column) {
                    int x = place.Left + column;
                    int colourIndex = frame.RasterBits[std::size_t(row) * place.Width + column];
                    // Pixels outside the canvas, transparent ones and indexes past the colour map
                    // are skipped, so the canvas beneath shows through.
                    if (x < 0 || x >= width || colourIndex == control.TransparentColor || colourIndex >= colours->ColorCount)
                        continue;
                    const GifColorType& colour = colours->Colors[colourIndex];
                    std::uint8_t* pixel = &canvas[(std::size_t(y) * width + x) * 4];
                    pixel[0] = colour.Red;
                    pixel[1] = colour.Green;
                    pixel[2] = colour.Blue;
                    pixel[3] = 255;
                }
            }
        }

        Frame decoded{CGImage::createWithRGBA(canvas.data(), width, height), GIFFrameProperties{}};
        if (hasControl) {
            double unclamped = control.DelayTime / 100.0;
            decoded.gif->unclampedDelayTime = unclamped;
            // Delays are in hundredths of a second, and anything under 0.011 s plays as 0.1 s. A
            // delay of 0 or 1 gives 0.1 and a delay of 2 gives 0.02, while the unclamped value
            // keeps 0 or 0.01.
            decoded.gif->delayTime = unclamped < 0.011 ? 0.1 : unclamped;
        }
        source->m_frames.push_back(std::move(decoded));

        // Disposal applies after the snapshot, to the canvas the next frame draws on. Background
        // disposal clears only this frame's rectangle, clipped to the canvas, to transparent.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            for (int row = std::max(0, place.Top); row < std::min(height, place.Top + place.Height); ++row) {
                for (int x = std::max(0, place.Left); x < std::min(width, place.Left + place.Width); ++x)
                    std::memset(&canvas[(std::size_t(row) * width + x) * 4], 0, 4);
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            canvas = std::move(previous);
        }
    }
    DGifCloseFile(gif, &error);
    return source;
}

std::shared_ptr<CGImage> CGImageSource::createImageAtIndex(std::size_t index) const {
    // An index past the last frame gives null.
    return index < m_frames.size() ? m_frames[index].image : nullptr;
}

std::optional<GIFFrameProperties> CGImageSource::gifPropertiesAtIndex(std::size_t index) const {
    return index < m_frames.size() ? m_frames[index].gif : std::nullopt;
}

} // namespace zembu
