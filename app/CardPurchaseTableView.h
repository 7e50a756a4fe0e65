#pragma once

#include "Utils/CardProductId.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <vector>

namespace zembu {

class HomeController;
class PurchaseSwitch;

// The slide-over purchase panel of the second home screen: the products of the service the user
// tapped (section 0) and a "返回" row (section 1) that slides the screen back to its list. It is
// its own data source and delegate; the owner sets `cards`, then reloads.
//
// Header and footer follow "OnlineConfigDidFinishedNotification" only: the header is an empty
// 40-point band until a notification finds the online status on, which puts the payment-method
// switch there (and chooses "支付宝" on every such notification); "show_bmob" sets the payee note
// as footer. Nothing is taken away when a flag turns off again.
//
// Of the product rows only the free offer ("rate") acts: its first tap in the installation posts
// the free order for the number saved under AccountKey (remembered as "isRated" in the standard
// defaults), and every tap opens the store page.
class CardPurchaseTableView : public UITableView, public UITableViewDataSource, public UITableViewDelegate {
public:
    // init(): the panel with its empty header, observing the notification; no place yet.
    static std::shared_ptr<CardPurchaseTableView> create();
    // Panels are made by `create()` only: the inherited initialisers stop the process.
    [[noreturn]] static void initWithFrame_style(const CGRect& frame, UITableViewStyle style);
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardPurchaseTableView"; }
    const SelectorTable& selectorTable() const override;

    // The screen that owns the panel. Held weakly: the screen owns the panel through its view.
    std::shared_ptr<HomeController> controller() const { return m_controller.lock(); }
    void setController(std::weak_ptr<HomeController> controller) { m_controller = std::move(controller); }
    const std::shared_ptr<PurchaseSwitch>& purchaseSwitch() const { return m_purchaseSwitch; }
    void setPurchaseSwitch(std::shared_ptr<PurchaseSwitch> purchaseSwitch) { m_purchaseSwitch = std::move(purchaseSwitch); }
    // Setting does not reload.
    const std::vector<CardProductId>& cards() const { return m_cards; }
    void setCards(std::vector<CardProductId> cards) { m_cards = std::move(cards); }

    // The notification's selector: switch into the header, payee note as footer.
    void updateOnlineParams();

    int numberOfSectionsInTableView(UITableView& tableView) override { return 2; }
    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    CardPurchaseTableView();
    void setUp();
    void claimFreeOrder();

    std::weak_ptr<HomeController> m_controller;
    std::shared_ptr<PurchaseSwitch> m_purchaseSwitch;
    std::vector<CardProductId> m_cards;
};

} // namespace zembu
