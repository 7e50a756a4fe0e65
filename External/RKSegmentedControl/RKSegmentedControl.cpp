/*
 * Shows a row of text segments with a stripe under the selected one, inside an inner scroll view.
 * `updateRects` runs at construction, before each frame change and at each layout. It makes the
 * scroll view when missing, fits it to the control and divides the width by the title count.
 * `drawRect` then lays one text layer per title across that width and adds the stripe. Taps reach
 * `touchesEnded`, which turns the x position into an index and calls `setSelectedSegmentIndex`;
 * that moves the stripe and calls `indexChangeBlock`.
 */
#include "External/RKSegmentedControl/RKSegmentedControl.h"

#include "Utils/Log.h"
#include "Utils/UIColor+Zembu.h"
#include "platform/uikit/CATextLayer.h"
#include "platform/uikit/UIScreen.h"

#include <cmath>

namespace zembu {

std::shared_ptr<RKSegmentedControl> RKSegmentedControl::create(Titles titles) {
    return std::shared_ptr<RKSegmentedControl>(new RKSegmentedControl(std::move(titles)));
}

void RKSegmentedControl::initWithFrame(const CGRect&) { fatalUnimplementedInitializer("RKSegmentedControl", "init(frame:)"); }

void RKSegmentedControl::initWithCoder() { fatalInitCoderNotImplemented(); }

RKSegmentedControl::RKSegmentedControl(Titles titles)
    : UIControl(CGRect{}),
      m_titles(std::move(titles)),
      m_selectionIndicatorColor(UIColorFromHex(0x8c88ff)),
      m_selectionIndicatorLayer(CALayer::create()) {
    // The frame is still zero here, so this mostly creates and adds the scroll view; the segment
    // width stays 0 until a later geometry update.
    updateRects();
}

const SelectorTable& RKSegmentedControl::selectorTable() const {
    static const SelectorTable table(&UIControl::selectorTable(),
                                     {{"updateRects", SelectorTable::method(&RKSegmentedControl::updateRects)},
                                      {"layoutSubviews", SelectorTable::method(&RKSegmentedControl::layoutSubviews)}});
    return table;
}

void RKSegmentedControl::setFrame(const CGRect& frame) {
    // Runs before the base setter, so this pass still sees the old frame.
    updateRects();
    UIControl::setFrame(frame);
}

void RKSegmentedControl::updateRects() {
    if (!m_scrollView) {
        m_scrollView = RKSegmentedScrollView::create();
        addSubview(m_scrollView);
    }
    // Example: a 300-wide control with three titles gets 100-point segments; with no titles the
    // width is 300, rounded up after a pass through float.
    CGRect frame = this->frame();
    // The scroll view fills the control, in the control's own coordinates.
    m_scrollView->setFrame({0, 0, frame.width(), frame.height()});
    // Without titles the stripe spans the whole control (an empty list counts as none).
    if (hasTitles())
        m_segmentWidth = frame.width() / CGFloat(m_titles->size());
    else
        m_segmentWidth = std::ceil(CGFloat(float(frame.width())));
}

void RKSegmentedControl::layoutSubviews() { updateRects(); }

void RKSegmentedControl::drawRect(const CGRect&) {
    // Drawn once in practice; a second pass replaces the first pass's text rather than doubling it.
    for (auto& layer : m_textLayers)
        layer->removeFromSuperlayer();
    m_textLayers.clear();
    if (!m_scrollView)
        return; // nothing to draw into until the next geometry update makes a scroll view

    // A missing title list draws no text but still adds the stripe below.
    std::size_t count = m_titles ? m_titles->size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto textLayer = CATextLayer::create();
        textLayer->setAlignmentMode(CATextLayerAlignmentMode::Center);
        textLayer->setTruncationMode(CATextLayerTruncationMode::End);
        textLayer->setString(attributedTitle(int(i)));
        CGFloat height = sizeForTitle(int(i)).height;
        // Each title sits in its segment's column, centred vertically: in a 40-high control a
        // 20-high title gets y 10, and the second of three 100-point segments starts at x 100.
        CGRect textFrame{CGFloat(i) * m_segmentWidth, (frame().height() - height) * 0.5, m_segmentWidth, height};
        textLayer->setFrame(textFrame);
        log.debug("textLayer frame: " + describe(textFrame));
        // Contents at the screen's scale keep the text sharp on high-density screens.
        textLayer->setContentsScale(UIScreen::mainScreen().scale());
        m_scrollView->layer()->addSublayer(textLayer);
        m_textLayers.push_back(textLayer);
    }

    // Only a stripe not yet in a layer tree is placed and coloured here; after that,
    // `setSelectedSegmentIndex` keeps it up to date.
    if (m_selectionIndicatorLayer && !m_selectionIndicatorLayer->superlayer()) {
        m_selectionIndicatorLayer->setFrame(frameForSelectionIndicator());
        m_selectionIndicatorLayer->setBackgroundColor(m_selectionIndicatorColor);
        m_scrollView->layer()->addSublayer(m_selectionIndicatorLayer);
    }
}

void RKSegmentedControl::setSelectedSegmentIndex(int index, bool) {
    // Holds the control for the whole call, since the index block may drop the owner's reference.
    auto keepAlive = shared_from_this();
    m_selectedSegmentIndex = index;
    // Before the first drawing the stripe has no superlayer, so only the index is stored and the
    // drawing places the stripe later.
    if (m_selectionIndicatorLayer && m_selectionIndicatorLayer->superlayer()) {
        m_selectionIndicatorLayer->setFrame(frameForSelectionIndicator());
        m_selectionIndicatorLayer->setBackgroundColor(m_selectionIndicatorColor);
        if (m_scrollView)
            m_scrollView->layer()->addSublayer(m_selectionIndicatorLayer); // above the text
    }
    if (auto block = m_indexChangeBlock)
        block(index);
    // Example: index 2 with 100-point segments in a 40-high control puts the stripe at (200, 37),
    // 100 x 3.
    animateWithDuration(0.15, [&] {
        if (m_selectionIndicatorLayer)
            m_selectionIndicatorLayer->setFrame(frameForSelectionIndicator());
    });
}

void RKSegmentedControl::touchesEnded(const UITouchSet& touches, const UIEvent&) {
    log.debug("点击segment");
    if (touches.empty())
        return;
    // Only the first touch of the set is used.
    CGPoint location = touches.front()->locationInView(this);
    if (!bounds().contains(location))
        return;
    // Only a laid-out control has segments to tap.
    if (!std::isfinite(m_segmentWidth) || m_segmentWidth <= 0)
        return;
    CGFloat offset = m_scrollView ? m_scrollView->contentOffset().x : 0;
    // The scroll offset turns a view position into a content position: x 250 with 100-point
    // segments and no offset gives index 2.
    auto index = int(std::trunc((location.x + offset) / m_segmentWidth));
    if (index != m_selectedSegmentIndex)
        setSelectedSegmentIndex(index, true);
}

NSAttributedString RKSegmentedControl::attributedTitle(int index) const {
    // Negative or too-large indices give an empty string, which `sizeForTitle` turns into a zero
    // size.
    if (!m_titles || index < 0 || std::size_t(index) >= m_titles->size())
        return {};
    return NSAttributedString((*m_titles)[std::size_t(index)],
                              {UIFont::fontWithName("Avenir-Book", 14), UIColor::whiteColor()});
}

CGSize RKSegmentedControl::sizeForTitle(int index) const {
    auto title = attributedTitle(index);
    if (title.empty())
        return {};
    CGSize size = title.size();
    // `integral` rounds outward from the zero origin, so a 47.3 x 19.1 title measures 48 x 20.
    return CGRect(0, 0, size.width, size.height).integral().size;
}

CGRect RKSegmentedControl::frameForSelectionIndicator() const {
    // The stripe is flush with the bottom edge and as wide as one segment; its height defaults to
    // 3.
    return {CGFloat(m_selectedSegmentIndex) * m_segmentWidth, frame().height() - m_selectionIndicatorHeight,
            m_segmentWidth, m_selectionIndicatorHeight};
}

} // namespace zembu
