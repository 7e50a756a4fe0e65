/*
 * Drives the feedback screen from AnalyticsFeedback through simulated taps and typing in a key
 * window, and checks what sending does to the text field, the status label and the stored
 * feedback. SetUp resets AnalyticsFeedback, makes a navigation controller the root and pushes the
 * screen from feedbackViewController. It then lays out so frames are real before any tap. TearDown
 * resets again so stored state does not reach the next test. send focuses the field, replaces its
 * text and taps the send button.
 */
#include "platform/clients/analytics/AnalyticsFeedback.h"
#include "platform/clients/analytics/AnalyticsFeedbackViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "support/ViewFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// The feedback screen pushed onto a stack in the key window, as the settings tab shows it.
class AnalyticsFeedbackTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        AnalyticsFeedback::reset();
        auto root = UIViewController::create();
        navigation = UINavigationController::create(root);
        window->setRootViewController(navigation);
        // dynamic_pointer_cast yields null if the returned controller is of another type, which is
        // why the first test asserts screen before using it.
        screen = std::dynamic_pointer_cast<AnalyticsFeedbackViewController>(AnalyticsFeedback::feedbackViewController());
        navigation->pushViewController(screen, true);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        AnalyticsFeedback::reset();
        ViewFixture::TearDown();
    }

    void tap(const std::shared_ptr<UIView>& view) {
        window->layoutIfNeeded();
        // Converting bounds with a nullptr target gives window coordinates, so the tap lands at
        // the centre of the view as the window sees it.
        CGRect frame = view->convertRect(view->bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
    }
    void send(const std::string& text) {
        tap(screen->textField());
        // A refused send keeps its text in the field, so clearing first makes each send hold only
        // the given text.
        window->clearText();
        window->typeText(text);
        tap(screen->sendButton());
    }

    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<AnalyticsFeedbackViewController> screen;
};

TEST_F(AnalyticsFeedbackTest, SentTextIsKeptInTheDataDirectoryWithTheAppKey) {
    ASSERT_TRUE(screen);
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text(), "意见反馈");
    AnalyticsFeedback::setAppkey("567bb71a604c92a4350353ae");
    send("希望增加更多业务");
    EXPECT_EQ(screen->textField()->text(), "");
    EXPECT_EQ(screen->statusLabel()->text(), "感谢您的反馈！");
    send("second");

    auto stored = AnalyticsFeedbackViewController::storedFeedback();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["appkey"], "567bb71a604c92a4350353ae");
    EXPECT_EQ(stored[0]["text"], "希望增加更多业务");
    // The stored time equals the fixture's StartTime, so the clock the screen reads is fixed for
    // the test.
    EXPECT_EQ(stored[0]["time"], StartTime);
    EXPECT_EQ(stored[1]["text"], "second");
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "analytics-feedback.json"));
}

TEST_F(AnalyticsFeedbackTest, NothingIsSentWithoutAKeyOrWithoutText) {
    struct Case {
        std::optional<std::string> appKey;
        std::string text;
        std::string status;
    };
    // The third row shows that text of only spaces counts as empty, just as "" does.
    for (const auto& row : std::vector<Case>{{std::nullopt, "text", "反馈未发送：没有应用标识"},
                                             {"567bb71a604c92a4350353ae", "", "请输入反馈内容"},
                                             {"567bb71a604c92a4350353ae", "   ", "请输入反馈内容"}}) {
        SCOPED_TRACE(row.status + " \"" + row.text + "\"");
        AnalyticsFeedback::reset();
        if (row.appKey)
            AnalyticsFeedback::setAppkey(*row.appKey);
        send(row.text);
        EXPECT_EQ(screen->statusLabel()->text(), row.status);
        // A refused send leaves the typed text in place and stores nothing.
        EXPECT_EQ(screen->textField()->text(), row.text) << "kept for another try";
        EXPECT_TRUE(AnalyticsFeedbackViewController::storedFeedback().empty());
    }
}

} // namespace
} // namespace zembu
