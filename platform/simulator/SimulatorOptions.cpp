/*
 * Takes the simulator's two flags out of the command line, each as `--flag value` or
 * `--flag=value`, and passes the rest on.
 */
#include "platform/simulator/SimulatorOptions.h"

#include <string_view>

namespace zembu {

std::optional<std::string> SimulatorOptions::takeFrom(std::vector<std::string>& arguments, SimulatorOptions& options) {
    // Works on copies, so an error leaves `options` and `arguments` as they were.
    SimulatorOptions taken = options;
    std::vector<std::string> rest;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        // The flag is the text before the first '=', so "--scripts" passes through to the app, and
        // "--script=" gives an empty value, which is refused.
        std::string flag(argument.substr(0, argument.find('=')));
        if (flag != "--script" && flag != "--screen") {
            rest.push_back(arguments[index]);
            continue;
        }
        std::string value;
        if (flag.size() < argument.size()) {
            value = argument.substr(flag.size() + 1);
        } else if (index + 1 < arguments.size()) {
            value = arguments[++index];
        } else {
            return flag + " needs a value";
        }
        if (flag == "--script") {
            if (value.empty())
                return "--script needs a file";
            taken.script = value;
        } else if (auto mode = UIScreen::parseMode(value)) {
            taken.screen = *mode;
        } else {
            return "--screen takes WIDTHxHEIGHT@SCALE, such as 375x667@2, not \"" + value + "\"";
        }
    }
    arguments = std::move(rest);
    options = std::move(taken);
    return std::nullopt;
}

} // namespace zembu
