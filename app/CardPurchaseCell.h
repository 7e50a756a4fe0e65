#pragma once

#include "app/TileCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// A row of the slide-over purchase panel: the title on a 48-point tile in the middle of the row,
// 20 points in from each side.
class CardPurchaseCell : public TileCell {
public:
    // The rows' height.
    static CGFloat getHeight() { return 60; }

    static std::shared_ptr<CardPurchaseCell> create(UITableViewCellStyle style = UITableViewCellStyle::Default,
                                                    std::optional<std::string> reuseIdentifier = std::nullopt);
    // Cells are made by `create()` only.
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardPurchaseCell"; }

private:
    CardPurchaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
};

} // namespace zembu
