#pragma once

#include "platform/uikit/UIViewController.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu {

class UIButton;
class UILabel;
class UITextField;

// The analytics client's ready-made feedback screen: a text field and a send button. Sending
// keeps the text in the data directory ("analytics-feedback.json": one entry a message, with the
// feedback app key and the time), empties the field and thanks the user. An empty text, or a
// missing app key (AnalyticsFeedback::setAppkey), sends nothing and says why.
class AnalyticsFeedbackViewController : public UIViewController {
public:
    static std::shared_ptr<AnalyticsFeedbackViewController> create();
    std::string className() const override { return "AnalyticsFeedbackViewController"; }
    const SelectorTable& selectorTable() const override;

    void viewDidLoad() override;

    const std::shared_ptr<UITextField>& textField() const { return m_textField; }
    const std::shared_ptr<UIButton>& sendButton() const { return m_sendButton; }
    // The outcome of the last send, empty before any.
    const std::shared_ptr<UILabel>& statusLabel() const { return m_statusLabel; }

    // The messages kept so far, oldest first: objects with "appkey", "text" and "time" (seconds
    // since 1970).
    static nlohmann::json storedFeedback();

private:
    AnalyticsFeedbackViewController() = default;
    void sendFeedback();

    std::shared_ptr<UITextField> m_textField;
    std::shared_ptr<UIButton> m_sendButton;
    std::shared_ptr<UILabel> m_statusLabel;
};

} // namespace zembu
