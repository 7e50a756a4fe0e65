/*
 * Builds an on-screen keyboard out of button keys arranged in rows, and types into a weakly held
 * responder. create constructs the view and only then adds the keys. Each key's TouchUpInside goes
 * to the keyboard's typeKey: selector. typeKey maps the key's title to insertText or
 * deleteBackward on the responder, provided it is a UIKeyInput. Layout splits the bounds evenly
 * into rows and each row evenly among its keys.
 */
#include "platform/uikit/UIKeyboard.h"

#include "platform/uikit/UIButton.h"

namespace zembu {

namespace {

// The titles of these three keys are compared in typeKey to choose an editing action instead of
// inserting the title.
constexpr const char* DeleteKey = "⌫";
constexpr const char* ReturnKey = "return";
constexpr const char* SpaceKey = "space";

std::vector<std::vector<std::string>> keyRows(UIKeyboardType type) {
    // The three pad types share one 3x4 grid, whose empty bottom-left label becomes a disabled
    // blank key.
    if (type == UIKeyboardType::NumberPad || type == UIKeyboardType::DecimalPad || type == UIKeyboardType::PhonePad)
        return {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"", "0", DeleteKey}};
    // Every other type gets the letter rows; the delete key shares the bottom letter row, and
    // space and return share the last row.
    return {{"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
            {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
            {"z", "x", "c", "v", "b", "n", "m", DeleteKey},
            {SpaceKey, ReturnKey}};
}

} // namespace

std::shared_ptr<UIKeyboard> UIKeyboard::create(UIKeyboardType type, UIKeyboardAppearance appearance, CGFloat width) {
    auto keyboard = std::shared_ptr<UIKeyboard>(new UIKeyboard(type, appearance, width));
    // Keys are added after construction because weak_from_this is empty inside a constructor,
    // which would leave every key with a null target.
    keyboard->addKeys();
    return keyboard;
}

UIKeyboard::UIKeyboard(UIKeyboardType type, UIKeyboardAppearance appearance, CGFloat width)
    : UIView({0, 0, width, Height}), m_type(type), m_appearance(appearance) {
    setBackgroundColor(appearance == UIKeyboardAppearance::Dark ? UIColor(0.08, 0.08, 0.09, 1) : UIColor(0.82, 0.83, 0.86, 1));
}

const SelectorTable& UIKeyboard::selectorTable() const {
    // The selector table chains to UIView's and adds typeKey:, so the keys' target-action can
    // reach the private method.
    static const SelectorTable table(&UIView::selectorTable(), {{"typeKey:", SelectorTable::method(&UIKeyboard::typeKey)}});
    return table;
}

void UIKeyboard::addKeys() {
    bool dark = m_appearance == UIKeyboardAppearance::Dark;
    UIColor keyColour = dark ? UIColor(0.35, 0.35, 0.37, 1) : UIColor::whiteColor();
    UIColor textColour = dark ? UIColor::whiteColor() : UIColor::blackColor();
    auto self = weak_from_this().lock();
    for (const auto& labels : keyRows(m_type)) {
        auto& row = m_rows.emplace_back();
        for (const auto& label : labels) {
            auto key = UIButton::buttonWithType(UIButtonType::Custom);
            // size() counts bytes, so single-character letters and digits get 22 points, and
            // longer titles such as space and return get 16.
            key->titleLabel()->setFont(UIFont::systemFontOfSize(label.size() == 1 ? 22 : 16));
            if (!label.empty()) {
                key->setTitle(label);
                key->setTitleColor(textColour);
                key->setBackgroundColor(keyColour);
                key->layer()->setCornerRadius(5);
                key->addTarget(self, "typeKey:", UIControlEvents::TouchUpInside);
            } else {
                // A blank cell still takes its slot in the grid but never responds to touches.
                key->setUserInteractionEnabled(false);
            }
            addSubview(key);
            row.push_back(key);
        }
    }
    setNeedsLayout();
}

void UIKeyboard::layoutSubviews() {
    constexpr CGFloat Gap = 6;
    CGRect area = bounds();
    // The height is split among the rows after one leading gap. For 216 points and 4 rows, each
    // row is (216 - 6) / 4 = 52.5, and each key is 46.5 high after its own gap.
    CGFloat rowHeight = (area.height() - Gap) / CGFloat(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const auto& keys = m_rows[row];
        // Each row splits the width among its own keys: at 320 wide, the 10-key top row gives 31.4
        // per key (25.4 drawn), and space and return get 157 each.
        CGFloat keyWidth = (area.width() - Gap) / CGFloat(keys.size());
        for (std::size_t column = 0; column < keys.size(); ++column)
            keys[column]->setFrame({Gap + column * keyWidth, Gap + row * rowHeight, keyWidth - Gap, rowHeight - Gap});
    }
}

void UIKeyboard::typeKey(const std::shared_ptr<UIButton>& key) {
    auto responder = m_input.lock();
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    // Nothing is typed if the responder is gone, cannot take key input, or the sender is not a
    // button.
    if (!input || !key)
        return;
    // A button with no title is treated as an empty label and inserts an empty string.
    std::string label = key->currentTitle().value_or("");
    if (label == DeleteKey)
        input->deleteBackward();
    else if (label == ReturnKey)
        input->insertText("\n");
    else if (label == SpaceKey)
        input->insertText(" ");
    else
        input->insertText(label);
}

} // namespace zembu
