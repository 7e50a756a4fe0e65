#pragma once

#include "app/CardPurchaseBaseCell.h"
#include "platform/uikit/UITextField.h"

namespace zembu {

// The account row: a field for the QQ number with a dark number pad, and a toolbar above the pad
// with "取消" (put the saved account back) and "保存" (save the typed account when it is long
// enough). Both close the pad. Only "保存" stores anything.
class CardPurchaseInputCell : public CardPurchaseBaseCell {
public:
    // The plain init: the default style, no reuse identifier.
    static std::shared_ptr<CardPurchaseInputCell> create();

    std::string className() const override { return "CardPurchaseInputCell"; }
    const SelectorTable& selectorTable() const override;

    const std::shared_ptr<UITextField>& inputField() const { return m_inputField; }

    // The toolbar's actions ("cancelNumberPad:", "doneWithNumberPad:"); the sender is ignored.
    void cancelNumberPad(const Id& sender);
    void doneWithNumberPad(const Id& sender);

private:
    CardPurchaseInputCell();
    void setUp();

    std::shared_ptr<UITextField> m_inputField;
};

} // namespace zembu
