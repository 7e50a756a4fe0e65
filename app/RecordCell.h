#pragma once

#include "platform/json/JsonValue.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

// One order of the records tab: a faint card with a coloured accent line, the account's round
// avatar, what was bought, the order's state and when it was made.
class RecordCell : public UITableViewCell {
public:
    static constexpr CGFloat Height = 100;

    static std::shared_ptr<RecordCell> create(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string className() const override { return "RecordCell"; }
    static CGFloat getHeight() { return Height; }

    std::shared_ptr<UIView> wrapView;
    // Its colour is picked once, when the cell is made, and stays while the cell is reused.
    std::shared_ptr<UIView> leftLine;
    std::shared_ptr<UIImageView> avatarView;
    std::shared_ptr<UILabel> detailLabel;
    std::shared_ptr<UILabel> statusLabel;
    std::shared_ptr<UILabel> timeLabel;

    // Fills avatar, detail, status and time from one record of the records reply.
    void setRecord(const JsonValue& record);

private:
    RecordCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
};

} // namespace zembu
