/*
 * Builds the account row: a white text field over a dark number pad, with a toolbar that either
 * restores the saved account or stores the typed one. The field is made in the constructor. The
 * toolbar is attached in setUp, after create has wrapped the cell in a shared pointer, because its
 * buttons target the cell through shared_from_this. Both toolbar actions close the pad.
 */
#include "app/CardPurchaseInputCell.h"

#include "Utils/RKUserDefaults.h"
#include "Utils/UIColor+Zembu.h"
#include "app/AccountText.h"
#include "app/Constants.h"
#include "platform/uikit/UIToolbar.h"

namespace zembu {

std::shared_ptr<CardPurchaseInputCell> CardPurchaseInputCell::create() {
    // Cells are made only through create, because setUp needs the shared pointer to exist; calling
    // shared_from_this on an unshared object throws.
    auto cell = std::shared_ptr<CardPurchaseInputCell>(new CardPurchaseInputCell);
    cell->setUp();
    return cell;
}

CardPurchaseInputCell::CardPurchaseInputCell() : CardPurchaseBaseCell(UITableViewCellStyle::Default, std::nullopt) {
    m_inputField = UITextField::create();
    m_inputField->setAttributedPlaceholder(
        NSAttributedString("请输入帐号", NSAttributes{.font = {}, .foregroundColor = UIColorFromHex(0x979797)}));
    m_inputField->setKeyboardType(UIKeyboardType::NumberPad);
    m_inputField->setKeyboardAppearance(UIKeyboardAppearance::Dark);
    m_inputField->setFont(UIFont::fontWithName("Avenir-Book", 16));
    m_inputField->setTextColor(UIColor::whiteColor());
    contentView()->addSubview(m_inputField);
    // The field sits in the control column that the base cell lays out, at a fixed height of 16
    // points.
    m_inputField->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layoutControlColumn(layout);
        layout.height.equalTo(16);
    });
}

const SelectorTable& CardPurchaseInputCell::selectorTable() const {
    // The table chains to the base cell's table, so the two toolbar selectors reach this cell's
    // methods and the inherited selectors still resolve.
    static const SelectorTable table(
        &CardPurchaseBaseCell::selectorTable(),
        {{"cancelNumberPad:", SelectorTable::method(&CardPurchaseInputCell::cancelNumberPad)},
         {"doneWithNumberPad:", SelectorTable::method(&CardPurchaseInputCell::doneWithNumberPad)}});
    return table;
}

// The toolbar's items target the cell, which needs it shared first.
void CardPurchaseInputCell::setUp() {
    auto toolbar = UIToolbar::create({0, 0, ScreenWidth(), 50});
    toolbar->setBarStyle(UIBarStyle::BlackTranslucent);
    auto cancel = UIBarButtonItem::create("取消", UIBarButtonItemStyle::Plain, shared_from_this(), "cancelNumberPad:");
    cancel->setTintColor(UIColor::whiteColor());
    auto save = UIBarButtonItem::create("保存", UIBarButtonItemStyle::Done, shared_from_this(), "doneWithNumberPad:");
    save->setTintColor(UIColor::whiteColor());
    toolbar->setItems({cancel, UIBarButtonItem::createSystemItem(UIBarButtonSystemItem::FlexibleSpace), save});
    m_inputField->setInputAccessoryView(toolbar);
}

void CardPurchaseInputCell::cancelNumberPad(const Id&) {
    // With no saved account, only the placeholder changes and the typed text is left in the field.
    if (auto saved = RKUserDefaults::qqAccount())
        m_inputField->setText(*saved);
    else
        m_inputField->setPlaceholder("点击输入QQ");
    m_inputField->resignFirstResponder();
}

void CardPurchaseInputCell::doneWithNumberPad(const Id&) {
    const auto& text = m_inputField->text();
    // Text that isAcceptableAccount rejects is dropped without notice: the pad still closes and
    // the previously saved account stays.
    if (isAcceptableAccount(text))
        RKUserDefaults::setQqAccount(text);
    m_inputField->resignFirstResponder();
}

} // namespace zembu
