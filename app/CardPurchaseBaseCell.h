#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// A row of the purchase form: its icon (25 x 25 at 25, 20), its small title (from 75, 20 on,
// 12 high) and a separator line along its bottom edge. Subclasses add the row's control in the
// control column under the title (`layoutControlColumn`). The form sets icon and title
// and gives the rows their heights.
class CardPurchaseBaseCell : public UITableViewCell {
public:
    // Not read by the form, which sizes its rows itself.
    static constexpr CGFloat properHeight = 74.0;
    // Rows are made by their classes' `create()`: creation from an archive stops the process.
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardPurchaseBaseCell"; }

    const std::shared_ptr<UIImageView>& imgView() const { return m_imgView; }
    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }

    // Answers for a quantity picker of one component of 7 rows; no picker is given a row, so
    // nothing asks these yet.
    int numberOfComponentsInPickerView() const { return 1; }
    int pickerView_numberOfRowsInComponent(int component) const { return 7; }
    CGFloat pickerView_rowHeightForComponent(int component) const { return 20.0; }
    std::string pickerView_titleForRow_forComponent(int row, int component) const { return "123"; }
    // In white: "500", "1000", "2000", "4000", "6000", "8000", "10000" for rows 0 to 6, else "500".
    NSAttributedString pickerView_attributedTitleForRow_forComponent(int row, int component) const;

protected:
    CardPurchaseBaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

    // The control column: from 75 points to the right edge, 10 points under the title.
    void layoutControlColumn(LayoutConstraintBuilder& layout) const;

private:
    std::shared_ptr<UIImageView> m_imgView;
    std::shared_ptr<UILabel> m_titleLabel;
};

} // namespace zembu
