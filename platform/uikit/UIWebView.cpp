/*
 * Fetches a page through the shared HTTP client and shows its text blocks as labels stacked in a
 * scroll view. `loadRequest` numbers each load so only the latest response is shown. `show`
 * rebuilds the labels and asks for layout, and `layoutSubviews` fits each label to the page width
 * and sets the scroll content height from the stack.
 */
#include "platform/uikit/UIWebView.h"

#include "platform/foundation/Logger.h"
#include "platform/net/HttpClient.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"

#include <algorithm>

namespace zembu {

namespace {

constexpr CGFloat PageMargin = 8;
constexpr CGFloat BlockSpacing = 12;

UIFont fontForBlock(const UIWebView::TextBlock& block) {
    // Sizes for h1 to h6 in order; any other level gets regular 16.
    static constexpr CGFloat HeadingSizes[] = {24, 20, 18, 16, 14, 13};
    if (block.headingLevel >= 1 && block.headingLevel <= 6)
        return UIFont::boldSystemFontOfSize(HeadingSizes[block.headingLevel - 1]);
    return UIFont::systemFontOfSize(16);
}

} // namespace

std::shared_ptr<UIWebView> UIWebView::create(const CGRect& frame) {
    return std::shared_ptr<UIWebView>(new UIWebView(frame));
}

UIWebView::UIWebView(const CGRect& frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    m_scrollView = UIScrollView::create(bounds());
    addSubview(m_scrollView);
}

void UIWebView::loadRequest(const NSURLRequest& request) {
    m_request = request;
    // Each call raises the counter; a response whose number no longer matches was overtaken and is
    // dropped.
    std::uint64_t load = ++m_latestLoad;
    if (!request.URL()) {
        platformLog.error("a web view cannot load a request without an address");
        m_loading = false;
        // An empty list removes the labels of any earlier page.
        show({});
        return;
    }
    m_loading = true;
    std::string url = request.URL()->absoluteString();
    HttpRequest http;
    http.url = url;
    // A weak capture, so a pending request does not keep the view alive; a response arriving after
    // the view is gone is ignored.
    std::weak_ptr<NSObject> weak = weak_from_this();
    HttpClient::shared().send(std::move(http), [weak, load, url](HttpResponse response) {
        auto self = std::static_pointer_cast<UIWebView>(weak.lock());
        if (!self || load != self->m_latestLoad)
            return;
        self->m_loading = false;
        if (response.error) {
            platformLog.warning("the page " + url + " did not load: " + response.error->localizedDescription());
            self->show({});
            return;
        }
        // A page with an error status still shows what the server sent, as browsers do.
        self->show(textOfPage(response.body));
    });
}

void UIWebView::show(const std::vector<TextBlock>& blocks) {
    for (auto& label : m_blockLabels)
        label->removeFromSuperview();
    m_blockLabels.clear();
    for (const auto& block : blocks) {
        auto label = UILabel::create();
        label->setText(block.text);
        label->setFont(fontForBlock(block));
        label->setTextColor(UIColor::blackColor());
        label->setNumberOfLines(0);
        m_scrollView->addSubview(label);
        m_blockLabels.push_back(label);
    }
    // A new page starts scrolled to its top.
    m_scrollView->setContentOffset({0, 0});
    setNeedsLayout();
}

void UIWebView::layoutSubviews() {
    CGRect area = bounds();
    m_scrollView->setFrame(area);
    // Clamped, so a view narrower than both margins gets zero-width labels rather than negative
    // ones.
    CGFloat width = std::max(0.0, area.width() - 2 * PageMargin);
    CGFloat y = PageMargin;
    for (auto& label : m_blockLabels) {
        // The width first: a label of several lines measures its height at its width.
        label->setFrame({PageMargin, y, width, label->frame().height()});
        CGFloat height = label->intrinsicContentSize().height;
        label->setFrame({PageMargin, y, width, height});
        y += height + BlockSpacing;
    }
    // The last label's bottom plus the bottom margin. For example, labels of heights 20 and 30 end
    // with y = 8 + 20 + 12 + 30 + 12 = 82, giving 82 − 12 + 8 = 78.
    CGFloat contentHeight = m_blockLabels.empty() ? 0 : y - BlockSpacing + PageMargin;
    m_scrollView->setContentSize({area.width(), contentHeight});
}

} // namespace zembu
