#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembu {

// A way for the "/api/" routes to misbehave, so that tests reach the app's failure paths.
// Written as the `--fault` flag and the admin request take it: "none", "html", "json500",
// "empty", "delay:MS", "drop".
class FaultMode {
public:
    enum class Kind {
        None,    // normal replies
        Html,    // status 200 with an HTML body, as a captive portal or proxy error page would
        Json500, // status 500 with a JSON body
        Empty,   // status 200 with an empty body
        Delay,   // the normal reply, after `delayMilliseconds`
        Drop,    // the connection closed without any reply
    };

    static std::optional<FaultMode> parse(std::string_view text);
    std::string text() const;

    Kind kind = Kind::None;
    int delayMilliseconds = 0;
};

} // namespace zembu
