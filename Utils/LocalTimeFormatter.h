#pragma once

#include <memory>
#include <string>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace zembu {

// Formats instants as local time with a fixed pattern (ICU's patterns, the same as the platform's
// date formatter: "yyyyMMddHHmmss"). Nothing else is set, so the device's current locale,
// calendar and time zone (ICU's defaults when the formatter is made) decide the text.
class LocalTimeFormatter {
public:
    explicit LocalTimeFormatter(const std::string& pattern);
    ~LocalTimeFormatter();
    LocalTimeFormatter(const LocalTimeFormatter&) = delete;
    LocalTimeFormatter& operator=(const LocalTimeFormatter&) = delete;

    // `secondsSinceEpoch` as this formatter writes it; empty if the pattern is unusable.
    std::string string(double secondsSinceEpoch) const;

private:
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

} // namespace zembu
