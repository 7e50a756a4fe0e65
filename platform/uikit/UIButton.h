#pragma once

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <map>
#include <optional>
#include <string>

namespace zembu {

enum class UIButtonType { Custom, System };

// A control with a title and an image per state, centred side by side (image first). A state
// without its own title, colour or image shows the normal state's. Custom buttons have white
// titles, system buttons titles in the tint colour.
class UIButton : public UIControl {
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    static std::shared_ptr<UIButton> create(const CGRect& frame = {});
    std::string className() const override { return "UIButton"; }

    UIButtonType buttonType() const { return m_type; }

    void setTitle(std::optional<std::string> title, UIControlState state = UIControlState::Normal);
    std::optional<std::string> titleForState(UIControlState state) const;
    void setTitleColor(std::optional<UIColor> colour, UIControlState state = UIControlState::Normal);
    UIColor titleColorForState(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state = UIControlState::Normal);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;

    // What the button shows now.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }

    // The title's label: set its font and alignment here; its text and colour follow the state.
    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIImageView>& imageView() const { return m_imageView; }

    // Title and image side by side; an empty button is 30 x 34, the platform's size for one.
    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    UIButton(const CGRect& frame, UIButtonType type);
    void stateDidChange() override;

private:
    template <class Value>
    static const Value* lookUp(const std::map<UIControlState, Value>& table, UIControlState state);

    UIButtonType m_type = UIButtonType::Custom;
    std::map<UIControlState, std::string> m_titles;
    std::map<UIControlState, UIColor> m_titleColors;
    std::map<UIControlState, std::shared_ptr<UIImage>> m_images;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIImageView> m_imageView;
};

} // namespace zembu
