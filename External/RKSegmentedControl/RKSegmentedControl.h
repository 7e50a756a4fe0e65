#pragma once

#include "External/RKSegmentedControl/RKSegmentedScrollView.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/UIControl.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

// Declared with the control for the styles it may grow; nothing reads them yet.
enum class RKSegmentedControlSelectionStyle { TextWidthStripe, FullWidthStripe, Box, Arrow };
enum class RKSegmentedControlSelectionIndicatorLocation { Up, Down, None };
enum class RKSegmentedControlSegmentWidthStyle { Fixed, Dynamic };
enum class RKSegmentedControlBorderType {};
enum class RKSegmentedControlType { Text, Images, TextImages };

// A row of equal-width text segments with a coloured stripe under the selected one. The titles
// are text layers in an inner scroll view, which hands its taps on to the control. Selections are
// reported only through `indexChangeBlock`: the control sends no control events.
//
// The text layers are built once, at the first drawing (after the first layout); titles set later
// and later size changes do not change them. Main thread only.
class RKSegmentedControl : public UIControl {
public:
    using Titles = std::optional<std::vector<std::string>>;
    using TextAttributes = std::optional<NSAttributes>;

    // init(titles:): a zero frame; the owner sets the background, the closure and the place.
    static std::shared_ptr<RKSegmentedControl> create(Titles titles);
    // Controls are made from their titles only: the inherited initialisers stop the process.
    [[noreturn]] static void initWithFrame(const CGRect& frame);
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "RKSegmentedControl"; }
    const SelectorTable& selectorTable() const override;

    const Titles& titles() const { return m_titles; }
    void setTitles(Titles titles) { m_titles = std::move(titles); }
    // Kept for the owner; drawing does not read these.
    const Titles& images() const { return m_images; }
    void setImages(Titles images) { m_images = std::move(images); }
    const Titles& selectedImages() const { return m_selectedImages; }
    void setSelectedImages(Titles images) { m_selectedImages = std::move(images); }
    UIEdgeInsets segmentEdgeInset() const { return m_segmentEdgeInset; }
    void setSegmentEdgeInset(UIEdgeInsets inset) { m_segmentEdgeInset = inset; }
    const TextAttributes& titleTextAttributes() const { return m_titleTextAttributes; }
    void setTitleTextAttributes(TextAttributes attributes) { m_titleTextAttributes = std::move(attributes); }
    const TextAttributes& selectedTitleTextAttributes() const { return m_selectedTitleTextAttributes; }
    void setSelectedTitleTextAttributes(TextAttributes attributes) { m_selectedTitleTextAttributes = std::move(attributes); }
    const std::optional<UIColor>& verticalDividerColor() const { return m_verticalDividerColor; }
    void setVerticalDividerColor(std::optional<UIColor> colour) { m_verticalDividerColor = colour; }

    CGFloat segmentWidth() const { return m_segmentWidth; }
    void setSegmentWidth(CGFloat width) { m_segmentWidth = width; }
    // Storing the index only: the stripe stays and the closure is not told. Selections go through
    // `setSelectedSegmentIndex(index, animated)`.
    int selectedSegmentIndex() const { return m_selectedSegmentIndex; }
    void setSelectedSegmentIndex(int index) { m_selectedSegmentIndex = index; }
    CGFloat selectionIndicatorHeight() const { return m_selectionIndicatorHeight; }
    void setSelectionIndicatorHeight(CGFloat height) { m_selectionIndicatorHeight = height; }
    const std::optional<UIColor>& selectionIndicatorColor() const { return m_selectionIndicatorColor; }
    void setSelectionIndicatorColor(std::optional<UIColor> colour) { m_selectionIndicatorColor = colour; }
    // The stripe and the scroll view that holds the text and the stripe. Their setters only store:
    // the control neither takes the replaced one out of its tree nor adds the new one. A stripe
    // with no superlayer goes into the scroll view at the next drawing; with no scroll view, the
    // next geometry update makes one and adds it to the control.
    const std::shared_ptr<CALayer>& selectionIndicatorLayer() const { return m_selectionIndicatorLayer; }
    void setSelectionIndicatorLayer(std::shared_ptr<CALayer> layer) { m_selectionIndicatorLayer = std::move(layer); }
    const std::shared_ptr<RKSegmentedScrollView>& scrollView() const { return m_scrollView; }
    void setScrollView(std::shared_ptr<RKSegmentedScrollView> scrollView) { m_scrollView = std::move(scrollView); }
    const std::function<void(int)>& indexChangeBlock() const { return m_indexChangeBlock; }
    void setIndexChangeBlock(std::function<void(int)> block) { m_indexChangeBlock = std::move(block); }

    // Recomputes the geometry first, from the frame as it was; the layout pass after a size
    // change recomputes it from the new one.
    void setFrame(const CGRect& frame) override;

    // Selects `index` (not checked against the titles): moves the stripe once the control has been
    // drawn, and always tells `indexChangeBlock`, also for the index already selected. The stripe
    // moves the same way whether animated or not.
    void setSelectedSegmentIndex(int index, bool animated);

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    // A tap inside the bounds selects the segment under it, unless it is already selected.
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;

    // The title at `index` in Avenir-Book 14, white; empty outside the titles.
    NSAttributedString attributedTitle(int index) const;
    // That title's size, rounded up to whole points; zero for an empty title.
    CGSize sizeForTitle(int index) const;
    // The stripe under the selected segment, on the bottom edge.
    CGRect frameForSelectionIndicator() const;
    // Makes a scroll view when there is none, fits it to the frame and sets the segment width.
    void updateRects();

private:
    explicit RKSegmentedControl(Titles titles);
    bool hasTitles() const { return m_titles && !m_titles->empty(); }

    Titles m_titles;
    Titles m_images;
    Titles m_selectedImages;
    UIEdgeInsets m_segmentEdgeInset;
    CGFloat m_segmentWidth = 0;
    int m_selectedSegmentIndex = 0;
    CGFloat m_selectionIndicatorHeight = 3.0;
    TextAttributes m_titleTextAttributes;
    TextAttributes m_selectedTitleTextAttributes;
    std::optional<UIColor> m_selectionIndicatorColor;
    std::optional<UIColor> m_verticalDividerColor;
    std::shared_ptr<CALayer> m_selectionIndicatorLayer;
    std::shared_ptr<RKSegmentedScrollView> m_scrollView;
    std::function<void(int)> m_indexChangeBlock;
    // The text layers of the drawing, so that another drawing replaces them.
    std::vector<std::shared_ptr<CALayer>> m_textLayers;
};

} // namespace zembu
