#pragma once

#include "platform/json/JsonValue.h"

#include <cstdint>
#include <string>

namespace zembu {

// What a row of the records tab shows for one record of the app server's records reply.

// "账号 <account> 购买了 <count><service>" by the record's "type"; "未知" for an unknown type.
std::string recordDetailText(const JsonValue& record);
// "未支付", "已支付", "进行中", "已完成" by the record's "status"; "未知" for any other.
std::string recordStatusText(std::int64_t status);
// "create_time" as "yyyy年MM月dd日 HH:mm" in the device's locale, calendar and time zone; empty
// when it is no date-time.
std::string recordTimeText(const std::string& createTime);

// The account's avatar: AvatarBaseURL + "/qzone/<account>/<account>/100". The account comes from
// the server, so it is escaped as one path segment: no text of it can reach another path, the
// query or the host.
std::string avatarAddress(const std::string& account);

} // namespace zembu
