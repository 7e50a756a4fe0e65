#pragma once

#include <memory>
#include <string>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace zembu::testing {

// Pins the device's locale (with its calendar: "zh_CN", "th_TH@calendar=buddhist") and time zone
// ("Asia/Shanghai", "GMT+08:00") for the life of the object, through ICU's defaults; then puts
// back what was there.
class PinnedRegion {
public:
    PinnedRegion(const std::string& locale, const std::string& timeZone)
        : m_locale(icu::Locale::getDefault()), m_timeZone(icu::TimeZone::createDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale.c_str()), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    }
    ~PinnedRegion() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_locale, status);
        icu::TimeZone::adoptDefault(m_timeZone.release());
    }
    PinnedRegion(const PinnedRegion&) = delete;
    PinnedRegion& operator=(const PinnedRegion&) = delete;

private:
    icu::Locale m_locale;
    std::unique_ptr<icu::TimeZone> m_timeZone;
};

} // namespace zembu::testing
