/*
 * Checks the conversion between RFC 3339 text and milliseconds since 1970, in both directions.
 * Reading accepts any zone offset and gives one instant, or nullopt for text that is not a full
 * date and time with a zone. Writing has a single form, UTC with three decimals, and holds
 * instants outside the years 0 to 9999 at the nearer end, so that what is written can be read
 * again.
 */
#include "platform/timestamp.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::earliestTimestamp;
using platform::formatTimestamp;
using platform::latestTimestamp;
using platform::parseTimestamp;

constexpr std::int64_t reference = 1797900680123;  // 2026-12-22T00:51:20.123Z

TEST(Timestamp, ReadsEveryRfc3339Form) {
    struct Case {
        const char* text;
        std::int64_t milliseconds;
    };
    // A fraction is read by place, so ".1" is 100 milliseconds, 23 less than the reference. An
    // offset is taken away from the local time: 19:21:20 at -05:30 is 00:51:20 on the next day in
    // UTC.
    const Case cases[] = {
        {"2026-12-22T00:51:20.123Z", reference},
        {"2026-12-22T00:51:20Z", reference - 123},
        {"2026-12-22T00:51:20.1Z", reference - 23},
        {"2026-12-22T00:51:20.123999Z", reference},  // read to the millisecond
        {"2026-12-22t00:51:20.123z", reference},
        {"2026-12-22T01:51:20.123+01:00", reference},
        {"2026-12-21T19:21:20.123-05:30", reference},
        {"2026-12-22T00:51:20.123+00:00", reference},
        {"2026-12-22T00:51:20.123-00:00", reference},
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59.999Z", -1},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2016-12-31T23:59:60Z", 1483228799000},  // a leap second counts as the one before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTimestamp(c.text), c.milliseconds);
    }
}

TEST(Timestamp, RefusesWhatIsNotADateTime) {
    // Most are one step from a valid form. 2026 is no leap year, so it has no 29 February, and
    // second 61 is refused although 60 is read as a leap second.
    const char* cases[] = {
        "",
        "2026-12-22",
        "2026-12-22T00:51:20",  // no zone: not an instant
        "2026-12-22 00:51:20Z",
        "2026-12-22T00:51Z",
        "2026-12-22T00:51:20.Z",
        "2026-12-22T00:51:20+0100",
        "2026-12-22T00:51:20+01",
        "2026-12-22T00:51:20Z ",
        " 2026-12-22T00:51:20Z",
        "2026-13-01T00:00:00Z",
        "2026-00-01T00:00:00Z",
        "2026-02-29T00:00:00Z",
        "2026-04-31T00:00:00Z",
        "2026-12-22T24:00:00Z",
        "2026-12-22T23:60:00Z",
        "2026-12-22T23:59:61Z",
        "2026-12-22T00:00:00+24:00",
        "26-12-22T00:51:20Z",
        "2026-1-22T00:51:20Z",
        "+2026-12-22T00:51:20Z",
        "yesterday",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseTimestamp(text), std::nullopt);
    }
}

TEST(Timestamp, WritesUtcWithMillisecondsAndReadsItBack) {
    EXPECT_EQ(formatTimestamp(reference), "2026-12-22T00:51:20.123Z");
    EXPECT_EQ(formatTimestamp(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(formatTimestamp(-1), "1969-12-31T23:59:59.999Z");
    // Adding 86399999 to midnight gives the last millisecond of the same day, here a leap day.
    EXPECT_EQ(formatTimestamp(1709164800000 + 86399999), "2024-02-29T23:59:59.999Z");
    EXPECT_EQ(formatTimestamp(951782400000), "2000-02-29T00:00:00.000Z");
    EXPECT_EQ(formatTimestamp(earliestTimestamp), "0000-01-01T00:00:00.000Z");
    EXPECT_EQ(formatTimestamp(latestTimestamp), "9999-12-31T23:59:59.999Z");
    // Covers both sides of 1970 and both ends of the range, where rounding the wrong way would
    // shift a value by a second or a day.
    for (std::int64_t value :
         {std::int64_t{1}, std::int64_t{-1}, reference, std::int64_t{951782400000},
          std::int64_t{4102444800000}, earliestTimestamp, earliestTimestamp + 1,
          std::int64_t{-62135596800001},  // the last millisecond of year 0
          latestTimestamp - 1, latestTimestamp}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(parseTimestamp(formatTimestamp(value)), value) << formatTimestamp(value);
    }
}

TEST(Timestamp, InstantsBeyondFourDigitYearsAreWrittenAsTheNearerEnd) {
    // A clock set before year 0 or past year 9999: what is written still reads back.
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    // One millisecond too early, a whole year of 365 days too early, and the smallest value of the
    // type, for which the clamping must not overflow.
    for (std::int64_t value : {earliestTimestamp - 1, std::int64_t{-62198755200000}, smallest}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(formatTimestamp(value), "0000-01-01T00:00:00.000Z");
    }
    // The same on the late side: one millisecond past the end, the start of year 10001, and the
    // largest value of the type.
    for (std::int64_t value : {latestTimestamp + 1, std::int64_t{253433923200000}, largest}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(formatTimestamp(value), "9999-12-31T23:59:59.999Z");
    }
}

}  // namespace
