#include "platform/json/Utf8Text.h"

namespace zembu {

std::size_t Utf8Text::validLength(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The length a lead byte gives, and the range its second byte must fall in: narrower after
        // E0 and F0 (shorter forms), ED (surrogate halves) and F4 (past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        } else {
            return at;
        }
        if (bytes.size() - at < length)
            return at;
        auto second = static_cast<unsigned char>(bytes[at + 1]);
        if (second < low || second > high)
            return at;
        for (std::size_t next = 2; next < length; ++next) {
            auto continuation = static_cast<unsigned char>(bytes[at + next]);
            if (continuation < 0x80 || continuation > 0xBF)
                return at;
        }
        at += length;
    }
    return at;
}

} // namespace zembu
