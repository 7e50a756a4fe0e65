/*
 * Builds a web screen for one address. A faded background image fills the root view, then a web
 * view below the bars starts loading straight away. An address that NSURL cannot parse is logged
 * and leaves the web view blank.
 */
#include "app/RKWebViewController.h"

#include "Utils/Log.h"
#include "app/Constants.h"
#include "platform/uikit/UIImageView.h"

namespace zembu {

std::shared_ptr<RKWebViewController> RKWebViewController::create(const std::string& url) {
    auto controller = create();
    auto root = controller->view();
    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    background->setAlpha(0.7);
    root->addSubview(background);
    // Pinned to every edge of the root view, the background follows the screen's size, unlike the
    // web view's fixed frame.
    background->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(root); });

    controller->setUrl(url);
    // A fixed frame: the whole screen under the status and navigation bars.
    controller->webView = UIWebView::create(CGRect(0, 64, ScreenWidth(), ScreenHeight() - 64));
    if (auto address = NSURL::URLWithString(controller->_url))
        controller->webView->loadRequest(NSURLRequest::requestWithURL(address));
    else
        log.error("not an address: " + controller->_url);
    root->addSubview(controller->webView);
    return controller;
}

} // namespace zembu
