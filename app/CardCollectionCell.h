#pragma once

#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UILabel.h"

#include <memory>
#include <string>

namespace zembu {

// One service tile of the grid: the service's title, white, centred on a faint white tile that
// lightens while selected.
class CardCollectionCell : public UICollectionViewCell {
public:
    static std::shared_ptr<CardCollectionCell> create(const CGRect& frame);
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardCollectionCell"; }

    std::shared_ptr<UILabel> titleLabel;

    void setSelected(bool selected) override;

private:
    explicit CardCollectionCell(const CGRect& frame);
};

} // namespace zembu
