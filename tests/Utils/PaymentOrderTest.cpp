/*
 * Checks PaymentOrder's order number and order fields. The number is an instant formatted in ICU's
 * default time zone with OrderNumberDatePattern, followed by a three-digit suffix, 17 characters
 * in all. PinnedTimeZone sets the zone for each case and restores the previous one. The fields
 * carry the same keys as the mhtReserved JSON in the Ipaynow pre-sign text.
 */
#include "Utils/PaymentOrder.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/timezone.h>

namespace zembu {
namespace {

// Sets ICU's default time zone (the device's) for the life of the object.
class PinnedTimeZone {
public:
    // Saves the current default before replacing it; adoptDefault takes ownership, so the
    // destructor releases the saved zone back to ICU.
    explicit PinnedTimeZone(const char* zone) : m_saved(icu::TimeZone::createDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }
    ~PinnedTimeZone() { icu::TimeZone::adoptDefault(m_saved.release()); }

private:
    std::unique_ptr<icu::TimeZone> m_saved;
};

TEST(PaymentOrderTest, OrderNumberIsTheLocalTimeAndTheSuffix) {
    // In Shanghai (UTC+8), 19:04:05 on 1 January becomes 03:04:05 on 2 January, giving
    // 20160102030405 followed by the suffix 123.
    constexpr double Instant = 1451675045; // 2016-01-01 19:04:05 UTC
    struct Case {
        const char* zone;
        std::int64_t suffix;
        const char* expected;
    };
    const Case cases[] = {
        {"Asia/Shanghai", 123, "20160102030405123"},
        {"UTC", 998, "20160101190405998"},
        {"America/New_York", 100, "20160101140405100"},
    };
    for (const auto& [zone, suffix, expected] : cases) {
        PinnedTimeZone pinned(zone);
        // Built after pinning, so that it formats in this case's zone.
        LocalTimeFormatter formatter(PaymentOrder::OrderNumberDatePattern);
        auto number = PaymentOrder::orderNumber(formatter, Instant, suffix);
        EXPECT_EQ(number, expected) << zone;
        EXPECT_EQ(number.size(), 17u);
    }
}

TEST(PaymentOrderTest, OrderFieldsCarryTheAccountAndTheProduct) {
    auto fields =
        PaymentOrder::fields("12345", CardProductId::QQShuo2000, "5A3F0C1E-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(fields, (nlohmann::json{{"account", "12345"},
                                      {"card_type", 400},
                                      {"product_id", "2000shuoshuo"},
                                      {"balance", 6},
                                      {"count", 2000},
                                      {"device_id", "5A3F0C1E-0000-4000-8000-00000000ABCD"}}));
    // Type checks that the JSON equality above does not pin down on its own.
    EXPECT_TRUE(fields["account"].is_string()) << "an account of digits stays text";
    EXPECT_TRUE(fields["card_type"].is_number_integer());
}

} // namespace
} // namespace zembu
