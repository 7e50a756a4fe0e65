#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class RKCustomAlertView;

// Told of every button tap of a dialog, before the dialog's closure.
class RKCustomAlertViewDelegate {
public:
    virtual ~RKCustomAlertViewDelegate() = default;
    virtual void customAlertViewButtonTouchUpInside(RKCustomAlertView& alertView, int buttonIndex) = 0;
};

// A modal dialog drawn by the app: a full-screen view that dims what lies under it and shows,
// centred, a white box with rounded corners holding the owner's content view and, along its
// bottom, a row of equal-width buttons under a 1-point separator. A button tap tells the delegate,
// then `onClickedButton`, the button's index (its tag), and closes the dialog.
//
// While shown, the dialog belongs to the window it was added to; it takes every touch there, so
// the screen below cannot be used until it has closed. Main thread only.
class RKCustomAlertView : public UIView {
public:
    static constexpr CGFloat DefaultButtonHeight = 50;
    static constexpr CGFloat ButtonSpacerHeight = 1;
    static constexpr CGFloat CornerRadius = 7;

    // init(): the main screen's size, the single title "Close", in no window yet.
    static std::shared_ptr<RKCustomAlertView> create();
    // Dialogs are made by `create()` only: the inherited initialisers stop the process.
    [[noreturn]] static void initWithFrame(const CGRect& frame);
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "RKCustomAlertView"; }
    const SelectorTable& selectorTable() const override;

    // Kept for the owner; the dialog never reads it.
    const std::shared_ptr<UIView>& parentView() const { return m_parentView; }
    void setParentView(std::shared_ptr<UIView> view) { m_parentView = std::move(view); }
    // The box, built by `show()`.
    const std::shared_ptr<UIView>& dialogView() const { return m_dialogView; }
    void setDialogView(std::shared_ptr<UIView> view) { m_dialogView = std::move(view); }
    // The owner's content at the top of the box; an empty 300 x 150 view when none is set.
    const std::shared_ptr<UIView>& containerView() const { return m_containerView; }
    void setContainerView(std::shared_ptr<UIView> view) { m_containerView = std::move(view); }
    const std::optional<std::vector<std::string>>& buttonTitles() const { return m_buttonTitles; }
    void setButtonTitles(std::optional<std::vector<std::string>> titles) { m_buttonTitles = std::move(titles); }
    // Held strongly, as the owner hands it over.
    const std::shared_ptr<RKCustomAlertViewDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<RKCustomAlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::function<void(int)>& onClickedButton() const { return m_onClickedButton; }
    void setOnClickedButton(std::function<void(int)> block) { m_onClickedButton = std::move(block); }
    // 50 and 1 once the box has been sized with at least one title, else 0.
    CGFloat buttonHeight() const { return m_buttonHeight; }
    CGFloat buttonSpacerHeight() const { return m_buttonSpacerHeight; }

    // Builds the box and puts the dialog into the application's first window (key or not), scaling
    // and fading it in over 0.2 s. With no window the box is built but shown nowhere.
    void show();
    // Fades the dialog out over 0.2 s, then takes it out of its window.
    void close();
    // The action of every button ("customAlertViewTouchUpInside:"): the sender's tag is the index.
    void customAlertViewTouchUpInside(const Id& sender);

    // The steps of `show()`: the box (also sizes the dialog), its buttons, the sizes.
    std::shared_ptr<UIView> createContainerView();
    void addButtonsToView(const std::shared_ptr<UIView>& container);
    // Sets the two button heights; returns the main screen's size.
    CGSize countScreenSize();
    // The box's size: the content's, plus the buttons and separator.
    CGSize countDialogSize() const;

private:
    RKCustomAlertView();
    bool hasButtons() const { return m_buttonTitles && !m_buttonTitles->empty(); }

    std::shared_ptr<UIView> m_parentView;
    std::shared_ptr<UIView> m_dialogView;
    std::shared_ptr<UIView> m_containerView;
    std::optional<std::vector<std::string>> m_buttonTitles;
    std::shared_ptr<RKCustomAlertViewDelegate> m_delegate;
    std::function<void(int)> m_onClickedButton;
    CGFloat m_buttonHeight = 0;
    CGFloat m_buttonSpacerHeight = 0;
};

} // namespace zembu
