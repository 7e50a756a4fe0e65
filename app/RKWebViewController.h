#pragma once

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"

#include <memory>
#include <string>

namespace zembu {

// A screen that shows one web page, given by its address at creation, under the navigation bar.
class RKWebViewController : public UIViewController {
public:
    // init(url:): the page starts loading now, before the screen is shown.
    static std::shared_ptr<RKWebViewController> create(const std::string& url);
    // The plain initialiser: an empty screen with no web view, loading nothing.
    static std::shared_ptr<RKWebViewController> create() {
        return std::shared_ptr<RKWebViewController>(new RKWebViewController);
    }
    std::string className() const override { return "RKWebViewController"; }

    const std::string& url() const { return _url; }
    void setUrl(std::string url) { _url = std::move(url); }

    std::string _url;
    std::shared_ptr<UIWebView> webView;

private:
    RKWebViewController() = default;
};

} // namespace zembu
