#pragma once

#include "platform/uikit/LayoutConstraint.h"

#include <deque>
#include <memory>
#include <vector>

namespace zembu {

class UIView;

// Builds the constraints of one view, in the words layouts are described in:
//
//     icon->layoutConstraints([&](LayoutConstraintBuilder& layout) {
//         layout.left.equalTo(contentView).offset(25);         // 25 right of its left edge
//         layout.top.equalTo(contentView).offset(20);
//         layout.size.equalTo(CGSize{25, 25});
//     });
//     label->layoutConstraints([&](LayoutConstraintBuilder& layout) {
//         layout.left.equalTo(icon->rightAnchor()).offset(10); // 10 right of the icon
//         layout.centerY.equalTo(icon);                        // centred on it
//         layout.width.equalTo(cell).offset(-40);              // the cell's width minus 40
//         layout.height.equalTo(cell->widthAnchor()).multipliedBy(0.5);
//     });
//
// `equalTo(view)` pairs each attribute with the same attribute of that view; `equalTo(anchor)`
// names the other attribute; `equalTo(number)` fixes a width or height. The constraints are
// installed when the block returns and take effect at the next layout pass.
class LayoutConstraintBuilder {
public:
    class Description {
    public:
        Description& offset(CGFloat amount);
        // Edges move inwards: left and top by +amount, right and bottom by -amount.
        Description& inset(CGFloat amount);
        Description& multipliedBy(CGFloat factor);

    private:
        friend class LayoutConstraintBuilder;
        enum class Target { View, Anchor, Constant };
        std::vector<NSLayoutAttribute> attributes;
        Target target = Target::View;
        const UIView* other = nullptr;
        NSLayoutAttribute otherAttribute = NSLayoutAttribute::Left;
        CGSize constants;
        CGFloat offsetAmount = 0;
        CGFloat insetAmount = 0;
        CGFloat multiplier = 1;
    };

    class Item {
    public:
        Description& equalTo(const UIView& view);
        Description& equalTo(const std::shared_ptr<UIView>& view) { return equalTo(*view); }
        Description& equalTo(LayoutAnchor anchor);
        Description& equalTo(CGFloat constant);
        Description& equalTo(CGSize size);

    private:
        friend class LayoutConstraintBuilder;
        Item(LayoutConstraintBuilder& builder, std::vector<NSLayoutAttribute> attributes)
            : m_builder(builder), m_attributes(std::move(attributes)) {}
        Description& add();

        LayoutConstraintBuilder& m_builder;
        std::vector<NSLayoutAttribute> m_attributes;
    };

    explicit LayoutConstraintBuilder(UIView& view);
    LayoutConstraintBuilder(const LayoutConstraintBuilder&) = delete;
    LayoutConstraintBuilder& operator=(const LayoutConstraintBuilder&) = delete;

    Item left{*this, {NSLayoutAttribute::Left}};
    Item right{*this, {NSLayoutAttribute::Right}};
    Item top{*this, {NSLayoutAttribute::Top}};
    Item bottom{*this, {NSLayoutAttribute::Bottom}};
    Item width{*this, {NSLayoutAttribute::Width}};
    Item height{*this, {NSLayoutAttribute::Height}};
    Item centerX{*this, {NSLayoutAttribute::CenterX}};
    Item centerY{*this, {NSLayoutAttribute::CenterY}};
    Item edges{*this,
               {NSLayoutAttribute::Left, NSLayoutAttribute::Top, NSLayoutAttribute::Right,
                NSLayoutAttribute::Bottom}};
    Item size{*this, {NSLayoutAttribute::Width, NSLayoutAttribute::Height}};
    Item center{*this, {NSLayoutAttribute::CenterX, NSLayoutAttribute::CenterY}};

    // The constraints described so far; a description that makes no sense is logged and left out.
    std::vector<std::shared_ptr<LayoutConstraint>> build() const;

private:
    UIView& m_view;
    std::deque<Description> m_descriptions;
};

} // namespace zembu
