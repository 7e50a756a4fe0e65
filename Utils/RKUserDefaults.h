#pragma once

#include <optional>
#include <string>

namespace zembu {

// The app's stored preferences, in the user-defaults suite "zembu" (apart from the standard
// defaults). The platform opens the suite once per data directory and keeps it.
class RKUserDefaults {
public:
    RKUserDefaults() = delete;

    // "Rated": whether the free rate offer has been claimed; false when never written.
    static bool rated();
    static void setRated(bool rated);

    // "QQAccount": the account last saved on the purchase form; writing nothing removes it.
    static std::optional<std::string> qqAccount();
    static void setQqAccount(const std::optional<std::string>& account);
};

} // namespace zembu
