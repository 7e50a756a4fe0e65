#pragma once

#include <cstddef>
#include <string_view>

namespace zembu {

// How long a text is to the person reading it: user-perceived characters (extended grapheme
// clusters), so that a letter followed by a combining accent, or an emoji sequence, counts once.
// Bytes that are not UTF-8 count one character each.
std::size_t userPerceivedCharacterCount(std::string_view text);

// An account is paid for or saved only when it has more than 4 user-perceived characters; it is
// neither trimmed nor checked further.
inline constexpr std::size_t MinimumAccountCharacters = 5;
bool isAcceptableAccount(std::string_view text);

} // namespace zembu
