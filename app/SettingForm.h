#pragma once

#include <string>
#include <string_view>

namespace zembu {

// The form a setting's text must have: described for the message that refuses it, and checked by
// hand, since a pattern engine may recurse on a long value.
struct SettingForm {
    const char* description;
    // Why `text` does not have the form, as the message says it ("is malformed", "has a host name
    // longer than 253 characters"); empty when it has it.
    std::string (*faultOf)(std::string_view text);

    static const SettingForm PrintableAscii16;
    static const SettingForm Digits16;
    static const SettingForm LowerHex24;
    static const SettingForm LowerHex32;
    static const SettingForm LettersAndDigits32;
    static const SettingForm LowerCaseUuid;
    // Addresses that can exist: at most 2048 characters, a host name of at most 253 and labels
    // of 1 to 63.
    static const SettingForm BaseAddress;      // http(s)://host[:port]
    static const SettingForm HttpsBaseAddress; // https://host[:port]
    static const SettingForm PageAddress;      // http(s)://host[:port][/path...]
    static const SettingForm SignSecret;       // 1 to 256 bytes
};

} // namespace zembu
