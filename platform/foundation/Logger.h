#pragma once

#include <source_location>
#include <string>
#include <string_view>

namespace zembu {

// One message with the place of the call that wrote it. Built implicitly from any text, so that
// `log.debug("...")` records the caller's function, file and line.
struct LogMessage {
    template <class Text>
        requires std::convertible_to<const Text&, std::string_view>
    LogMessage(const Text& text, std::source_location where = std::source_location::current())
        : text(std::string_view(text)), where(where) {}

    std::string text;
    std::source_location where;
};

enum class LogLevel { Debug, Info, Warning, Error };

// A handle on the process's one shared default logger (spdlog's default logger, writing to
// standard error). Stateless: every copy writes through the same logger.
class Logger {
public:
    void debug(const LogMessage& message) const { write(LogLevel::Debug, message); }
    void info(const LogMessage& message) const { write(LogLevel::Info, message); }
    void warning(const LogMessage& message) const { write(LogLevel::Warning, message); }
    void error(const LogMessage& message) const { write(LogLevel::Error, message); }

    void write(LogLevel level, const LogMessage& message) const;

    // Output settings of the shared logger: the lowest level shown and spdlog's line pattern.
    static void configure(LogLevel level, const std::string& pattern);
};

// The platform layer's own lines go through the same shared logger.
inline constexpr Logger platformLog{};

} // namespace zembu
