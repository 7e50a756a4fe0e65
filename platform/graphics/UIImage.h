#pragma once

#include "platform/graphics/CGImage.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zembu {

// Rendering mode 1 (`AlwaysOriginal`) draws an image in its own colours; `AlwaysTemplate` draws
// its shape in the tint colour of the view that shows it.
enum class UIImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

// An image: a bitmap, its scale (pixels per point) and rendering mode; or an animated image, a
// list of frames shown one after another over `duration` seconds. Immutable.
//
// Named images come from the resources folder (default: the source tree's `resources/`). A
// file carries its scale in its name, as the platform's bundles do: `imageNamed("tab_home.png")`
// takes "tab_home@2x.png" at scale 2 (or "@3x" at 3) and falls back to "tab_home.png" at scale 1.
class UIImage {
public:
    // An empty image: no bitmap, size zero.
    UIImage() = default;
    explicit UIImage(std::shared_ptr<CGImage> image, CGFloat scale = 1,
                     UIImageRenderingMode mode = UIImageRenderingMode::Automatic);

    // Null when the resources folder holds no such image or it cannot be decoded.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // PNG, JPEG or GIF (its first frame); null when the data is no image.
    static std::shared_ptr<UIImage> imageWithData(std::span<const std::uint8_t> data, CGFloat scale = 1);
    // The scale comes from an "@2x"-style suffix of the file name, else 1.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::filesystem::path& path);
    // An animated image of `images`, shown over `duration` seconds; its size is the first frame's.
    static std::shared_ptr<UIImage> animatedImageWithImages(std::vector<std::shared_ptr<UIImage>> images,
                                                            double duration);

    std::shared_ptr<UIImage> imageWithRenderingMode(UIImageRenderingMode mode) const;

    // Size in points: the bitmap's pixels divided by the scale.
    CGSize size() const;
    CGFloat scale() const { return m_scale; }
    UIImageRenderingMode renderingMode() const { return m_renderingMode; }
    const std::shared_ptr<CGImage>& cgImage() const { return m_image; }
    // The frames of an animated image; empty for a still image.
    const std::vector<std::shared_ptr<UIImage>>& images() const { return m_images; }
    double duration() const { return m_duration; }

    bool writePNG(const std::filesystem::path& path) const;

    static void setResourcesFolder(std::filesystem::path folder);
    static const std::filesystem::path& resourcesFolder();

private:
    std::shared_ptr<CGImage> m_image;
    CGFloat m_scale = 1;
    UIImageRenderingMode m_renderingMode = UIImageRenderingMode::Automatic;
    std::vector<std::shared_ptr<UIImage>> m_images;
    double m_duration = 0;
};

} // namespace zembu
