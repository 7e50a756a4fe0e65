#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

namespace zembu {

class UIActivityIndicatorView;
class UILabel;

enum class ProgressOverlayMode { Indeterminate, Text };
enum class ProgressOverlayAnimation { None, Fade };

// The progress overlay: a dark rounded box in the middle of the view it is added to, holding a
// spinner over an optional label, or the label alone in the text-only mode. The overlay covers
// the whole view and takes its touches while it is there, so nothing under it can be tapped.
//
// Fades take effect at once (a headless screen has no frames in between): hiding with a fade
// makes the overlay transparent now and takes it off its view `FadeDuration` seconds later on the
// run loop; hiding without one takes it off now. A delayed hide keeps the overlay alive until it
// has run, like the platform's delayed messages.
class ProgressOverlay : public UIView {
public:
    static constexpr double FadeDuration = 0.3;

    // A new overlay covering `view`'s bounds, on top of its subviews, in the spinner mode; a fade
    // in is shown at once.
    static std::shared_ptr<ProgressOverlay> showOn(const std::shared_ptr<UIView>& view,
                                                   ProgressOverlayAnimation animation);
    std::string className() const override { return "ProgressOverlay"; }

    ProgressOverlayMode mode() const { return m_mode; }
    void setMode(ProgressOverlayMode mode);
    const std::string& labelText() const;
    void setLabelText(std::string text);

    void hide(ProgressOverlayAnimation animation);
    void hide(ProgressOverlayAnimation animation, double delaySeconds);

    void layoutSubviews() override;

private:
    explicit ProgressOverlay(const CGRect& frame);

    ProgressOverlayMode m_mode = ProgressOverlayMode::Indeterminate;
    std::shared_ptr<UIView> m_box;
    std::shared_ptr<UIActivityIndicatorView> m_spinner;
    std::shared_ptr<UILabel> m_label;
};

} // namespace zembu
