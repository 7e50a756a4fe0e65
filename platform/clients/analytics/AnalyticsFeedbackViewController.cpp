/*
 * Builds the feedback screen in code: a white box holding a text field, a send button below it and
 * a status label below that, placed by constraints. A touch on the button reaches `sendFeedback`
 * by the selector name listed in `selectorTable`. `sendFeedback` checks the app key and the text,
 * appends an entry to a JSON array file in the data directory, and reports the result in the
 * label. The feedback is only written to that file.
 */
#include "platform/clients/analytics/AnalyticsFeedbackViewController.h"

#include "platform/clients/analytics/AnalyticsFeedback.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"

namespace zembu {

namespace {

constexpr CGFloat Margin = 20;
constexpr CGFloat FieldInset = 10;
constexpr CGFloat TopUnderBars = 64 + Margin;
const UIColor ButtonBlue{0, 122.0 / 255, 1, 1};

// Computed at each call, so it follows the current data directory.
std::filesystem::path feedbackFile() { return DataDirectory::path() / "analytics-feedback.json"; }

// Only spaces, tabs, carriage returns and newlines count as blank, and an empty text is blank.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

std::shared_ptr<AnalyticsFeedbackViewController> AnalyticsFeedbackViewController::create() {
    // Owned by a shared pointer from the start, which the `shared_from_this` call in `viewDidLoad`
    // needs.
    return std::shared_ptr<AnalyticsFeedbackViewController>(new AnalyticsFeedbackViewController);
}

const SelectorTable& AnalyticsFeedbackViewController::selectorTable() const {
    // Chains to UIViewController's table, so inherited selectors still resolve, and adds
    // "sendFeedback:".
    static const SelectorTable table(&UIViewController::selectorTable(),
                                     {{"sendFeedback:", SelectorTable::method(&AnalyticsFeedbackViewController::sendFeedback)}});
    return table;
}

void AnalyticsFeedbackViewController::viewDidLoad() {
    navigationItem()->setTitle("意见反馈");
    auto root = view();
    // Dark, so that the host app's light bar texts stay readable over it.
    root->setBackgroundColor(UIColor(0.16, 0.15, 0.18, 1));

    // A white box with the field inset in it, so the text keeps off the box's edges.
    auto box = UIView::create();
    box->setBackgroundColor(UIColor::whiteColor());
    box->layer()->setCornerRadius(4);
    root->addSubview(box);
    box->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(root).offset(Margin);
        layout.right.equalTo(root).offset(-Margin);
        layout.top.equalTo(root).offset(TopUnderBars);
        layout.height.equalTo(44.0);
    });
    m_textField = UITextField::create();
    m_textField->setPlaceholder("请输入您的意见或建议");
    m_textField->setFont(UIFont::systemFontOfSize(16));
    box->addSubview(m_textField);
    m_textField->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(box).offset(FieldInset);
        layout.right.equalTo(box).offset(-FieldInset);
        layout.top.equalTo(box);
        layout.bottom.equalTo(box);
    });

    m_sendButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_sendButton->setTitle("发送");
    m_sendButton->setBackgroundColor(ButtonBlue);
    m_sendButton->layer()->setCornerRadius(4);
    // The selector name must match the entry in `selectorTable` exactly, including the colon.
    m_sendButton->addTarget(shared_from_this(), "sendFeedback:", UIControlEvents::TouchUpInside);
    root->addSubview(m_sendButton);
    m_sendButton->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(box);
        layout.right.equalTo(box);
        // The button sits below the box and spans the box's width.
        layout.top.equalTo(box->bottomAnchor()).offset(Margin);
        layout.height.equalTo(44.0);
    });

    m_statusLabel = UILabel::create();
    m_statusLabel->setTextAlignment(NSTextAlignment::Center);
    m_statusLabel->setFont(UIFont::systemFontOfSize(14));
    m_statusLabel->setTextColor(UIColor::lightGrayColor());
    root->addSubview(m_statusLabel);
    m_statusLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(box);
        layout.right.equalTo(box);
        layout.top.equalTo(m_sendButton->bottomAnchor()).offset(Margin);
        layout.height.equalTo(20.0);
    });
}

void AnalyticsFeedbackViewController::sendFeedback() {
    auto appKey = AnalyticsFeedback::appkey();
    // An empty key is treated the same as no key.
    if (!appKey || appKey->empty()) {
        platformLog.error("analytics feedback: no app key is set; nothing is sent");
        m_statusLabel->setText("反馈未发送：没有应用标识");
        return;
    }
    // Checked after the key, so the missing-key message takes precedence.
    if (isBlank(m_textField->text())) {
        m_statusLabel->setText("请输入反馈内容");
        return;
    }
    // The whole array is read and rewritten on each send. Each entry holds the app key, the text
    // and the main run loop's time.
    auto stored = storedFeedback();
    stored.push_back({{"appkey", *appKey}, {"text", m_textField->text()}, {"time", RunLoop::main().now()}});
    // When saving fails, the text stays in the field so it can be sent again.
    if (!JsonFile::save(feedbackFile(), stored)) {
        m_statusLabel->setText("反馈未发送，请稍后再试");
        return;
    }
    // The field is cleared only after the entry is saved.
    m_textField->setText({});
    m_textField->resignFirstResponder();
    m_statusLabel->setText("感谢您的反馈！");
}

nlohmann::json AnalyticsFeedbackViewController::storedFeedback() {
    auto stored = JsonFile::load(feedbackFile());
    // Anything `load` gives that is not an array is replaced by an empty array, so the next save
    // overwrites it.
    return stored.is_array() ? stored : nlohmann::json::array();
}

} // namespace zembu
