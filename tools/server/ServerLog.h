#pragma once

#include "platform/foundation/Logger.h"

namespace zembu {

// The server's lines, on standard error; standard output carries only the "listening on" line.
inline constexpr Logger serverLog{};

} // namespace zembu
