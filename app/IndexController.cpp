/*
 * Builds the home tab's screen in viewDidLoad: a dimmed backdrop, a segmented control with one
 * title per platform, and a paging scroll view holding one CardCollectionView per platform, each
 * one screen width further right. The segment's index-change block and the pager's deceleration
 * callback keep the two in step: a tap scrolls to index × screen width, and a finished swipe
 * divides the offset back into an index and selects that segment. A tile's block pushes a
 * CardPurchaseController for the tapped card type. platforms and cardTypeDict are filled before
 * the titles and grids are built from them.
 */
#include "app/IndexController.h"

#include "External/RKSegmentedControl/RKSegmentedControl.h"
#include "Utils/Log.h"
#include "Utils/RKEnv.h"
#include "Utils/UIColor+Zembu.h"
#include "Utils/UIImage+Zembu.h"
#include "app/CardCollectionView.h"
#include "app/CardPurchaseController.h"
#include "app/Constants.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"

namespace zembu {

const SelectorTable& IndexController::selectorTable() const {
    // Chained to the view controller's table so the notification centre can reach
    // updateOnlineParams by name; the static is built once and shared by every instance.
    static const SelectorTable table(&UIViewController::selectorTable(),
                                     {{"updateOnlineParams", SelectorTable::method(&IndexController::updateOnlineParams)}});
    return table;
}

void IndexController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColorFromHex(0x1d1d26));
    // Only when inside a navigation controller: the bar gets an image of white at 10 % alpha, the
    // screen's width and 64 points tall.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setBackgroundImage(
            imageWithColor(*UIColorFromHexString("#ffffff", 0.1f), CGRect(0, 0, ScreenWidth(), 64)),
            UIBarMetrics::Default);

    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    background->setAlpha(0.7);
    root->addSubview(background);
    // Added first, so the control and pager added later sit above it.
    background->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(root); });

    // Other maps to an empty list, so its page is a grid with no tiles.
    cardTypeDict = std::map<CardPlatform, std::vector<CardType>>{
        {CardPlatform::QQ,
         {CardType::QQZan, CardType::QQQuan, CardType::QQShuo, CardType::QQRenqi, CardType::QQZhuye}},
        {CardPlatform::Other, {}},
    };
    platforms = std::vector<CardPlatform>{CardPlatform::QQ, CardPlatform::Other};

    std::vector<std::string> titles;
    // Titles follow the order of platforms, so segment i and page i stand for the same platform.
    for (auto platform : *platforms)
        titles.push_back(zembu::title(platform));
    segmentedControl = RKSegmentedControl::create(titles);
    segmentedControl->setBackgroundColor(UIColorFromHexString("#ffffff", 0.1f));
    // The blocks are held by subviews of this controller's view; capturing it weakly keeps them
    // from holding the controller alive, and a call after it is gone does nothing.
    std::weak_ptr<IndexController> weakSelf = std::static_pointer_cast<IndexController>(shared_from_this());
    segmentedControl->setIndexChangeBlock([weakSelf](int index) {
        if (auto self = weakSelf.lock())
            self->turnToPage(index);
    });
    root->addSubview(segmentedControl);
    segmentedControl->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(root);
        layout.right.equalTo(root);
        // 64 points down, the same height as the bar image set above.
        layout.top.equalTo(root).offset(64);
        layout.height.equalTo(55);
    });

    // Registered as shared, since the centre stores the observer and calls updateOnlineParams by
    // selector.
    NSNotificationCenter::defaultCenter().addObserver(shared_from_this(), "updateOnlineParams",
                                                      kOnlineConfigDidFinishedNotification);

    // Three pages for the two platforms: the third stays empty.
    scrollView = UIScrollView::create();
    scrollView->setBackgroundColor(UIColor::clearColor());
    scrollView->setContentSize({ScreenWidth() * 3.0, 0});
    // Paging with a pager one screen wide puts page n at x = n × ScreenWidth, which both
    // turnToPage and scrollViewDidEndDecelerating rely on.
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setDelegate(std::static_pointer_cast<IndexController>(shared_from_this()));
    root->addSubview(scrollView);
    scrollView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(root);
        layout.width.equalTo(ScreenWidth());
        layout.top.equalTo(segmentedControl->bottomAnchor());
        layout.bottom.equalTo(root).offset(-48);
    });

    for (std::size_t i = 0; i < platforms->size(); ++i) {
        auto grid = CardCollectionView::create({});
        // cardTypeDict has a key for every entry of platforms, so this lookup never inserts.
        grid->cardTypes = (*cardTypeDict)[(*platforms)[i]];
        grid->clickButtonBlock = [weakSelf](CardType cardType) {
            if (auto self = weakSelf.lock())
                self->openService(cardType);
        };
        scrollView->addSubview(grid);
        grid->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            // Page i's grid starts at i × ScreenWidth; with a 375-point screen the Other grid (i =
            // 1) starts at x = 375.
            layout.left.equalTo(scrollView).offset(CGFloat(i) * ScreenWidth());
            layout.width.equalTo(ScreenWidth());
            layout.top.equalTo(segmentedControl->bottomAnchor());
            layout.bottom.equalTo(root).offset(-50);
        });
    }
}

void IndexController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Set on every appearance; the "首页" back item is what screens pushed from here show as their
    // back button.
    navigationItem()->setTitle(AppName());
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::create("首页", UIBarButtonItemStyle::Plain, nullptr, ""));
}

void IndexController::turnToPage(int index) {
    // Index 1 scrolls to x = ScreenWidth, animated.
    scrollView->setContentOffset({index * ScreenWidth(), 0}, true);
}

void IndexController::scrollViewDidEndDecelerating(UIScrollView& pager) {
    // Truncating division: an offset of 375 on a 375-point screen gives page 1, and the last page
    // of three gives 2.
    int page = int(pager.contentOffset().x / ScreenWidth());
    log.debug("翻到第" + std::to_string(page) + "页");
    // The third page has no segment: the stripe moves past the last one and none is marked.
    segmentedControl->setSelectedSegmentIndex(page, true);
}

// Without a navigation controller a tile tap does nothing; the pushed form hides the tab bar.
void IndexController::openService(CardType cardType) {
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto form = CardPurchaseController::create(cardType);
    form->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(form, true);
}

} // namespace zembu
