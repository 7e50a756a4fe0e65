#pragma once

#include <string>

namespace zembu {

// A stand-in for the avatar service's pictures: a 100 x 100 PNG of a disc, its colour picked by
// the account, showing the account's last four digits, so that rows are told apart on screen.
class AvatarImage {
public:
    static constexpr int Size = 100;

    // The PNG bytes for a digit-only account.
    static std::string png(const std::string& account);
};

} // namespace zembu
