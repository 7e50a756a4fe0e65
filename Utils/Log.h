#pragma once

#include "platform/foundation/Logger.h"

namespace zembu {

// The app's one logger. Every line carries the function, file and line of its call:
// `log.debug("...")`. Inside namespace zembu it hides the C library's `log`.
inline constexpr Logger log{};

// The launch's logger set-up: lines of debug level and above, each showing the time, its level,
// the source file name and line, and the function; no log file.
void setUpLogger();

} // namespace zembu
