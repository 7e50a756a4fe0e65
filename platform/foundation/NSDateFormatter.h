#pragma once

#include <memory>
#include <string>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace zembu {

// Formats instants by a pattern ("yyyy-MM-dd HH:mm"; the pattern letters are ICU's, which are the
// platform's) in the device's current locale, calendar and time zone: ICU's default locale and
// time zone, which come from the environment (LANG, TZ) at start and which tests pin through
// `icu::Locale::setDefault` and `icu::TimeZone::adoptDefault`. They are read when the pattern is set.
class NSDateFormatter {
public:
    NSDateFormatter();
    ~NSDateFormatter();
    NSDateFormatter(const NSDateFormatter&) = delete;
    NSDateFormatter& operator=(const NSDateFormatter&) = delete;

    const std::string& dateFormat() const { return m_pattern; }
    void setDateFormat(std::string pattern);

    // `secondsSince1970` as text; empty without a pattern.
    std::string stringFromDate(double secondsSince1970) const;

private:
    std::string m_pattern;
    std::unique_ptr<icu::SimpleDateFormat> m_format;
};

} // namespace zembu
