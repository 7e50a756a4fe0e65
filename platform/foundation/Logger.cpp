/*
 * Routes the lines of every Logger handle into one spdlog logger named "zembu" on standard error.
 * sharedLogger creates it on first use and makes it spdlog's default. Each line carries its
 * LogLevel, mapped onto spdlog's levels, and the caller's place as captured in LogMessage.
 */
#include "platform/foundation/Logger.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace zembu {

namespace {

spdlog::logger& sharedLogger() {
    // Made once, thread-safely, on first use; installed as spdlog's default logger.
    static const std::shared_ptr<spdlog::logger> logger = [] {
        auto made = spdlog::stderr_color_mt("zembu");
        spdlog::set_default_logger(made);
        return made;
    }();
    return *logger;
}

// A value outside the four enumerators, such as one cast from an integer, falls through to info.
spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return spdlog::level::debug;
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

void Logger::write(LogLevel level, const LogMessage& message) const {
    // Passing the place lets an spdlog pattern show the caller's file, line and function.
    spdlog::source_loc place{message.where.file_name(), int(message.where.line()),
                             message.where.function_name()};
    // The text is the argument of "{}", so braces in a message are printed and never read as
    // format fields.
    sharedLogger().log(place, toSpdlog(level), "{}", message.text);
}

void Logger::configure(LogLevel level, const std::string& pattern) {
    auto& logger = sharedLogger();
    logger.set_level(toSpdlog(level));
    logger.set_pattern(pattern);
}

} // namespace zembu
