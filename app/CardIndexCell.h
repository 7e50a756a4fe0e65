#pragma once

#include "app/TileCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// A service row of the second home screen: the title on a tile 15 points shorter than the row,
// from its top, leaving a gap under it, and 20 points in from each side.
class CardIndexCell : public TileCell {
public:
    // The rows' height, one for the class: 90 until changed. The tile of a cell made afterwards
    // follows a change; cells made before keep theirs.
    static CGFloat height();
    static CGFloat getHeight() { return height(); }
    static void setHeight(CGFloat height);

    static std::shared_ptr<CardIndexCell> create(UITableViewCellStyle style = UITableViewCellStyle::Default,
                                                 std::optional<std::string> reuseIdentifier = std::nullopt);
    // Cells are made by `create()` only.
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardIndexCell"; }

private:
    CardIndexCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
};

} // namespace zembu
