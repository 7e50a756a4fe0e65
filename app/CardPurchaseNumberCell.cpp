/*
 * Builds the quantity row: a column of ZSwitchCell options, one per product, which the row
 * rebuilds each time its products are set. create wraps each column in a shared pointer before
 * setUp runs, so the options' tap closures can hold the column weakly. A tap goes through
 * selectProduct, which records the tapped product and clears the other options. The row reads the
 * choice back from its current column.
 */
#include "app/CardPurchaseNumberCell.h"

#include "Utils/Log.h"

namespace zembu {

using CardNumberSelect = CardPurchaseNumberCell::CardNumberSelect;

std::shared_ptr<CardNumberSelect> CardNumberSelect::create(std::vector<CardProductId> productIds) {
    auto select = std::shared_ptr<CardNumberSelect>(new CardNumberSelect(std::move(productIds)));
    select->setUp();
    return select;
}

void CardNumberSelect::initWithFrame(const CGRect&) { fatalUnimplementedInitializer("CardNumberSelect", "init(frame:)"); }

void CardNumberSelect::initWithCoder() { fatalInitCoderNotImplemented(); }

CardNumberSelect::CardNumberSelect(std::vector<CardProductId> productIds)
    : UIView(CGRect{}), m_cardProductIds(std::move(productIds)) {}

// The options' closures refer back to the column, weakly: the column owns its options.
void CardNumberSelect::setUp() {
    // The closures hold weak references to the column and to the option itself, so they form no
    // cycle with the views that own them. A tap that arrives after either one is gone does
    // nothing.
    std::weak_ptr<CardNumberSelect> weakSelf = std::static_pointer_cast<CardNumberSelect>(shared_from_this());
    for (std::size_t i = 0; i < m_cardProductIds.size(); ++i) {
        auto productId = m_cardProductIds[i];
        auto option = ZSwitchCell::create(title(productId));
        option->setClickBlock([weakSelf, weakOption = std::weak_ptr<ZSwitchCell>(option), productId] {
            auto self = weakSelf.lock();
            auto tapped = weakOption.lock();
            if (self && tapped)
                self->selectProduct(*tapped, productId);
        });
        addSubview(option);
        option->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.width.equalTo(240);
            layout.height.equalTo(15);
            layout.left.equalTo(*this);
            // Options stack 25 points apart below a 10-point top margin: with three products they
            // sit at 10, 35 and 60.
            layout.top.equalTo(*this).offset(10 + 25 * CGFloat(i));
        });
        m_cardProductCells.push_back(option);
        // The last option starts selected, so a column with products always has a choice. An empty
        // product list leaves the choice absent.
        if (i + 1 == m_cardProductIds.size()) {
            option->setSelected(true);
            m_selectedProductId = productId;
        }
    }
}

void CardNumberSelect::selectProduct(const ZSwitchCell& tapped, CardProductId productId) {
    log.debug("");
    // The tapped option is found by comparing addresses. Its own selected state is left to the
    // option; only the others are cleared here.
    for (const auto& option : m_cardProductCells) {
        if (option.get() == &tapped)
            m_selectedProductId = productId;
        else
            option->setSelected(false);
    }
}

std::shared_ptr<CardPurchaseNumberCell> CardPurchaseNumberCell::create() {
    return std::shared_ptr<CardPurchaseNumberCell>(new CardPurchaseNumberCell);
}

void CardPurchaseNumberCell::setCardProductIds(std::vector<CardProductId> productIds) {
    m_cardProductIds = std::move(productIds);
    // The old column is removed from the view before the new one is added, so only the newest
    // column is shown and read.
    if (m_select)
        m_select->removeFromSuperview();
    m_select = CardNumberSelect::create(m_cardProductIds);
    contentView()->addSubview(m_select);
    m_select->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layoutControlColumn(layout);
        layout.bottom.equalTo(*contentView());
    });
}

std::optional<CardProductId> CardPurchaseNumberCell::selectedProductId() const {
    // The choice is read from the current column, so a selection made before the last
    // setCardProductIds call is gone.
    return m_select ? m_select->selectedProductId() : std::nullopt;
}

} // namespace zembu
