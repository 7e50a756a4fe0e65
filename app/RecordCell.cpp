#include "app/RecordCell.h"

#include "Utils/Random.h"
#include "Utils/UIColor+Zembu.h"
#include "app/RecordText.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/ImageLoading.h"

namespace zembu {

namespace {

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
    wrapView->makeConstraints([&](ConstraintMaker& make) {
        make.centerX.equalTo(*this);
        make.top.equalTo(*this);
        make.height.equalTo(90);
        make.width.equalTo(*this).offset(-40);
    });

    auto tint = UIView::create();
    tint->setBackgroundColor(UIColor::whiteColor());
    tint->setAlpha(0.1);
    wrapView->addSubview(tint);
    tint->makeConstraints([&](ConstraintMaker& make) { make.edges.equalTo(wrapView); });

    leftLine = UIView::create();
    // The first colour is listed twice: it comes up half the time.
    leftLine->setBackgroundColor(UIColorFromHex(Random::randomElement<std::int64_t>({0x50d2c2, 0x50d2c2, 0xfcab53, 0xff3366})));
    wrapView->addSubview(leftLine);
    leftLine->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(wrapView);
        make.top.equalTo(wrapView);
        make.bottom.equalTo(wrapView);
        make.width.equalTo(2);
    });

    avatarView = UIImageView::create();
    avatarView->layer()->setCornerRadius(12.5);
    avatarView->setClipsToBounds(true);
    wrapView->addSubview(avatarView);
    avatarView->makeConstraints([&](ConstraintMaker& make) {
        make.size.equalTo(CGSize{25, 25});
        make.left.equalTo(wrapView).offset(17.5);
        make.top.equalTo(wrapView).offset(15);
    });

    detailLabel = makeLabel(NSTextAlignment::Left);
    wrapView->addSubview(detailLabel);
    detailLabel->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(avatarView->rightAnchor()).offset(10);
        make.right.equalTo(wrapView);
        make.height.equalTo(20);
        make.centerY.equalTo(avatarView);
    });

    statusLabel = makeLabel(NSTextAlignment::Left);
    wrapView->addSubview(statusLabel);
    statusLabel->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(avatarView);
        make.width.equalTo(60);
        make.height.equalTo(20);
        make.bottom.equalTo(wrapView).offset(-15);
    });

    timeLabel = makeLabel(NSTextAlignment::Right);
    addSubview(timeLabel);
    timeLabel->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(statusLabel->rightAnchor());
        make.right.equalTo(wrapView).offset(-17.5);
        make.height.equalTo(20);
        make.centerY.equalTo(statusLabel);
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
