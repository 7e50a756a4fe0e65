/*
 * Builds and fills one row of the records tab. The constructor lays out the card, tint, accent
 * line, avatar and three labels once per cell. `setRecord` then only swaps the avatar image and
 * the label texts, so a reused cell keeps its layout and its accent colour. The texts come from
 * the RecordText helpers.
 */
#include "app/RecordCell.h"

#include "Utils/Random.h"
#include "Utils/UIColor+Zembu.h"
#include "app/RecordText.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/ImageLoading.h"

namespace zembu {

namespace {

// The shared label look: clear background, 14-point Avenir-Book and white text. Only the alignment
// differs between labels.
std::shared_ptr<UILabel> makeLabel(NSTextAlignment alignment) {
    auto label = UILabel::create();
    label->setTextAlignment(alignment);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::fontWithName("Avenir-Book", 14));
    label->setTextColor(UIColorFromHex(0xffffff));
    return label;
}

} // namespace

std::shared_ptr<RecordCell> RecordCell::create(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<RecordCell>(new RecordCell(style, std::move(reuseIdentifier)));
}

RecordCell::RecordCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::clearColor());
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    // The card: 20 points free on each side and 10 below it in the 100-point row.
    wrapView = UIView::create();
    wrapView->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(wrapView);
    // The card is sized against the cell itself, not against the content view it is added to.
    wrapView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.centerX.equalTo(*this);
        layout.top.equalTo(*this);
        layout.height.equalTo(90);
        layout.width.equalTo(*this).offset(-40);
    });

    auto tint = UIView::create();
    tint->setBackgroundColor(UIColor::whiteColor());
    tint->setAlpha(0.1);
    wrapView->addSubview(tint);
    // The tint is a separate view at 10% alpha rather than the card's own alpha, so the avatar and
    // labels on the card stay fully opaque.
    tint->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(wrapView); });

    leftLine = UIView::create();
    // The first colour is listed twice: it comes up half the time.
    leftLine->setBackgroundColor(UIColorFromHex(Random::randomElement<std::int64_t>({0x50d2c2, 0x50d2c2, 0xfcab53, 0xff3366})));
    wrapView->addSubview(leftLine);
    leftLine->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(wrapView);
        layout.top.equalTo(wrapView);
        layout.bottom.equalTo(wrapView);
        layout.width.equalTo(2);
    });

    avatarView = UIImageView::create();
    // A radius of 12.5 is half the 25-point size set below, which makes the avatar round; clipping
    // cuts the image itself to that shape.
    avatarView->layer()->setCornerRadius(12.5);
    avatarView->setClipsToBounds(true);
    wrapView->addSubview(avatarView);
    avatarView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.size.equalTo(CGSize{25, 25});
        layout.left.equalTo(wrapView).offset(17.5);
        layout.top.equalTo(wrapView).offset(15);
    });

    detailLabel = makeLabel(NSTextAlignment::Left);
    wrapView->addSubview(detailLabel);
    detailLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        // Starts 10 points right of the avatar, runs to the card's right edge and is centred on
        // the avatar vertically.
        layout.left.equalTo(avatarView->rightAnchor()).offset(10);
        layout.right.equalTo(wrapView);
        layout.height.equalTo(20);
        layout.centerY.equalTo(avatarView);
    });

    statusLabel = makeLabel(NSTextAlignment::Left);
    wrapView->addSubview(statusLabel);
    statusLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(avatarView);
        layout.width.equalTo(60);
        layout.height.equalTo(20);
        // Sits 15 points above the card's bottom, mirroring the avatar's 15 from the top. In the
        // 90-point card the avatar spans 15 to 40, the detail label 17.5 to 37.5 and the status
        // label 55 to 75.
        layout.bottom.equalTo(wrapView).offset(-15);
    });

    timeLabel = makeLabel(NSTextAlignment::Right);
    // Added to the cell, not the card, but its constraints tie it to the status label's row and to
    // 17.5 in from the card's right edge. That inset matches the avatar's left inset.
    addSubview(timeLabel);
    timeLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(statusLabel->rightAnchor());
        layout.right.equalTo(wrapView).offset(-17.5);
        layout.height.equalTo(20);
        layout.centerY.equalTo(statusLabel);
    });
}

void RecordCell::setRecord(const JsonValue& record) {
    showRemoteImage(avatarView, NSURL::URLWithString(avatarAddress(record["account"].stringValue())),
                    UIImage::imageNamed("default_avatar.jpeg"));
    detailLabel->setText(recordDetailText(record));
    statusLabel->setText(recordStatusText(record["status"].intValue()));
    timeLabel->setText(recordTimeText(record["create_time"].stringValue()));
}

} // namespace zembu
