#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <functional>
#include <memory>
#include <string>

namespace zembu {

// One radio option: a 15 x 15 radio image with the title to its right. A tap anywhere on the
// option selects it and then tells the owner through `clickBlock`; a tap on a selected option does
// nothing. The option knows nothing of its siblings: the owner deselects the others. The owner
// gives the option its place; the option sets no size of its own.
class ZSwitchCell : public UIView {
public:
    // init(title:); `create()` is init(), an option with an empty title.
    static std::shared_ptr<ZSwitchCell> create(std::string title = "");
    // Options are made from their title only: the inherited initialisers stop the process.
    [[noreturn]] static void initWithFrame(const CGRect& frame);
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "ZSwitchCell"; }
    const SelectorTable& selectorTable() const override;

    // Copied into the label once, at creation.
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    bool selected() const { return m_selected; }
    // Shows the on or off image, on every set; never calls `clickBlock`.
    void setSelected(bool selected);

    const std::function<void()>& clickBlock() const { return m_clickBlock; }
    void setClickBlock(std::function<void()> block) { m_clickBlock = std::move(block); }

    const std::shared_ptr<UIImageView>& selectView() const { return m_selectView; }
    const std::shared_ptr<UILabel>& textLabel() const { return m_textLabel; }

    // The tap action ("click:"); the sender is ignored.
    void click(const Id& sender);

private:
    explicit ZSwitchCell(std::string title);
    void setUp();

    std::string m_title;
    bool m_selected = false;
    std::function<void()> m_clickBlock;
    std::shared_ptr<UIImageView> m_selectView;
    std::shared_ptr<UILabel> m_textLabel;
};

} // namespace zembu
