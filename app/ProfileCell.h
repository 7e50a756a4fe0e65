#pragma once

#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// One entry of the settings list: white text on the screen's backdrop; while a finger is on it
// the row is tinted white at 10 %, and that tint is its whole highlight.
class ProfileCell : public UITableViewCell {
public:
    static std::shared_ptr<ProfileCell> create(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string className() const override { return "ProfileCell"; }

    void setHighlighted(bool highlighted, bool animated) override;

private:
    ProfileCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
};

} // namespace zembu
