#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zembu {

class UIView;

enum class NSLayoutAttribute { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };

// One attribute of one view, as the other side of a constraint.
struct LayoutAnchor {
    const UIView* view = nullptr;
    NSLayoutAttribute attribute = NSLayoutAttribute::Left;
};

// first.attribute = multiplier × second.attribute + constant; without a second item,
// first.attribute = constant (sizes only). The first item owns the constraint. The second item may
// sit anywhere in the same window (another branch of the tree too); while it is not in the first
// item's tree the constraint takes no part in layout.
class LayoutConstraint {
public:
    LayoutConstraint(const UIView& first, NSLayoutAttribute firstAttribute, std::optional<LayoutAnchor> second,
                     CGFloat multiplier, CGFloat constant);

    const UIView& firstItem() const { return *m_first; }
    NSLayoutAttribute firstAttribute() const { return m_firstAttribute; }
    // The second item's address and serial: the serial tells a live view from one made later at
    // the same address, so a constraint never reaches a view that has gone.
    const UIView* secondItem() const { return m_second; }
    std::uint64_t secondSerial() const { return m_secondSerial; }
    NSLayoutAttribute secondAttribute() const { return m_secondAttribute; }
    CGFloat multiplier() const { return m_multiplier; }
    CGFloat constant() const { return m_constant; }

    // "UILabel.left = UIImageView.right × 1 + 10"
    std::string description() const;

    // Set once the layout has logged this constraint as conflicting, so the log says it once.
    bool reportedConflict = false;

private:
    const UIView* m_first;
    NSLayoutAttribute m_firstAttribute;
    const UIView* m_second = nullptr;
    std::uint64_t m_secondSerial = 0;
    NSLayoutAttribute m_secondAttribute = NSLayoutAttribute::Left;
    CGFloat m_multiplier = 1;
    CGFloat m_constant = 0;
};

bool isHorizontal(NSLayoutAttribute attribute);
bool isSize(NSLayoutAttribute attribute);
const char* attributeName(NSLayoutAttribute attribute);

} // namespace zembu
