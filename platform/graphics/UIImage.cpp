/*
 * Loads images from memory, from files or from the resources folder with stb_image, built for PNG,
 * JPEG and GIF only. imageNamed tries the @2x, @3x and plain file names in turn, caches the first
 * file it finds by path, and hands it to namedImageOfFile. That function decodes a small image at
 * once and wraps a large one in a CGImage made by createDecoding with a decode callback. The scale
 * comes from the file name's @Nx suffix. The resources folder is a static path that
 * setResourcesFolder can replace.
 */
#include "platform/graphics/UIImage.h"

#include "platform/foundation/Logger.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#include <stb_image.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

namespace zembu {

namespace {

std::filesystem::path& resourcesFolderStorage() {
    // ZEMBU_SOURCE_DIR is joined to the literal, so the default folder is "resources" under that
    // directory.
    static std::filesystem::path folder = ZEMBU_SOURCE_DIR "/resources";
    return folder;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing or unreadable file gives empty data, which every decoder here then rejects.
    if (!file)
        return {};
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "name@2x.png" → 2; no suffix → 1.
CGFloat scaleFromFileName(const std::filesystem::path& path) {
    // Only a single digit 1–9 before "x" at the stem's end counts, so "icon@2x" gives 2, while
    // "icon@10x" and "icon@0x" give 1.
    static const std::regex suffix(R"(@([1-9])x$)");
    std::smatch match;
    std::string stem = path.stem().string();
    if (std::regex_search(stem, match, suffix))
        return std::stod(match[1].str());
    return 1;
}

} // namespace

UIImage::UIImage(std::shared_ptr<CGImage> image, CGFloat scale, UIImageRenderingMode mode)
    : m_image(std::move(image)), m_scale(scale > 0 ? scale : 1), m_renderingMode(mode) {}

namespace {

// The bitmap of PNG, JPEG or GIF data (its first frame); null when the data is no image.
std::shared_ptr<CGImage> decodeBitmap(std::span<const std::uint8_t> data) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reading the header first gives the channel count, which picks 3 or 4 output channels. Grey
    // with alpha (2 channels) decodes as RGBA.
    if (data.empty() || !stbi_info_from_memory(data.data(), int(data.size()), &width, &height, &channels))
        return nullptr;
    // A file without alpha (grey or RGB, as the full-screen backdrop) needs no premultiplying and
    // decodes to fewer bytes.
    const bool opaque = channels == 1 || channels == 3;
    // The last argument asks stb for that many channels whatever the file holds, so a grey file
    // comes out as RGB.
    stbi_uc* pixels = stbi_load_from_memory(data.data(), int(data.size()), &width, &height, &channels, opaque ? 3 : 4);
    if (!pixels)
        return nullptr;
    auto image = opaque ? CGImage::createWithRGB(pixels, width, height) : CGImage::createWithRGBA(pixels, width, height);
    stbi_image_free(pixels);
    return image;
}

// A resource image; a large one (a backdrop) decodes on a thread of its own meanwhile.
std::shared_ptr<UIImage> namedImageOfFile(const std::filesystem::path& path) {
    // Anything under 512×512 in area decodes at once; 512×512 itself, or 600×500 = 300,000 pixels,
    // goes to createDecoding.
    constexpr int LargeImagePixels = 512 * 512;
    auto data = readFile(path);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (data.empty() || !stbi_info_from_memory(data.data(), int(data.size()), &width, &height, &channels))
        return nullptr;
    // The product is taken in 64 bits, so large header sizes cannot overflow int.
    if (std::int64_t(width) * height < LargeImagePixels)
        return UIImage::imageWithData(data, scaleFromFileName(path));
    // The callback owns the file bytes (moved in) and the path for its log line. The header's
    // width and height give the size before any decoding.
    auto bitmap = CGImage::createDecoding(width, height, [data = std::move(data), path] {
        auto decoded = decodeBitmap(data);
        if (!decoded)
            platformLog.error("image " + path.string() + " cannot be decoded");
        return decoded;
    });
    return bitmap ? std::make_shared<UIImage>(std::move(bitmap), scaleFromFileName(path)) : nullptr;
}

} // namespace

std::shared_ptr<UIImage> UIImage::imageWithData(std::span<const std::uint8_t> data, CGFloat scale) {
    auto image = decodeBitmap(data);
    if (!image)
        return nullptr;
    return std::make_shared<UIImage>(std::move(image), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::filesystem::path& path) {
    auto data = readFile(path);
    // A missing file gives empty data, and so a null image.
    return imageWithData(data, scaleFromFileName(path));
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    static std::map<std::filesystem::path, std::shared_ptr<UIImage>> cache;
    std::filesystem::path file(name);
    // A name without an extension means .png, so "tab_home" and "tab_home.png" look up the same
    // files.
    std::string extension = file.has_extension() ? file.extension().string() : ".png";
    // The parent path keeps subfolders: "icons/tab.png" is looked for under resources/icons.
    std::filesystem::path base = resourcesFolder() / file.parent_path() / file.stem();
    // With both @2x and @3x files present, @2x wins because it is tried first.
    for (const char* suffix : {"@2x", "@3x", ""}) {
        std::filesystem::path candidate = base;
        candidate += std::string(suffix) + extension;
        // The cache is keyed by candidate path, so a hit on an earlier suffix returns before any
        // later file is checked.
        if (auto cached = cache.find(candidate); cached != cache.end())
            return cached->second;
        std::error_code error;
        // The error_code overload treats a path that cannot be checked as absent instead of
        // throwing.
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        auto image = namedImageOfFile(candidate);
        if (!image)
            platformLog.error("image " + candidate.string() + " cannot be decoded");
        // A failed decode is cached too, as null, so its error is logged once and later calls
        // return null without decoding again.
        cache.emplace(candidate, image);
        return image;
    }
    return nullptr;
}

std::shared_ptr<UIImage> UIImage::animatedImageWithImages(std::vector<std::shared_ptr<UIImage>> images,
                                                          double duration) {
    // Null frames are dropped first, so front() is a real image. With none left, the result has no
    // bitmap and size zero.
    std::erase(images, nullptr);
    auto animated = std::make_shared<UIImage>();
    if (!images.empty()) {
        // Sharing the first frame's bitmap and scale makes size() and cgImage() report that frame.
        animated->m_image = images.front()->m_image;
        animated->m_scale = images.front()->m_scale;
    }
    animated->m_images = std::move(images);
    animated->m_duration = duration;
    return animated;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    // Copying shares the bitmap and the frames through their shared_ptrs; only the mode differs.
    auto image = std::make_shared<UIImage>(*this);
    image->m_renderingMode = mode;
    return image;
}

CGSize UIImage::size() const {
    if (!m_image)
        return {};
    // A 200×100 pixel bitmap at scale 2 is 100×50 points.
    return {m_image->width() / m_scale, m_image->height() / m_scale};
}

// False for an image without a bitmap.
bool UIImage::writePNG(const std::filesystem::path& path) const { return m_image && m_image->writePNG(path); }

// Changes only later lookups; entries already cached stay under their old paths.
void UIImage::setResourcesFolder(std::filesystem::path folder) { resourcesFolderStorage() = std::move(folder); }

const std::filesystem::path& UIImage::resourcesFolder() { return resourcesFolderStorage(); }

} // namespace zembu
