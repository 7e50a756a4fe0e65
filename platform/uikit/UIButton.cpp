/*
 * Keeps titles, title colours and images in one map per kind, keyed by control state, and resolves
 * the entry for a state through lookUp. stateDidChange pushes the resolved values into the title
 * label and image view, and every setter and the constructor call it. Layout centres the image and
 * the title side by side, image first.
 */
#include "platform/uikit/UIButton.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    return std::shared_ptr<UIButton>(new UIButton({}, type));
}

std::shared_ptr<UIButton> UIButton::create(const CGRect& frame) {
    return std::shared_ptr<UIButton>(new UIButton(frame, UIButtonType::Custom));
}

UIButton::UIButton(const CGRect& frame, UIButtonType type)
    : UIControl(frame), m_type(type), m_titleLabel(UILabel::create()), m_imageView(UIImageView::create()) {
    m_titleLabel->setFont(UIFont::systemFontOfSize(15));
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    // Resolving once here gives the label its normal-state colour before any title has been set.
    stateDidChange();
}

template <class Value>
const Value* UIButton::lookUp(const std::map<UIControlState, Value>& table, UIControlState state) {
    // An exact match on the combined state wins first. After that come its single bits, in the
    // order highlighted, selected, disabled; a disabled button with no disabled entry therefore
    // falls through to normal.
    if (auto found = table.find(state); found != table.end())
        return &found->second;
    // Highlighted while selected falls back to highlighted, then to selected, then to normal.
    for (UIControlState single : {UIControlState::Highlighted, UIControlState::Selected, UIControlState::Disabled}) {
        if ((unsigned(state) & unsigned(single)) == 0)
            continue;
        if (auto found = table.find(single); found != table.end())
            return &found->second;
    }
    if (auto found = table.find(UIControlState::Normal); found != table.end())
        return &found->second;
    // Null only when not even the normal state has an entry.
    return nullptr;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    // Passing no title removes that state's own entry, so lookups for it fall back again.
    if (title)
        m_titles[state] = std::move(*title);
    else
        m_titles.erase(state);
    stateDidChange();
}

std::optional<std::string> UIButton::titleForState(UIControlState state) const {
    const std::string* title = lookUp(m_titles, state);
    return title ? std::optional(*title) : std::nullopt;
}

void UIButton::setTitleColor(std::optional<UIColor> colour, UIControlState state) {
    if (colour)
        m_titleColors[state] = *colour;
    else
        m_titleColors.erase(state);
    stateDidChange();
}

UIColor UIButton::titleColorForState(UIControlState state) const {
    if (const UIColor* colour = lookUp(m_titleColors, state))
        return *colour;
    // With no colour set, a system button uses its tint at 20 % opacity when highlighted, and any
    // other button is white.
    if (m_type == UIButtonType::System) {
        UIColor tint = tintColor();
        return (unsigned(state) & unsigned(UIControlState::Highlighted)) ? tint.colorWithAlphaComponent(0.2) : tint;
    }
    return UIColor::whiteColor();
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    if (image)
        m_images[state] = std::move(image);
    else
        m_images.erase(state);
    stateDidChange();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const {
    const std::shared_ptr<UIImage>* image = lookUp(m_images, state);
    return image ? *image : nullptr;
}

void UIButton::stateDidChange() {
    UIControlState now = state();
    m_titleLabel->setText(titleForState(now).value_or(""));
    m_titleLabel->setTextColor(titleColorForState(now));
    m_imageView->setImage(imageForState(now));
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

CGSize UIButton::intrinsicContentSize() const {
    CGSize title = m_titleLabel->text().empty() ? CGSize{} : m_titleLabel->intrinsicContentSize();
    CGSize image = m_imageView->image() ? m_imageView->image()->size() : CGSize{};
    // A button with neither a title nor an image still gets a 30 × 34 size.
    if (title.width == 0 && image.width == 0)
        return {30, 34};
    // For example, a 40 × 18 title beside a 20 × 20 image gives 60 × 20.
    return {title.width + image.width, std::max(title.height, image.height)};
}

void UIButton::layoutSubviews() {
    CGRect area = bounds();
    CGSize image = m_imageView->image() ? m_imageView->image()->size() : CGSize{};
    CGSize title = m_titleLabel->text().empty() ? CGSize{} : m_titleLabel->intrinsicContentSize();
    // The title gets what the image leaves, and never less than zero: with bounds 50 wide, an
    // image 20 wide and a title 40 wide, the title is cut to 30.
    title.width = std::min(title.width, std::max(0.0, area.width() - image.width));
    // Centres the image and title as one group; in the example above, left is (50 − 20 − 30) / 2 =
    // 0.
    CGFloat left = area.minX() + (area.width() - image.width - title.width) / 2;
    m_imageView->setFrame({left, area.midY() - image.height / 2, image.width, image.height});
    m_titleLabel->setFrame({left + image.width, area.midY() - title.height / 2, title.width, title.height});
}

} // namespace zembu
