#pragma once

#include <filesystem>

typedef struct _cairo_surface cairo_surface_t;

namespace zembu {

// Writes a cairo image surface as a PNG file, fast rather than small: deflate at level 1 and no
// row filters. A screen-sized shot takes about a quarter of the time of cairo's own writer
// (default level, adaptive filters), for a file up to a third larger. The pixels are those of
// cairo's writer: an opaque image as RGB, any other as straight RGBA, un-premultiplied as cairo
// does. Formats other than ARGB32 go to cairo's writer. Returns whether the file was written.
bool writeSurfaceToPNG(cairo_surface_t* surface, const std::filesystem::path& path);

} // namespace zembu
