#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// The look of the second home screen's rows: a title in white "Avenir-Book", centred on a
// translucent white tile (alpha 0.1) that lights up (alpha 0.3) while a finger is on the row, in
// place of the platform's highlight. Tile and title sit on the cell itself, not in its content
// view; each subclass places the tile.
class TileCell : public UITableViewCell {
public:
    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIView>& wrapView() const { return m_wrapView; }

    void setTitle(std::string title) { m_titleLabel->setText(std::move(title)); }
    void setHighlighted(bool highlighted, bool animated) override;

protected:
    TileCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier, CGFloat fontSize);

private:
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIView> m_wrapView;
};

} // namespace zembu
