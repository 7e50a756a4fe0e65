#pragma once

#include "Utils/CardPlatform.h"
#include "Utils/CardType.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class RKSegmentedControl;

// The home tab: the social platforms as segments over a horizontal pager with one page of
// service tiles per platform. Segment taps turn the pages, swipes move the segment selection, and
// a tile opens the purchase form of its service.
class IndexController : public UIViewController, public UIScrollViewDelegate {
public:
    static std::shared_ptr<IndexController> create() { return std::shared_ptr<IndexController>(new IndexController); }
    std::string className() const override { return "IndexController"; }
    const SelectorTable& selectorTable() const override;

    std::optional<std::vector<CardPlatform>> platforms;
    std::optional<std::map<CardPlatform, std::vector<CardType>>> cardTypeDict;
    int numLeadingWidth = 50;
    std::shared_ptr<RKSegmentedControl> segmentedControl;
    std::shared_ptr<UIScrollView> scrollView; // the pager

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Online parameters arrived: nothing on this screen depends on them (the grids reload themselves).
    void updateOnlineParams() {}
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

private:
    IndexController() = default;

    void turnToPage(int index);
    void openService(CardType cardType);
};

} // namespace zembu
