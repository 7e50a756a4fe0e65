#pragma once

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// Default: one text label. Value1: the text on the left, the detail in grey on the right.
// Subtitle: the text with a smaller detail line under it.
enum class UITableViewCellStyle { Default, Value1, Subtitle };

enum class UITableViewCellAccessoryType { None, DisclosureIndicator };

// The look of a touched or selected row: none, or the platform's grey (blue is grey since the
// flat look).
enum class UITableViewCellSelectionStyle { None, Blue, Gray, Default };

// One row of a table. Subviews go into `contentView`, which fills the cell but for the accessory
// at its right end. The table calls `setHighlighted` when a finger comes down on the row and
// again when it lifts, then `setSelected`; subclasses may override both to draw their own look
// (without calling these, the platform's grey does not show). Cells are white by default.
class UITableViewCell : public UIView {
public:
    static std::shared_ptr<UITableViewCell> create(UITableViewCellStyle style = UITableViewCellStyle::Default,
                                                   std::optional<std::string> reuseIdentifier = std::nullopt);
    std::string className() const override { return "UITableViewCell"; }

    UITableViewCellStyle style() const { return m_style; }
    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    // Made in the content view on first use.
    std::shared_ptr<UILabel> textLabel();
    // Null in the default style.
    std::shared_ptr<UILabel> detailTextLabel();

    UITableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // A view of the program's own in place of the accessory type's; null unless one was set.
    const std::shared_ptr<UIView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<UIView> view);

    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style);

    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated);

    void layoutSubviews() override;

protected:
    UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);

private:
    friend class UITableView;

    // The line along the bottom edge, in the table's separator colour; none when absent.
    void setSeparatorColor(std::optional<UIColor> colour);
    // The accessory shown now: the program's view, else the accessory type's.
    std::shared_ptr<UIView> currentAccessory() const;
    void updateAccessory();
    void updateSelectedBackground();
    void layoutLabels(const CGRect& content);

    UITableViewCellStyle m_style;
    std::optional<std::string> m_reuseIdentifier;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UIView> m_selectedBackground;
    std::shared_ptr<UIView> m_separator;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UILabel> m_detailTextLabel;
    UITableViewCellAccessoryType m_accessoryType = UITableViewCellAccessoryType::None;
    std::shared_ptr<UIView> m_disclosureIndicator;
    std::shared_ptr<UIView> m_accessoryView;
    UITableViewCellSelectionStyle m_selectionStyle = UITableViewCellSelectionStyle::Default;
    bool m_highlighted = false;
    bool m_selected = false;
};

} // namespace zembu
