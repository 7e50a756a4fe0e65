/*
 * Builds and lays out the overlay. The constructor assembles a dark box holding a spinner and a
 * label. The mode and text setters only mark the view for layout, and `layoutSubviews` sizes and
 * centres the box on the next pass. Hiding either removes the view at once or runs the fade
 * through `animateWithDuration`; the delayed form schedules that hide on the main run loop.
 */
#include "platform/clients/progressoverlay/ProgressOverlay.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

namespace zembu {

namespace {
constexpr CGFloat Margin = 20;
constexpr CGFloat Padding = 4;
constexpr CGFloat CornerRadius = 10;
} // namespace

std::shared_ptr<ProgressOverlay> ProgressOverlay::showOn(const std::shared_ptr<UIView>& view,
                                                         ProgressOverlayAnimation animation) {
    // With no view, nothing is created or added, and the caller gets null.
    if (!view) {
        platformLog.error("a progress overlay needs a view to be shown on");
        return nullptr;
    }
    // The overlay takes the host's bounds so that it covers all of it.
    auto overlay = std::shared_ptr<ProgressOverlay>(new ProgressOverlay(view->bounds()));
    view->addSubview(overlay);
    return overlay;
}

ProgressOverlay::ProgressOverlay(const CGRect& frame)
    : UIView(frame), m_box(UIView::create()), m_spinner(UIActivityIndicatorView::create()),
      m_label(UILabel::create()) {
    m_box->setBackgroundColor(UIColor(0, 0, 0, 0.8));
    m_box->layer()->setCornerRadius(CornerRadius);
    m_label->setFont(UIFont::boldSystemFontOfSize(16));
    m_label->setTextColor(UIColor::whiteColor());
    m_label->setTextAlignment(NSTextAlignment::Center);
    m_box->addSubview(m_spinner);
    m_box->addSubview(m_label);
    addSubview(m_box);
}

void ProgressOverlay::setMode(ProgressOverlayMode mode) {
    m_mode = mode;
    setNeedsLayout();
}

const std::string& ProgressOverlay::labelText() const {
    return m_label->text();
}

void ProgressOverlay::setLabelText(std::string text) {
    m_label->setText(std::move(text));
    setNeedsLayout();
}

void ProgressOverlay::hide(ProgressOverlayAnimation animation) {
    if (animation == ProgressOverlayAnimation::None) {
        removeFromSuperview();
        return;
    }
    // The strong pointer captured by both blocks keeps the overlay alive until the completion
    // block has taken it off its view.
    auto self = std::static_pointer_cast<ProgressOverlay>(weak_from_this().lock());
    animateWithDuration(
        FadeDuration, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void ProgressOverlay::hide(ProgressOverlayAnimation animation, double delaySeconds) {
    auto self = std::static_pointer_cast<ProgressOverlay>(weak_from_this().lock());
    RunLoop::main().schedule(delaySeconds, [self, animation] { self->hide(animation); });
}

void ProgressOverlay::layoutSubviews() {
    CGRect area = bounds();
    bool spinning = m_mode == ProgressOverlayMode::Indeterminate;
    m_spinner->setHidden(!spinning);
    CGSize spinner =
        spinning ? CGSize{UIActivityIndicatorView::Side, UIActivityIndicatorView::Side} : CGSize{};
    CGSize label = m_label->intrinsicContentSize();
    // The label is never wider than the area less four margins, nor negative. In a 100-wide area
    // it gets at most 20.
    label.width = std::min(label.width, std::max(0.0, area.width() - 4 * Margin));
    // Padding separates spinner and label only when both have height. In text mode the spinner
    // size is zero, so the gap is zero too.
    CGFloat gap = spinner.height > 0 && label.height > 0 ? Padding : 0;
    CGSize content{std::max(spinner.width, label.width), spinner.height + gap + label.height};
    // In text mode, a 60 by 20 label gives a 100 by 60 box, centred in the overlay.
    CGSize box{content.width + 2 * Margin, content.height + 2 * Margin};
    m_box->setFrame({area.midX() - box.width / 2, area.midY() - box.height / 2, box.width, box.height});
    m_spinner->setFrame({(box.width - spinner.width) / 2, Margin, spinner.width, spinner.height});
    m_label->setFrame(
        {(box.width - label.width) / 2, Margin + spinner.height + gap, label.width, label.height});
}

} // namespace zembu
