/*
 * Converts fault modes to and from text. parse accepts the exact names, plus "delay:" followed by
 * milliseconds. text writes the same form back, so the text of a parsed mode parses to the same
 * mode.
 */
#include "tools/server/FaultMode.h"

#include <charconv>

namespace zembu {

namespace {

constexpr std::string_view DelayPrefix = "delay:";

} // namespace

std::optional<FaultMode> FaultMode::parse(std::string_view text) {
    if (text == "none")
        return FaultMode{};
    if (text == "html")
        return FaultMode{Kind::Html};
    if (text == "json500")
        return FaultMode{Kind::Json500};
    if (text == "empty")
        return FaultMode{Kind::Empty};
    if (text == "drop")
        return FaultMode{Kind::Drop};
    if (text.starts_with(DelayPrefix)) {
        auto digits = text.substr(DelayPrefix.size());
        int milliseconds = 0;
        // The rest must be all digits of a non-negative int: "delay:250" gives 250. "delay:",
        // "delay:25x", "delay:-5" and an overflowing count are all rejected.
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
        if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
            milliseconds >= 0)
            return FaultMode{Kind::Delay, milliseconds};
    }
    return std::nullopt;
}

std::string FaultMode::text() const {
    switch (kind) {
    case Kind::None:
        return "none";
    case Kind::Html:
        return "html";
    case Kind::Json500:
        return "json500";
    case Kind::Empty:
        return "empty";
    case Kind::Delay:
        return std::string(DelayPrefix) + std::to_string(delayMilliseconds);
    case Kind::Drop:
        return "drop";
    }
    return "none";
}

} // namespace zembu
