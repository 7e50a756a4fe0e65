#pragma once

#include "Utils/CardProductId.h"
#include "app/CardPurchaseBaseCell.h"
#include "app/controls/ZSwitchCell.h"

#include <optional>
#include <vector>

namespace zembu {

// The quantity row: a column of radio options, one per product of the service, the last one
// preselected; exactly one is selected from then on.
class CardPurchaseNumberCell : public CardPurchaseBaseCell {
public:
    // The column of options: each 240 x 15, 25 points apart from 10 points down. A tap on an
    // option that is not selected selects it and clears the others; a tap on the selected one
    // does nothing.
    class CardNumberSelect : public UIView {
    public:
        // init(productIds:)
        static std::shared_ptr<CardNumberSelect> create(std::vector<CardProductId> productIds);
        // Columns are made from their products only: the inherited initialisers stop the process.
        [[noreturn]] static void initWithFrame(const CGRect& frame);
        [[noreturn]] static void initWithCoder();

        std::string className() const override { return "CardNumberSelect"; }

        // Absent only for a column without products.
        std::optional<CardProductId> selectedProductId() const { return m_selectedProductId; }
        const std::vector<CardProductId>& cardProductIds() const { return m_cardProductIds; }
        const std::vector<std::shared_ptr<ZSwitchCell>>& cardProductCells() const { return m_cardProductCells; }

    private:
        explicit CardNumberSelect(std::vector<CardProductId> productIds);
        void setUp();
        void selectProduct(const ZSwitchCell& tapped, CardProductId productId);

        std::optional<CardProductId> m_selectedProductId;
        std::vector<CardProductId> m_cardProductIds;
        std::vector<std::shared_ptr<ZSwitchCell>> m_cardProductCells;
    };

    // The plain init: the default style, no reuse identifier; no options until the products are set.
    static std::shared_ptr<CardPurchaseNumberCell> create();

    std::string className() const override { return "CardPurchaseNumberCell"; }

    const std::shared_ptr<CardNumberSelect>& select() const { return m_select; }

    const std::vector<CardProductId>& cardProductIds() const { return m_cardProductIds; }
    // Builds a new column of options for `productIds`, in place of the one before.
    void setCardProductIds(std::vector<CardProductId> productIds);
    // The selected product; absent without products (or before they are set).
    std::optional<CardProductId> selectedProductId() const;

private:
    CardPurchaseNumberCell() : CardPurchaseBaseCell(UITableViewCellStyle::Default, std::nullopt) {}

    std::shared_ptr<CardNumberSelect> m_select;
    std::vector<CardProductId> m_cardProductIds;
};

} // namespace zembu
