/*
 * Builds the alert as a dimmed full-window view holding a centred rounded box with a title, a
 * message, a hairline separator and one button. show sizes the alert to the key window and adds it
 * there. A tap on the button tells the delegate, removes the alert and brings the keyboard back.
 * layoutSubviews stacks the parts from the top and sizes the box to fit them.
 */
#include "platform/uikit/UIAlertView.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace zembu {

namespace {
constexpr CGFloat TextInset = 16;
constexpr CGFloat TextTop = 20;
constexpr CGFloat TextGap = 4;
constexpr CGFloat TextBottom = 20;
constexpr UIColor SeparatorColor{0.8, 0.8, 0.8, 1};
constexpr UIColor ButtonColor{0, 122.0 / 255, 1, 1};
} // namespace

std::shared_ptr<UIAlertView> UIAlertView::create(std::string title, std::string message,
                                                 std::weak_ptr<UIAlertViewDelegate> delegate,
                                                 std::string cancelButtonTitle) {
    auto alert = std::shared_ptr<UIAlertView>(
        new UIAlertView(std::move(title), std::move(message), std::move(delegate), std::move(cancelButtonTitle)));
    // Wired here rather than in the constructor because the target is the alert's own shared
    // pointer, which does not exist until construction has finished.
    alert->m_button->addTarget(alert, "buttonTapped", UIControlEvents::TouchUpInside);
    return alert;
}

UIAlertView::UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                         std::string cancelButtonTitle)
    : UIView({}), m_delegate(std::move(delegate)), m_box(UIView::create()), m_titleLabel(UILabel::create()),
      m_messageLabel(UILabel::create()), m_separator(UIView::create()),
      m_button(UIButton::buttonWithType(UIButtonType::Custom)) {
    setBackgroundColor(UIColor(0, 0, 0, 0.4));
    m_box->setBackgroundColor(UIColor(0.97, 0.97, 0.97, 1));
    m_box->layer()->setCornerRadius(7);
    m_box->setClipsToBounds(true);
    // Both labels wrap without a line limit, so their height grows with the text that
    // layoutSubviews measures.
    for (auto& label : {m_titleLabel, m_messageLabel}) {
        label->setTextAlignment(NSTextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    }
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(17));
    m_titleLabel->setText(std::move(title));
    m_messageLabel->setFont(UIFont::systemFontOfSize(13));
    m_messageLabel->setText(std::move(message));
    m_separator->setBackgroundColor(SeparatorColor);
    m_button->setTitle(std::move(cancelButtonTitle));
    m_button->setTitleColor(ButtonColor);
    // The pressed title keeps the same colour at 30 % opacity.
    m_button->setTitleColor(ButtonColor.colorWithAlphaComponent(0.3), UIControlState::Highlighted);
    m_button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
    for (auto& part : std::initializer_list<std::shared_ptr<UIView>>{m_titleLabel, m_messageLabel, m_separator, m_button})
        m_box->addSubview(part);
    addSubview(m_box);
}

// Chains to UIView's table so that the "buttonTapped" selector wired in create resolves to this
// class's method.
const SelectorTable& UIAlertView::selectorTable() const {
    static const SelectorTable table(&UIView::selectorTable(),
                                     {{"buttonTapped", SelectorTable::method(&UIAlertView::buttonTapped)}});
    return table;
}

const std::string& UIAlertView::title() const { return m_titleLabel->text(); }

const std::string& UIAlertView::message() const { return m_messageLabel->text(); }

void UIAlertView::show() {
    auto window = UIWindow::keyWindow();
    if (!window) {
        platformLog.error("an alert needs a key window to be shown in: " + title());
        return;
    }
    // isVisible means the alert has a window, so a second show while it is attached is refused.
    if (isVisible()) {
        platformLog.error("the alert is shown already: " + title());
        return;
    }
    // Covering the whole window lets the dimmed layer catch every tap meant for the views
    // underneath.
    setFrame(window->bounds());
    m_keyboardAside.stepAside(*window);
    // The window's subview list holds the strong reference that keeps a shown alert alive.
    window->addSubview(std::static_pointer_cast<UIView>(weak_from_this().lock()));
}

void UIAlertView::buttonTapped() {
    // Removing the alert from its window may drop its last owner; this reference keeps it alive
    // until the keyboard has been brought back.
    auto keepAlive = weak_from_this().lock();
    if (auto listener = delegate())
        listener->alertView_clickedButtonAtIndex(*this, 0);
    // Read before removal, because once the alert is removed it has no window.
    auto window = this->window();
    removeFromSuperview();
    m_keyboardAside.bringBack(window);
}

void UIAlertView::layoutSubviews() {
    CGRect area = bounds();
    CGFloat textWidth = BoxWidth - 2 * TextInset;
    CGFloat y = TextTop;
    for (auto& label : {m_titleLabel, m_messageLabel}) {
        label->setFrame({TextInset, y, textWidth, 0});
        // An empty label gets zero height and adds no gap.
        CGFloat height = label->text().empty() ? 0 : label->intrinsicContentSize().height;
        label->setFrame({TextInset, y, textWidth, height});
        if (height > 0)
            y += height + TextGap;
    }
    // With two 20-point labels, y runs 20, 44, 68; dropping the last gap gives 64, plus the bottom
    // margin gives 84. With both labels empty, y is 20 and then 40.
    y = std::max(y - TextGap, TextTop) + TextBottom;
    m_separator->setFrame({0, y, BoxWidth, 0.5});
    m_button->setFrame({0, y + 0.5, BoxWidth, ButtonHeight});
    CGFloat height = y + 0.5 + ButtonHeight;
    // The box is centred in the alert's bounds; with the 84 above its height is 84 + 0.5 + 44 =
    // 128.5.
    m_box->setFrame({area.midX() - BoxWidth / 2, area.midY() - height / 2, BoxWidth, height});
}

} // namespace zembu
