/*
 * Tests ISO8601DateParser::dateFromString, which turns date-time text into seconds since the epoch
 * or gives nothing. PinnedRegion fixes the locale and time zone so results do not depend on the
 * machine. Accepted forms include a "T" or a blank separator, optional seconds and fractions,
 * single-digit fields, and offsets written as Z, +hh:mm, +hhmm or +hh. Anything incomplete,
 * trailing or out of range is refused, and the numeric fields are read in the device's calendar.
 */
#include "Utils/ISO8601DateParser.h"
#include "support/PinnedRegion.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

constexpr double Jan5At0830Utc = 1451982600.0; // 2016-01-05 08:30:00 UTC

TEST(ISO8601DateParserTest, ReadsTheRecordsDateTimes) {
    testing::PinnedRegion region("zh_CN", "Asia/Shanghai"); // no zone in the text is UTC, not local
    struct Case {
        const char* text;
        double expected;
    };
    // A fraction is dropped rather than rounded (.750 gives the whole second), and an offset is
    // subtracted: 08:30+08:00 is 00:30 UTC, while -05:30 adds 5.5 hours.
    const Case cases[] = {
        {"2016-01-05T08:30:00", Jan5At0830Utc},
        {"2016-01-05 08:30:00Z", Jan5At0830Utc},
        {"2016-01-05T08:30Z", Jan5At0830Utc},
        {"2016-01-05T08:30", Jan5At0830Utc},
        {"2016-01-05T08:30:59", Jan5At0830Utc + 59},
        {"2016-01-05T08:30:00.750Z", Jan5At0830Utc},
        {"2016-01-05T08:30:00+08:00", Jan5At0830Utc - 8 * 3600},
        {"2016-01-05T08:30:00+0800", Jan5At0830Utc - 8 * 3600},
        {"2016-01-05T08:30:00+08", Jan5At0830Utc - 8 * 3600},
        {"2016-01-05T08:30:00-05:30", Jan5At0830Utc + 5.5 * 3600},
        {"2016-1-5T8:30", Jan5At0830Utc},
        {"2016-02-29T00:00:00Z", 1456704000.0},
        {"1970-01-01T00:00:00Z", 0.0},
    };
    for (const auto& c : cases) {
        auto parsed = ISO8601DateParser::dateFromString(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_DOUBLE_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(ISO8601DateParserTest, RefusesWhatIsNoDateTime) {
    // Each text breaks one rule; impossible values such as month 13, 30 February, 29 February
    // 2015, hour 24 or minute 60 are refused rather than rolled over into the next unit.
    const char* texts[] = {
        "",
        "yesterday",
        "T08:30:00",
        "2016-01-05",             // no time
        "2016-01-05X08:30",       // neither "T" nor a blank
        "2016-01-05T08",          // no minute
        "2016-01-05T08:30:00+8",  // a one-digit zone hour
        "2016-01-05T08:30:00+08:0",
        "2016-01-05T08:30:00 UTC",
        "2016-01-05T08:30:00Zjunk",
        "2016-13-05T08:30:00",
        "2016-02-30T08:30:00",
        "2015-02-29T08:30:00",
        "2016-01-05T24:30:00",
        "2016-01-05T08:60:00",
        "2016-01-05T08:30:00.",
    };
    for (const char* text : texts)
        EXPECT_FALSE(ISO8601DateParser::dateFromString(text)) << text;
}

TEST(ISO8601DateParserTest, TakesTheFieldsInTheDevicesCalendar) {
    // Year 2559 of the Buddhist era is 2016 of the Gregorian calendar.
    testing::PinnedRegion region("th_TH@calendar=buddhist", "GMT");
    // The year 2559 yields the 2016 instant because the fields are read in the pinned Buddhist
    // calendar, not the Gregorian one.
    auto parsed = ISO8601DateParser::dateFromString("2559-01-05T08:30:00Z");
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(*parsed, Jan5At0830Utc);
}

} // namespace
} // namespace zembu
