#pragma once

#include <cstddef>
#include <string_view>

namespace zembu {

// Whether bytes are UTF-8 text as the JSON writer takes it: every character whole and in its
// shortest form, no surrogate halves, nothing past U+10FFFF. Text that passes can be written as
// JSON; text that fails would stop the writer, so it is refused where it comes in.
class Utf8Text {
public:
    static bool isValid(std::string_view bytes) { return validLength(bytes) == bytes.size(); }
    // How many bytes from the start are whole characters: the offset of the first byte that is
    // not, or the size when every byte is.
    static std::size_t validLength(std::string_view bytes);
};

} // namespace zembu
