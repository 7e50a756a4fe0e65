/*
 * Parses the server's date-time text by hand with a small cursor, Reader, that reads single
 * characters and runs of digits. dateFromString reads the fields in a fixed order, then the
 * optional zone, and requires the text to end there. ICU then checks the fields strictly in UTC,
 * and the zone offset is subtracted to give the instant.
 */
#include "Utils/ISO8601DateParser.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace zembu {
namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_position == m_text.size(); }
    bool take(char c) {
        if (atEnd() || m_text[m_position] != c)
            return false;
        ++m_position;
        return true;
    }
    // `min` to `max` decimal digits as a number.
    std::optional<int> number(std::size_t min, std::size_t max) {
        std::size_t start = m_position;
        int value = 0;
        // Stops at `max` digits even if more follow. With the month read as number(1, 2), "123"
        // gives 12, and the later take('-') then fails on the '3'.
        while (!atEnd() && m_position - start < max && m_text[m_position] >= '0' && m_text[m_position] <= '9')
            value = value * 10 + (m_text[m_position++] - '0');
        // On too few digits the cursor goes back to where it was, so a failed read consumes
        // nothing.
        if (m_position - start < min) {
            m_position = start;
            return std::nullopt;
        }
        return value;
    }
    bool skipDigits() {
        std::size_t start = m_position;
        while (!atEnd() && m_text[m_position] >= '0' && m_text[m_position] <= '9')
            ++m_position;
        return m_position > start;
    }

private:
    std::string_view m_text;
    std::size_t m_position = 0;
};

// Seconds east of UTC, or absent when the zone is malformed. No zone at all is UTC.
std::optional<int> readZone(Reader& reader) {
    // The end of the text means no zone was given, which counts as UTC, the same as "Z".
    if (reader.atEnd() || reader.take('Z'))
        return 0;
    int sign = 0;
    if (reader.take('+'))
        sign = 1;
    else if (reader.take('-'))
        sign = -1;
    else
        return std::nullopt;
    auto hours = reader.number(2, 2);
    if (!hours || *hours > 23)
        return std::nullopt;
    int minutes = 0;
    // Minutes are optional only at the very end of the text. Text that remains must be two digits,
    // after an optional colon.
    if (!reader.atEnd()) {
        // Because the colon is optional, both "+05:30" and "+0530" give 5 × 3600 + 30 × 60 =
        // 19800, and "-08" gives -28800.
        reader.take(':'); // hh:mm or hhmm
        auto read = reader.number(2, 2);
        if (!read || *read > 59)
            return std::nullopt;
        minutes = *read;
    }
    return sign * (*hours * 3600 + minutes * 60);
}

} // namespace

std::optional<double> ISO8601DateParser::dateFromString(std::string_view text) {
    Reader reader(text);
    auto year = reader.number(1, 9);
    if (!year || !reader.take('-'))
        return std::nullopt;
    auto month = reader.number(1, 2);
    if (!month || !reader.take('-'))
        return std::nullopt;
    auto day = reader.number(1, 2);
    if (!day || !(reader.take('T') || reader.take(' ')))
        return std::nullopt;
    auto hour = reader.number(1, 2);
    if (!hour || !reader.take(':'))
        return std::nullopt;
    auto minute = reader.number(1, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    if (reader.take(':')) {
        auto read = reader.number(1, 2);
        if (!read)
            return std::nullopt;
        second = *read;
        // A dot must be followed by at least one digit. The digits are skipped, so ".5" and ".999"
        // both leave the whole second.
        if (reader.take('.') && !reader.skipDigits())
            return std::nullopt;
    }
    auto zoneOffset = readZone(reader);
    if (!zoneOffset || !reader.atEnd())
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    // The calendar is set to GMT so the fields are taken as UTC wall time; the zone offset is
    // applied afterwards.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status))
        return std::nullopt;
    // Strict: 2016-02-30 or 25:00 is refused rather than rolled over.
    calendar->setLenient(false);
    calendar->clear();
    // ICU counts months from 0, so "2016-03-01" sets month 2.
    calendar->set(*year, *month - 1, *day, *hour, *minute, second);
    UDate milliseconds = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    // An offset east of UTC means the wall time is ahead, so it is subtracted. For example,
    // "10:00+02" becomes 08:00 UTC, since 7200 seconds are taken off.
    return milliseconds / 1000.0 - *zoneOffset;
}

} // namespace zembu
