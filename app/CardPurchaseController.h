#pragma once

#include "Utils/CardType.h"
#include "platform/uikit/UITableViewController.h"

#include <memory>
#include <string>

namespace zembu {

// The purchase form of one service, pushed by the home tab. So far the screen with its title and
// backdrop; the rows and the pay button come with the form itself.
class CardPurchaseController : public UITableViewController {
public:
    // init(cardType:), the one working initialiser.
    static std::shared_ptr<CardPurchaseController> create(CardType cardType);
    [[noreturn]] static void initWithStyle();
    [[noreturn]] static void initWithNibName_bundle();
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardPurchaseController"; }

    CardType cardType() const { return m_cardType; }

    void viewDidLoad() override;

private:
    explicit CardPurchaseController(CardType cardType) : m_cardType(cardType) {}

    const CardType m_cardType;
};

} // namespace zembu
