/*
 * Collects constraint descriptions for one view and turns them into constraints in one pass. An
 * Item holds a set of attributes; each equalTo appends a Description to the builder and returns
 * it, so offset, inset and multipliedBy chain onto it. build expands each description into one
 * constraint per attribute. Any description it cannot express is logged and left out, and the rest
 * are still built.
 */
#include "platform/uikit/LayoutConstraintBuilder.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UIView.h"

namespace zembu {

LayoutConstraintBuilder::LayoutConstraintBuilder(UIView& view) : m_view(view) {}

// These setters only record values; build combines offset and inset for each attribute.
LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Description::offset(CGFloat amount) {
    offsetAmount = amount;
    return *this;
}

LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Description::inset(CGFloat amount) {
    insetAmount = amount;
    return *this;
}

LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Description::multipliedBy(CGFloat factor) {
    multiplier = factor;
    return *this;
}

// Each description copies the item's attributes, so one item can be related to several targets.
LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Item::add() {
    auto& description = m_builder.m_descriptions.emplace_back();
    description.attributes = m_attributes;
    return description;
}

// Only the view is set; build pairs each listed attribute with the same attribute of that view.
LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Item::equalTo(const UIView& view) {
    auto& description = add();
    description.other = &view;
    return description;
}

// The anchor names the other attribute, so build accepts it only when this side lists exactly one
// attribute.
LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Item::equalTo(LayoutAnchor anchor) {
    auto& description = add();
    description.target = Description::Target::Anchor;
    description.other = anchor.view;
    description.otherAttribute = anchor.attribute;
    return description;
}

// One number serves as both width and height: equalTo(44) on width and height gives 44×44.
LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Item::equalTo(CGFloat constant) {
    return equalTo(CGSize{constant, constant});
}

LayoutConstraintBuilder::Description& LayoutConstraintBuilder::Item::equalTo(CGSize size) {
    auto& description = add();
    description.target = Description::Target::Constant;
    description.constants = size;
    return description;
}

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraintBuilder::build() const {
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    // Logs why a description is skipped, naming the constrained view's class.
    auto refuse = [this](const std::string& why) {
        platformLog.error("constraint of " + m_view.className() + " left out: " + why);
    };
    for (const auto& description : m_descriptions) {
        using Target = Description::Target;
        const UIView* other = description.other;
        // A null view or anchor view leaves nothing to measure against.
        if ((description.target == Target::View || description.target == Target::Anchor) && !other) {
            refuse("no view to relate to");
            continue;
        }
        if (description.target == Target::Anchor && description.attributes.size() != 1) {
            refuse("an anchor pairs with one attribute");
            continue;
        }
        for (NSLayoutAttribute attribute : description.attributes) {
            // Inset moves edges inward, while offset adds to every attribute alike. For example,
            // inset(10).offset(2) gives left and top +12 and right and bottom −8; centres and
            // sizes get only the 2.
            CGFloat constant = description.offsetAmount;
            if (attribute == NSLayoutAttribute::Left || attribute == NSLayoutAttribute::Top)
                constant += description.insetAmount;
            if (attribute == NSLayoutAttribute::Right || attribute == NSLayoutAttribute::Bottom)
                constant -= description.insetAmount;
            if (description.target == Target::Constant) {
                // A fixed position would have nothing to measure from, so only width and height
                // take constants. They are stored with no second item and a multiplier of 1,
                // whatever multipliedBy set.
                if (!isSize(attribute)) {
                    refuse(std::string("a fixed ") + attributeName(attribute) +
                           " needs a view to measure from");
                    continue;
                }
                // Example: equalTo(CGSize{100, 40}) with offset(4) on width and height gives width
                // 104 and height 44.
                CGFloat size = attribute == NSLayoutAttribute::Width ? description.constants.width
                                                                     : description.constants.height;
                constraints.push_back(
                    std::make_shared<LayoutConstraint>(m_view, attribute, std::nullopt, 1, size + constant));
                continue;
            }
            NSLayoutAttribute otherAttribute =
                description.target == Target::Anchor ? description.otherAttribute : attribute;
            // A horizontal attribute cannot equal a vertical one: left to top is refused, while
            // left to centerX is allowed.
            if (isHorizontal(attribute) != isHorizontal(otherAttribute)) {
                refuse(std::string(attributeName(attribute)) + " cannot equal " +
                       attributeName(otherAttribute));
                continue;
            }
            // The multiplier scales the other view's attribute, and the offset, adjusted by the
            // inset, is the constant.
            constraints.push_back(std::make_shared<LayoutConstraint>(
                m_view, attribute, LayoutAnchor{other, otherAttribute}, description.multiplier, constant));
        }
    }
    return constraints;
}

} // namespace zembu
