/*
 * Wraps an ICU date format built from a pattern, and writes instants as text in the default
 * locale.
 */
#include "Utils/LocalTimeFormatter.h"

#include "Utils/Log.h"

#include <unicode/smpdtfmt.h>

namespace zembu {

LocalTimeFormatter::LocalTimeFormatter(const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                          icu::Locale::getDefault(), status);
    // On failure m_format stays null, and every later string() call returns an empty string
    // instead of crashing.
    if (U_FAILURE(status)) {
        log.error("date pattern \"" + pattern + "\" is not usable: " + u_errorName(status));
        return;
    }
    m_format = std::move(format);
}

LocalTimeFormatter::~LocalTimeFormatter() = default;

std::string LocalTimeFormatter::string(double secondsSinceEpoch) const {
    if (!m_format)
        return {};
    icu::UnicodeString text;
    // ICU works in milliseconds, so 1.5 seconds since the epoch is passed as 1500.
    m_format->format(secondsSinceEpoch * 1000.0, text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

} // namespace zembu
