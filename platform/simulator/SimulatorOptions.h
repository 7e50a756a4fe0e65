#pragma once

#include "platform/uikit/UIScreen.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

// The simulator's own command-line flags: `--script FILE` (else standard input) and
// `--screen WxH@S`, each also as `--flag=value`.
struct SimulatorOptions {
    std::optional<std::filesystem::path> script;
    UIScreen::Mode screen = UIScreen::DefaultMode;

    // Takes the simulator's flags out of `arguments` into `options`, leaving every other argument
    // (the app's `--headless`, `--data-dir`, `--settings`, ...) in order for the app. Returns the
    // error for a flag without a value or a screen it cannot read; `arguments` is then unchanged.
    static std::optional<std::string> takeFrom(std::vector<std::string>& arguments, SimulatorOptions& options);
};

} // namespace zembu
