/*
 * Draws the store's purchase sheet, a dimmed cover over the whole key window with a white panel
 * holding the product's title, its price and two buttons. show builds the sheet, moves the
 * keyboard out of the way and adds the sheet to the window, and dismiss removes it and brings the
 * keyboard back. layoutSubviews stacks the labels and puts the buttons side by side, then pins the
 * panel to the bottom of the sheet.
 */
#include "platform/storekit/StorePurchaseSheet.h"

#include "platform/storekit/SandboxStore.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <cstdio>

namespace zembu {

namespace {

constexpr CGFloat TextGap = 6;
constexpr CGFloat ButtonGap = 12;
constexpr UIColor BuyColor{0, 122.0 / 255, 1, 1};
constexpr UIColor CancelColor{0.93, 0.93, 0.93, 1};

// "¥12.00", as the store shows a price in yuan.
std::string priceText(double price) {
    char text[32];
    // Two decimals always: a price of 12 gives "¥12.00", and 0 gives "¥0.00".
    std::snprintf(text, sizeof text, "¥%.2f", price);
    return text;
}

std::shared_ptr<UIButton> choiceButton(std::string title, const UIColor& titleColour,
                                       const UIColor& background) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(std::move(title));
    button->setTitleColor(titleColour);
    // The same bold 17-point font as the title label, so both button titles match it.
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    button->setBackgroundColor(background);
    button->layer()->setCornerRadius(8);
    return button;
}

} // namespace

std::shared_ptr<StorePurchaseSheet> StorePurchaseSheet::show(const SandboxProduct& product) {
    auto window = UIWindow::keyWindow();
    // Null when there is no key window; the caller then runs the purchase with no sheet.
    if (!window)
        return nullptr;
    auto sheet = std::shared_ptr<StorePurchaseSheet>(new StorePurchaseSheet(product));
    sheet->setFrame(window->bounds());
    // The keyboard is moved aside before the sheet covers the window, and dismiss brings it back.
    sheet->m_keyboardAside.stepAside(*window);
    window->addSubview(sheet);
    return sheet;
}

StorePurchaseSheet::StorePurchaseSheet(const SandboxProduct& product)
    : UIView({}), m_panel(UIView::create()), m_titleLabel(UILabel::create()), m_priceLabel(UILabel::create()),
      m_cancelButton(choiceButton("取消", BuyColor, CancelColor)),
      m_buyButton(choiceButton("购买", UIColor::whiteColor(), BuyColor)) {
    // The sheet itself is a translucent black cover; only the panel is opaque.
    setBackgroundColor(UIColor(0, 0, 0, 0.4));
    m_panel->setBackgroundColor(UIColor::whiteColor());
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    m_titleLabel->setText(product.title);
    m_priceLabel->setFont(UIFont::systemFontOfSize(15));
    m_priceLabel->setTextColor(UIColor::darkGrayColor());
    m_priceLabel->setText(priceText(product.price));
    for (const auto& label : {m_titleLabel, m_priceLabel})
        label->setTextAlignment(NSTextAlignment::Center);
    for (const auto& part : std::initializer_list<std::shared_ptr<UIView>>{m_titleLabel, m_priceLabel,
                                                                           m_cancelButton, m_buyButton})
        m_panel->addSubview(part);
    addSubview(m_panel);
}

void StorePurchaseSheet::dismiss() {
    // The window is read before removal, since the keyboard must be brought back into that same
    // window.
    auto window = this->window();
    removeFromSuperview();
    m_keyboardAside.bringBack(window);
}

void StorePurchaseSheet::layoutSubviews() {
    CGRect area = bounds();
    CGFloat width = area.width() - 2 * Padding;
    CGFloat y = Padding;
    for (const auto& label : {m_titleLabel, m_priceLabel}) {
        CGFloat height = label->intrinsicContentSize().height;
        label->setFrame({Padding, y, width, height});
        y += height + TextGap;
    }
    // The last label's TextGap is replaced by Padding above the buttons.
    y += Padding - TextGap;
    // Two buttons share the width less one gap: a width of 300 gives two buttons of 144.
    CGFloat buttonWidth = (width - ButtonGap) / 2;
    m_cancelButton->setFrame({Padding, y, buttonWidth, ButtonHeight});
    m_buyButton->setFrame({Padding + buttonWidth + ButtonGap, y, buttonWidth, ButtonHeight});
    // The panel's height is the top Padding, both labels with one TextGap between them, Padding,
    // the buttons and a bottom Padding; it is placed at the bottom of the sheet and spans its full
    // width.
    CGFloat height = y + ButtonHeight + Padding;
    m_panel->setFrame({0, area.height() - height, area.width(), height});
}

} // namespace zembu
