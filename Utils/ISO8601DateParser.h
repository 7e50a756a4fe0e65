#pragma once

#include <optional>
#include <string_view>

namespace zembu {

// Reads the date-times of the app server's records:
//
//   year "-" month "-" day ("T" | " ") hour ":" minute [":" second ["." fraction]] [zone]
//   zone: "Z" | ("+" | "-") hh [[":"] mm]
//
// A time without a zone is UTC. The numbers are taken in the device's current calendar (the one
// of ICU's default locale, Gregorian for most). Anything else, trailing text included, or a field
// out of its range, is refused.
class ISO8601DateParser {
public:
    ISO8601DateParser() = delete;

    // Seconds since 1970 (fraction of the seconds dropped); absent when the text is refused.
    static std::optional<double> dateFromString(std::string_view text);
};

} // namespace zembu
