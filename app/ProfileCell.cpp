/*
 * Styles a settings row and replaces the platform's highlight with a tint of its own.
 */
#include "app/ProfileCell.h"

#include "Utils/UIColor+Zembu.h"

namespace zembu {

std::shared_ptr<ProfileCell> ProfileCell::create(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<ProfileCell>(new ProfileCell(style, std::move(reuseIdentifier)));
}

ProfileCell::ProfileCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    // No selection style: a tapped row keeps no lasting mark, only the brief tint.
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    setBackgroundColor(UIColor::clearColor());
    textLabel()->setFont(UIFont::fontWithName("Avenir-Book", 14));
    textLabel()->setTextColor(UIColor::whiteColor());
}

// Both the content view and any accessory view get the same tint, and clear restores them so the
// table's backdrop shows through.
void ProfileCell::setHighlighted(bool highlighted, bool) {
    // Not passed on: the platform's own highlight must not show.
    auto tint = highlighted ? UIColorFromHexString("#FFFFFF", 0.1f) : UIColor::clearColor();
    contentView()->setBackgroundColor(tint);
    if (auto accessory = accessoryView())
        accessory->setBackgroundColor(tint);
}

} // namespace zembu
