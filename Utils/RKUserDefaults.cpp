/*
 * Reads and writes the app's two stored preferences in the "zembu" suite; each accessor looks the
 * suite up afresh.
 */
#include "Utils/RKUserDefaults.h"

#include "platform/foundation/NSUserDefaults.h"

namespace zembu {

namespace {

constexpr char RatedKey[] = "Rated";
constexpr char QQAccountKey[] = "QQAccount";

NSUserDefaults& store() {
    return *NSUserDefaults::suiteNamed("zembu");
}

} // namespace

bool RKUserDefaults::rated() {
    return store().boolForKey(RatedKey);
}

void RKUserDefaults::setRated(bool rated) {
    store().setBool(rated, RatedKey);
}

std::optional<std::string> RKUserDefaults::qqAccount() {
    return store().stringForKey(QQAccountKey);
}

void RKUserDefaults::setQqAccount(const std::optional<std::string>& account) {
    // An absent account removes the key entirely, instead of storing an empty text under it.
    if (account)
        store().setString(*account, QQAccountKey);
    else
        store().removeObjectForKey(QQAccountKey);
}

} // namespace zembu
