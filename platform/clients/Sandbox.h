#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembu {

struct SandboxSettings;

// One place to steer the sandbox stand-ins of the outside services, in the simulator's words:
//
//   store can-pay on|off
//   store products all|none
//   store outcome purchased|failed|cancelled|deferred
//   payapp outcome paid|cancelled|failed|network|processing
//   bmob create ok|refuse
//   analytics-config          (the analytics client ends one more online-configuration check)
//
// Main thread only.
class Sandbox {
public:
    // Whether the line is a steering command (by its first word).
    static bool handles(std::string_view line);
    // Whether `perform` can read the line, without carrying it out; the error names what was not
    // understood.
    static std::optional<std::string> check(std::string_view line);
    // Carries out one command; the error names what was not understood, or why it could not be
    // done now.
    static std::optional<std::string> perform(std::string_view line);

    // Hands the stand-ins their settings, and has the payment services follow the application's
    // launch and returns to the foreground (at start-up).
    static void configure(const SandboxSettings& settings);

    // Every stand-in as in a fresh process with default steering and no settings (between tests).
    static void reset();
};

} // namespace zembu
