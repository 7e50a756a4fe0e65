/*
 * Settings table of three fixed rows: EntryTitles gives both the row count and each title, and the
 * selection switch uses the same row indices to choose the screen to push. viewDidLoad lays a
 * dimmed image behind the table and rasterises both at the screen's scale. Reordering the titles
 * means reordering the switch cases to match.
 */
#include "app/ProfileController.h"

#include "Utils/UIColor+Zembu.h"
#include "app/AboutUsController.h"
#include "app/Constants.h"
#include "app/ProfileCell.h"
#include "app/RKWebViewController.h"
#include "platform/clients/analytics/AnalyticsFeedback.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

#include <array>

namespace zembu {

namespace {

constexpr const char* CellIdentifier = "ProfileCell";
constexpr std::array<const char*, 3> EntryTitles{"常见问题", "关于我们", "反馈建议"};

} // namespace

void ProfileController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    auto table = tableView();
    table->setBackgroundColor(UIColorFromHex(0x1d1d26));
    // A footer of no size: no separators under the last entry.
    table->setTableFooterView(UIView::create());

    // Rasterised layers are cached at this scale, so on a 2× or 3× screen the cached bitmap
    // matches the pixel density instead of blurring.
    CGFloat scale = UIScreen::mainScreen().scale();
    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    background->setAlpha(0.7);
    background->layer()->setShouldRasterize(true);
    background->layer()->setRasterizationScale(scale);
    table->setBackgroundView(background);
    table->setSeparatorColor(*UIColorFromHexString("#FFF", 0.1f));
    table->layer()->setShouldRasterize(true);
    table->layer()->setRasterizationScale(scale);
}

void ProfileController::viewDidAppear(bool animated) {
    UITableViewController::viewDidAppear(animated);
    navigationItem()->setTitle("设置");
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::create("设置", UIBarButtonItemStyle::Plain, nullptr, ""));
}

int ProfileController::tableView_numberOfRowsInSection(UITableView&, int) {
    return int(EntryTitles.size());
}

std::shared_ptr<UITableViewCell> ProfileController::tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                                    const NSIndexPath& indexPath) {
    // A free ProfileCell is reused under the same identifier; a new one is made only when none is
    // free.
    auto cell = tableView.dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = ProfileCell::create(UITableViewCellStyle::Default, CellIdentifier);
    cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
    // Only rows 0 to 2 get a title from EntryTitles.
    if (indexPath.row() >= 0 && indexPath.row() < int(EntryTitles.size()))
        cell->textLabel()->setText(EntryTitles[indexPath.row()]);
    return cell;
}

CGFloat ProfileController::tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return 60;
}

void ProfileController::tableView_didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    std::shared_ptr<UIViewController> screen;
    switch (indexPath.row()) {
    case 0:
        // The FAQ page is the server base URL with "/faq" appended.
        screen = RKWebViewController::create(ServerBaseURL() + "/faq");
        break;
    case 1:
        screen = AboutUsController::create();
        break;
    case 2:
        screen = AnalyticsFeedback::feedbackViewController();
        break;
    default:
        return;
    }
    auto navigation = navigationController();
    // A null screen or a missing navigation controller pushes nothing.
    if (!screen || !navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

} // namespace zembu
