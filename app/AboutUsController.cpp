/*
 * Builds the about screen's table in viewDidLoad. It sets a dimmed background image and a clear
 * header, with the rounded app icon centred 20 points from the top and the name-and-version label
 * 10 points below it. An empty footer follows, and since the table reports zero rows, the header
 * is all it shows.
 */
#include "app/AboutUsController.h"

#include "Utils/UIColor+Zembu.h"
#include "app/Constants.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace zembu {

void AboutUsController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(UIColorFromHex(0x1d1d26));
    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    // At 0.7 alpha, the dark 0x1d1d26 table colour shows through the image.
    background->setAlpha(0.7);
    table->setBackgroundView(background);

    auto header = UIView::create(CGRect(0, 0, ScreenSize().width, 300));
    header->setBackgroundColor(UIColor::clearColor());

    auto icon = UIImageView::create(UIImage::imageNamed("Icon-76.png"));
    icon->setBackgroundColor(UIColor::clearColor());
    // Masking to bounds is what makes the 15-point corner radius cut the icon's image.
    icon->layer()->setCornerRadius(15);
    icon->layer()->setMasksToBounds(true);
    header->addSubview(icon);
    icon->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.width.equalTo(76);
        layout.height.equalTo(76);
        layout.centerX.equalTo(header);
        layout.top.equalTo(header).offset(20);
    });

    auto name = UILabel::create();
    name->setBackgroundColor(UIColor::clearColor());
    name->setTextColor(UIColorFromHex(0xffffff));
    name->setTextAlignment(NSTextAlignment::Center);
    name->setFont(UIFont::systemFontOfSize(16));
    name->setText(AppName() + " v" + AppVersion());
    header->addSubview(name);
    name->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        // The label spans the full screen width with centred text, so the line sits under the
        // centred icon.
        layout.width.equalTo(ScreenWidth());
        layout.height.equalTo(20);
        layout.left.equalTo(header);
        layout.top.equalTo(icon->bottomAnchor()).offset(10);
    });

    table->setTableHeaderView(header);
    // A footer of no size: no empty rows under the header.
    table->setTableFooterView(UIView::create());
}

std::shared_ptr<UITableViewCell> AboutUsController::tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                                  const NSIndexPath& indexPath) {
    // Reuses a cell of the one identifier, and creates a default-style cell when none is queued.
    auto cell = tableView.dequeueReusableCellWithIdentifier("UITableViewCell");
    if (!cell)
        cell = UITableViewCell::create(UITableViewCellStyle::Default, "UITableViewCell");
    cell->textLabel()->setText(indexPath.row() == 0 ? "反馈" : "");
    return cell;
}

void AboutUsController::tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Deselects at once, with animation, so no row stays highlighted.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

} // namespace zembu
