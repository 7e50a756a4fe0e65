/*
 * Wraps one ICU SimpleDateFormat, built from the pattern when it is set. Formatting turns seconds
 * into ICU's milliseconds and the resulting text into UTF-8.
 */
#include "platform/foundation/NSDateFormatter.h"

#include "platform/foundation/Logger.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace zembu {

NSDateFormatter::NSDateFormatter() = default;
// Defined here, where SimpleDateFormat is a complete type, so the unique_ptr can delete it.
NSDateFormatter::~NSDateFormatter() = default;

void NSDateFormatter::setDateFormat(std::string pattern) {
    m_pattern = std::move(pattern);
    UErrorCode status = U_ZERO_ERROR;
    m_format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(m_pattern),
                                                       icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) {
        platformLog.error("NSDateFormatter: unusable pattern \"" + m_pattern + "\": " + u_errorName(status));
        // The pattern text is kept, so dateFormat still reports it while stringFromDate gives
        // empty text.
        m_format.reset();
    }
}

std::string NSDateFormatter::stringFromDate(double secondsSince1970) const {
    if (!m_format)
        return {};
    icu::UnicodeString text;
    // ICU dates are milliseconds since 1970, so 1.5 seconds becomes 1500.0.
    m_format->format(secondsSince1970 * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace zembu
