#include "app/CardPurchaseController.h"

#include "Utils/UIColor+Zembu.h"
#include "app/Constants.h"
#include "platform/uikit/UIImageView.h"

namespace zembu {

std::shared_ptr<CardPurchaseController> CardPurchaseController::create(CardType cardType) {
    return std::shared_ptr<CardPurchaseController>(new CardPurchaseController(cardType));
}

void CardPurchaseController::initWithStyle() {
    fatalUnimplementedInitializer("Zembu.CardPurchaseController", "init(style:)");
}

void CardPurchaseController::initWithNibName_bundle() {
    fatalUnimplementedInitializer("Zembu.CardPurchaseController", "init(nibName:bundle:)");
}

void CardPurchaseController::initWithCoder() {
    fatalInitCoderNotImplemented();
}

void CardPurchaseController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    navigationItem()->setTitle(zembu::title(m_cardType));
    auto table = tableView();
    table->setBackgroundColor(UIColorFromHex(0x1D1D26));
    table->setScrollEnabled(false);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    auto background = UIImageView::create(CGRect(0, 0, ScreenWidth(), ScreenHeight()));
    background->setImage(UIImage::imageNamed("background.png"));
    background->setAlpha(0.7);
    table->setBackgroundView(background);
}

} // namespace zembu
