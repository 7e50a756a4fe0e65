/*
 * Maps service types to and from their raw server numbers and gives each its display title; the
 * one for QQQuan depends on the environment's free-rate flag.
 */
#include "Utils/CardType.h"

#include "Utils/RKEnv.h"

namespace zembu {

std::optional<CardType> cardTypeWithRawValue(std::int64_t rawValue) {
    // A linear scan over the nine listed types, so 1100 gives KuaiShouFen and any unlisted number,
    // such as 150, gives nothing.
    for (auto type : AllCardTypes)
        if (zembu::rawValue(type) == rawValue)
            return type;
    return std::nullopt;
}

std::string title(CardType type) {
    switch (type) {
    case CardType::QQZan:
        return "手机名片赞";
    case CardType::QQQuan:
        return RKEnv::sharedInstance()->showsRateForFree() ? "圈圈赞99+(免费)" : "圈圈赞99+";
    case CardType::QQRenqi:
        return "QQ空间人气";
    case CardType::QQShuo:
        return "QQ说说赞";
    case CardType::QQZhuye:
        return "空间主页赞";
    case CardType::KuaiShouFen:
        return "快手粉丝";
    case CardType::KuaiShouLike:
        return "快手喜欢";
    case CardType::KuaiShouPlay:
        return "快手播放";
    case CardType::YingKeFen:
        return "映客粉丝";
    }
    // Reached only for a CardType value outside the enumerators, such as one cast from an unlisted
    // number.
    return "";
}

} // namespace zembu
