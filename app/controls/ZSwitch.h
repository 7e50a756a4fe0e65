#pragma once

#include "platform/uikit/UIView.h"

namespace zembu {

// Declared for a switch laid out either way; nothing uses it yet.
enum class ZSwitchStyle { Horizon, Vertical };

// An empty view kept for a later switch; nothing creates it yet.
class ZSwitch : public UIView {
public:
    static std::shared_ptr<ZSwitch> create(const CGRect& frame = {}) {
        return std::shared_ptr<ZSwitch>(new ZSwitch(frame));
    }
    std::string className() const override { return "ZSwitch"; }

private:
    using UIView::UIView;
};

} // namespace zembu
