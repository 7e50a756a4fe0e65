/*
 * Tests UIWebView, which turns a page's HTML into text blocks and shows each block as a UILabel
 * inside its scroll view. The static textOfPage is checked against a table of HTML snippets. The
 * other tests load pages over HTTP, from the app server process or from a loopback server with
 * canned replies. They then run the fixture's loop until loading stops and read the labels back in
 * subview order.
 */
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWebView.h"
#include "support/LoopbackHttpServer.h"
#include "support/ServerProcess.h"
#include "support/ViewFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using Block = UIWebView::TextBlock;
using testing::CannedReply;

class UIWebViewTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The frame starts 64 points down the window, and adding the view to the window lets
        // layoutIfNeeded reach it.
        webView = UIWebView::create({0, 64, 375, 603});
        window->addSubview(webView);
    }

    void load(const std::string& address) { webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(address))); }
    // Returns false if the page is still loading after 10 seconds of the fixture's run loop.
    bool finishLoading() { return loop().runUntil([&] { return !webView->isLoading(); }, 10.0); }
    // The texts shown, top to bottom.
    std::vector<std::string> shownTexts() {
        // Layout runs first so the labels match the latest load; subviews that are not labels,
        // such as scroll indicators, are skipped.
        window->layoutIfNeeded();
        std::vector<std::string> texts;
        for (auto& subview : webView->scrollView()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<UILabel>(subview))
                texts.push_back(label->text());
        }
        return texts;
    }

    std::shared_ptr<UIWebView> webView;
};

TEST_F(UIWebViewTest, ThePageTextIsWhatAReaderSees) {
    struct Case {
        std::string html;
        std::vector<Block> expected;
    };
    // Each row pairs HTML with the expected blocks. Named, decimal and hex entities are decoded,
    // and a non-breaking space stays U+00A0. Head, style, script and comments are dropped, and
    // runs of blanks collapse outside pre. Each br becomes a newline, headings carry their level,
    // and tags match in any case. Empty blocks vanish, unknown or zero entities and a lone
    // ampersand stay literal, and an unclosed tag at the end is dropped.
    const std::vector<Case> cases = {
        {"<p>a &amp; b</p><p>&lt;tag&gt; &#20013;&#x6587;&nbsp;!</p>", {{"a & b"}, {"<tag> 中文\u00A0!"}}},
        {"<html><head><title>Title</title><style>p { color: red }</style></head>"
         "<body><h1>Heading</h1>text <b>bold</b> tail<script>var x = '<p>no</p>';</script></body></html>",
         {{"Heading", 1}, {"text bold tail"}}},
        {"<p>  many\n   blanks\there </p>", {{"many blanks here"}}},
        {"<p>one<br>two<br/>three</p>", {{"one\ntwo\nthree"}}},
        {"<pre>kept   as\n  written</pre>", {{"kept   as\n  written"}}},
        {"<!-- <p>hidden</p> -->shown", {{"shown"}}},
        {"&bogus; &#0; & alone", {{"&bogus; &#0; & alone"}}},
        {"<UL><LI>first</LI><LI>second</LI></UL><SCRIPT>x</SCRIPT><H2>Next</H2>", {{"first"}, {"second"}, {"Next", 2}}},
        {"<p></p><div> </div>", {}},
        {"text <p unclosed", {{"text"}}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(UIWebView::textOfPage(row.html), row.expected) << row.html;
}

TEST_F(UIWebViewTest, TheFaqPageOfTheAppServerShowsItsText) {
    testing::ServerProcess server;
    load(server.baseUrl() + "/faq");
    // loadRequest returns before the page arrives, so isLoading is already true right after it.
    EXPECT_TRUE(webView->isLoading());
    ASSERT_TRUE(finishLoading());

    auto texts = shownTexts();
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[0], "常见问题");
    EXPECT_EQ(texts[1], "下单后多久到账？");
    EXPECT_EQ(texts[2], "付款成功后，订单一般在 24 小时内完成。您可以在“记录”页查看订单状态。");
    // "FAQ" must appear as a block of its own, but no block may join it to the heading.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "FAQ"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "常见问题 FAQ"), texts.end()) << "the head is not page text";

    // The blocks stack down the page and the content scrolls as far as they reach.
    CGFloat previousBottom = 0;
    std::shared_ptr<UILabel> last;
    // Each label must have some height and start at or below the previous label's bottom, so
    // blocks never overlap; last ends up as the lowest label.
    for (auto& subview : webView->scrollView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(subview)) {
            EXPECT_GT(label->frame().height(), 0) << label->text();
            EXPECT_GE(label->frame().minY(), previousBottom) << label->text();
            previousBottom = label->frame().maxY();
            last = label;
        }
    }
    // last is set here because the size assertion above already required at least eight labels.
    EXPECT_GE(webView->scrollView()->contentSize().height, last->frame().maxY());
}

TEST_F(UIWebViewTest, ALaterRequestReplacesOneStillLoadingAndAFailedOneShowsNothing) {
    testing::LoopbackHttpServer server;
    auto slow = CannedReply::html("<p>earlier page</p>");
    // The earlier reply is held back 0.3 seconds, so the later request is answered while the
    // earlier one is still pending.
    slow.delaySeconds = 0.3;
    server.reply("/earlier", slow);
    server.reply("/later", CannedReply::html("<p>later page</p>"));
    load(server.baseURL() + "/earlier");
    // Starting a second load while the first is running replaces the first.
    load(server.baseURL() + "/later");
    ASSERT_TRUE(finishLoading());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"later page"});
    // After runUntilRepliesHeard lets the delayed reply arrive, the shown text must still be the
    // later page, so a stale reply is ignored.
    ASSERT_TRUE(runUntilRepliesHeard());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"later page"}) << "the earlier page came in last";

    // Nothing answers on port 1 of the loopback address, so the load fails; loading still ends and
    // no labels are shown.
    load("http://127.0.0.1:1/closed");
    ASSERT_TRUE(finishLoading());
    EXPECT_TRUE(shownTexts().empty());
}

} // namespace
} // namespace zembu
