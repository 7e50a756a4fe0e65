/*
 * Renders a view's layer tree into an image sized to its bounds, after pending layout and display
 * have run, and can write that image out as a PNG file.
 */
#include "platform/uikit/ViewRenderer.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

namespace zembu {

std::shared_ptr<UIImage> renderView(UIView& view, CGFloat scale) {
    view.layoutAndDisplayIfNeeded();
    UIGraphicsImageContext context(view.bounds().size, UIGraphicsOpacity::Transparent,
                                   scale > 0 ? scale : UIScreen::mainScreen().scale());
    if (!context.isValid())
        return nullptr;
    view.layer()->renderInContext(context.context());
    return context.takeImage();
}

bool renderViewToPNG(UIView& view, const std::filesystem::path& path, CGFloat scale) {
    auto image = renderView(view, scale);
    // Short-circuits: when there is no image, nothing is written and the result is false.
    return image && image->writePNG(path);
}

} // namespace zembu
