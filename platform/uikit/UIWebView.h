#pragma once

#include "platform/foundation/NSURLRequest.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembu {

class UILabel;
class UIScrollView;

// Shows a web page as its readable text: `loadRequest` fetches the address through the HTTP
// client and shows the page's text blocks (paragraphs, headings in bold, list items) one under
// the other in a scroll view, on the page's white. Good for plain pages such as a FAQ; there is
// no styling, no images, no scripts and no links to follow. A later request replaces one still
// loading; a page that cannot be fetched leaves the view empty (with a log line). No delegate.
class UIWebView : public UIView {
public:
    // One block of a page's text; `headingLevel` 1 to 6 for h1 to h6, 0 for others.
    struct TextBlock {
        std::string text;
        int headingLevel = 0;
        bool operator==(const TextBlock&) const = default;
    };

    static std::shared_ptr<UIWebView> create(const CGRect& frame = {});
    std::string className() const override { return "UIWebView"; }

    void loadRequest(const NSURLRequest& request);
    const std::optional<NSURLRequest>& request() const { return m_request; }
    bool isLoading() const { return m_loading; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return m_scrollView; }

    // The readable text of an HTML page (UTF-8): the head, scripts, styles and comments left out,
    // tags dropped, blocks split at block elements, runs of white space made one blank (but line
    // breaks of <br> and <pre>), entities decoded. Empty blocks are dropped.
    static std::vector<TextBlock> textOfPage(std::string_view html);

    void layoutSubviews() override;

protected:
    explicit UIWebView(const CGRect& frame);

private:
    void show(const std::vector<TextBlock>& blocks);

    std::shared_ptr<UIScrollView> m_scrollView;
    std::vector<std::shared_ptr<UILabel>> m_blockLabels;
    std::optional<NSURLRequest> m_request;
    bool m_loading = false;
    std::uint64_t m_latestLoad = 0;
};

} // namespace zembu
