/*
 * Sets the shared logger's level and line layout at launch.
 */
#include "Utils/Log.h"

namespace zembu {

void setUpLogger() {
    Logger::configure(LogLevel::Debug, "%Y-%m-%d %H:%M:%S.%e [%l] %s:%# %!: %v");
}

} // namespace zembu
