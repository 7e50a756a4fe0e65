/*
 * Turns one record's fields into the texts a records row shows, and builds the avatar address from
 * an account. Each mapper falls back to "未知" or to empty text, so an unknown code or a bad date
 * still yields a string for the row.
 */
#include "app/RecordText.h"

#include "Utils/ISO8601DateParser.h"
#include "Utils/LocalTimeFormatter.h"
#include "app/Constants.h"
#include "platform/foundation/NSURL.h"

#include <algorithm>

namespace zembu {

std::string recordDetailText(const JsonValue& record) {
    std::string account = record["account"].stringValue();
    auto bought = [&](const char* service) {
        // For example, type 300 with n_count 50 and account "a" gives "账号 a 购买了 50空间人气", with no
        // space before the service.
        return "账号 " + account + " 购买了 " + std::to_string(record["n_count"].intValue()) + service;
    };
    switch (record["type"].intValue()) {
    case 100:
        return bought("名片赞");
    case 200:
        // Type 200 ignores n_count: its text is fixed.
        return "账号 " + account + " 购买了 圈圈赞全部99+";
    case 300:
        return bought("空间人气");
    case 400:
        return bought("说说赞");
    case 500:
        return bought("主页赞");
    default:
        return "未知";
    }
}

std::string recordStatusText(std::int64_t status) {
    switch (status) {
    case 0:
        return "未支付";
    case 50:
        return "已支付";
    case 100:
        return "进行中";
    case 200:
        return "已完成";
    default:
        return "未知";
    }
}

std::string recordTimeText(const std::string& createTime) {
    auto date = ISO8601DateParser::dateFromString(createTime);
    if (!date)
        return {};
    return LocalTimeFormatter("yyyy年MM月dd日 HH:mm").string(*date);
}

std::string avatarAddress(const std::string& account) {
    std::string segment = NSURL::percentEscape(account);
    // "." and ".." are path steps of their own, not names: escaped, they stay a name.
    if (!segment.empty() && std::ranges::all_of(segment, [](char c) { return c == '.'; })) {
        std::string escaped;
        for (std::size_t i = 0; i < segment.size(); ++i)
            escaped += "%2E";
        segment = escaped;
    }
    return AvatarBaseURL() + "/qzone/" + segment + "/" + segment + "/100";
}

} // namespace zembu
