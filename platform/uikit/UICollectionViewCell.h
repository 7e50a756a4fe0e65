#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// One item of a collection view. Subviews go into `contentView`, which fills the cell. The
// collection view highlights the item under a finger and selects it when the finger lifts;
// subclasses override `setSelected` (and `setHighlighted`) to show it, calling these to keep the state.
class UICollectionViewCell : public UIView {
public:
    static std::shared_ptr<UICollectionViewCell> create(const CGRect& frame = {});
    std::string className() const override { return "UICollectionViewCell"; }

    const std::shared_ptr<UIView>& contentView() const { return m_contentView; }
    // The identifier the cell was registered under; set when the collection view makes it.
    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    void layoutSubviews() override;

protected:
    explicit UICollectionViewCell(const CGRect& frame);

private:
    friend class UICollectionView;

    std::shared_ptr<UIView> m_contentView;
    std::optional<std::string> m_reuseIdentifier;
    bool m_selected = false;
    bool m_highlighted = false;
};

} // namespace zembu
