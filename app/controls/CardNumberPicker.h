#pragma once

#include "platform/uikit/UIView.h"

namespace zembu {

// An empty view kept for a later quantity picker; nothing creates it yet.
class CardNumberPicker : public UIView {
public:
    static std::shared_ptr<CardNumberPicker> create(const CGRect& frame = {}) {
        return std::shared_ptr<CardNumberPicker>(new CardNumberPicker(frame));
    }
    std::string className() const override { return "CardNumberPicker"; }

private:
    using UIView::UIView;
};

} // namespace zembu
