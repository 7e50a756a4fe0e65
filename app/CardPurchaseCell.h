#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// A row of the slide-over purchase panel: the title centred on a translucent white tile, 48
// points high in the middle of the row and 20 points in from each side, that lights up while a
// finger is on the row.
class CardPurchaseCell : public UITableViewCell {
public:
    // The rows' height.
    static CGFloat getHeight() { return 60; }

    static std::shared_ptr<CardPurchaseCell> create(UITableViewCellStyle style = UITableViewCellStyle::Default,
                                                    std::optional<std::string> reuseIdentifier = std::nullopt);
    // Cells are made by `create()` only.
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardPurchaseCell"; }

    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIView>& wrapView() const { return m_wrapView; }

    void setTitle(std::string title) { m_titleLabel->setText(std::move(title)); }
    // The tile's own highlight instead of the platform's: alpha 0.3 while highlighted, else 0.1.
    void setHighlighted(bool highlighted, bool animated) override;

private:
    CardPurchaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIView> m_wrapView;
};

} // namespace zembu
