#pragma once

#include "platform/graphics/UIImage.h"

#include <filesystem>
#include <memory>

namespace zembu {

class UIView;

// Draws a view and everything under it (its layer tree, as laid out now) into an image of the
// view's bounds at `scale` pixels per point (0: the main screen's scale). Pending layout and
// display run first. Null for a view without area.
std::shared_ptr<UIImage> renderView(UIView& view, CGFloat scale = 0);
// The same, written as a PNG file; false when nothing could be drawn or written.
bool renderViewToPNG(UIView& view, const std::filesystem::path& path, CGFloat scale = 0);

} // namespace zembu
