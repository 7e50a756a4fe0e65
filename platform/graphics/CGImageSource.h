#pragma once

#include "platform/graphics/CGImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zembu {

// The GIF dictionary of one frame. The clamped delay follows the browsers' rule (a delay under
// 0.011 s counts as 0.1 s); the unclamped one is the file's own.
struct GIFFrameProperties {
    std::optional<double> delayTime;
    std::optional<double> unclampedDelayTime;
};

// The frames of encoded image data, decoded at creation: a GIF gives every frame, composed as
// its disposal modes say; PNG and JPEG give one frame and no GIF dictionary.
class CGImageSource {
public:
    // Null when the data is no image.
    static std::shared_ptr<CGImageSource> createWithData(std::span<const std::uint8_t> data);

    std::size_t count() const { return m_frames.size(); }
    std::shared_ptr<CGImage> createImageAtIndex(std::size_t index) const;
    // Absent for a frame that is not a GIF frame, or an index past the end.
    std::optional<GIFFrameProperties> gifPropertiesAtIndex(std::size_t index) const;

private:
    struct Frame {
        std::shared_ptr<CGImage> image;
        std::optional<GIFFrameProperties> gif;
    };
    static std::shared_ptr<CGImageSource> decodeGIF(std::span<const std::uint8_t> data);

    std::vector<Frame> m_frames;
};

} // namespace zembu
