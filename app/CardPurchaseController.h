#pragma once

#include "Utils/CardProductId.h"
#include "Utils/CardType.h"
#include "app/CardPurchaseInputCell.h"
#include "app/CardPurchaseNumberCell.h"
#include "app/CardPurchaseSwitchCell.h"
#include "platform/uikit/UITableViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace zembu {

// The purchase form of one service: the account row, the quantity row and the payment row over a
// wide button. The button checks the account (more than 4 user-perceived characters) and then
// either claims the free rate offer ("圈圈赞99+" while the online parameters offer it: a free
// order kept and posted, then rated, the store page opened) or hands account, product and payment method to
// the payment coordinator, which shows every outcome itself.
//
// The three rows are made once, with the form, and handed to the table as they are, so what the
// user typed or picked stays. Options and the preselected product are fixed at creation, title and
// button text when the view loads; the rows shown and the pay action ask the offer afresh.
class CardPurchaseController : public UITableViewController {
public:
    // init(cardType:); the caller pushes the form.
    static std::shared_ptr<CardPurchaseController> create(CardType cardType);
    // Forms are made for a service only: the inherited initialisers stop the process.
    [[noreturn]] static void initWithStyle(UITableViewStyle style);
    [[noreturn]] static void initWithNibName_bundle();
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardPurchaseController"; }
    const SelectorTable& selectorTable() const override;

    CardType cardType() const { return m_cardType; }
    const std::shared_ptr<CardPurchaseInputCell>& inputCell() const { return m_inputCell; }
    const std::shared_ptr<CardPurchaseNumberCell>& numberCell() const { return m_numberCell; }
    const std::shared_ptr<CardPurchaseSwitchCell>& purchaseCell() const { return m_purchaseCell; }

    // What the form sells for its service now; none for a service without products.
    std::vector<CardProductId> cardProductIds() const;
    // The rows now: without the payment row while the free offer is on.
    std::vector<std::shared_ptr<CardPurchaseBaseCell>> cells() const;

    void viewDidLoad() override;
    // The button's action ("purchase:"); the sender is ignored.
    void purchase(const Id& sender);

    int tableView_numberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override;
    CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool tableView_shouldHighlightRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override {
        return false;
    }

private:
    explicit CardPurchaseController(CardType cardType);

    // The service's free offer is on now.
    bool offersRateForFree() const;
    // A text-only overlay on the form for a second, then `afterwards`.
    void showBriefly(const std::string& text, std::function<void()> afterwards = {});
    void claimRateOffer(const std::string& account);

    const CardType m_cardType;
    std::shared_ptr<CardPurchaseInputCell> m_inputCell;
    std::shared_ptr<CardPurchaseNumberCell> m_numberCell;
    std::shared_ptr<CardPurchaseSwitchCell> m_purchaseCell;
};

} // namespace zembu
