/*
 * Checks date and time code: the 64-bit binary form, round-trip text, time spans, daylight saving
 * and the replaceable clock. Moments are built from UTC parts and compared as ticks of 100 ns
 * counted from the start of year 1. Where local time matters, a guard object sets the process's
 * time zone first, since local offsets are worked out from whatever zone is then in force.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/io/clock.h"

using namespace engine;

namespace {

// POSIX TZ rules need no zone database on the machine.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// POSIX offsets are what must be added to local time to reach UTC, so the signs look reversed:
// EST5 is UTC-5, and IST-5:30 is UTC+5:30. M3.2.0 is the second Sunday in March.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kKolkata = "IST-5:30";

// Sets TZ for the life of the object and then restores it. TZ belongs to the whole process, so
// tests using this must not run in parallel threads.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The old value is copied because setenv may invalidate the pointer from getenv. The flag
        // tells an unset variable from an empty one, so the destructor can remove it again.
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", tz, 1);
        // Makes the C library take up the changed TZ.
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had) setenv("TZ", m_old.c_str(), 1); else unsetenv("TZ");
        tzset();
    }
private:
    std::string m_old;
    bool m_had = false;
};

// The fraction is in ticks, so 1234567 stands for .1234567 s. Invalid parts record a test failure
// and give a default DateTime, so the test carries on instead of reading an empty optional.
DateTime Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t fraction = 0) {
    auto moment = DateTime::FromUtcParts(y, mo, d, h, mi, s, fraction);
    EXPECT_TRUE(moment.has_value());
    return moment.value_or(DateTime{});
}

} // namespace

TEST(Clock, BinaryFormIsUtcTicksWithBit62) {
    struct Case { DateTime moment; int64_t binary; };
    const Case cases[] = {
        {Utc(1, 1, 1), int64_t{1} << 62},
        {Utc(1970, 1, 1), 5233041986427387904},
        {Utc(2026, 12, 22, 9), 5251021286427387904},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binary);
        EXPECT_EQ(ToBinary(c.moment), c.binary);
        DateTime back;
        ASSERT_TRUE(FromBinary(c.binary, back));
        EXPECT_EQ(back, c.moment);
    }
    // This is the last table value without its marker: 5251021286427387904 - 2^62 =
    // 639335268000000000.
    EXPECT_EQ(Utc(2026, 12, 22, 9).utcTicks, 639335268000000000);
    // A local time is written as its UTC moment, never in local form.
    ScopedTimeZone tz(kBerlin);
    EXPECT_EQ(ToBinary(Utc(2026, 12, 22, 9).ToLocal()), 5251021286427387904);
}

TEST(Clock, FromBinaryReadsEveryKindAsAMoment) {
    ScopedTimeZone tz(kBerlin);
    const int64_t ticks = Utc(2026, 12, 22, 9).utcTicks;
    DateTime out;
    // With both top bits clear the number is taken as UTC ticks; Berlin's offset is not applied.
    ASSERT_TRUE(FromBinary(ticks, out)); // unspecified kind
    EXPECT_EQ(out.utcTicks, ticks);
    ASSERT_TRUE(FromBinary(-8584036768854775808, out)); // local kind: UTC ticks with bit 63
    EXPECT_EQ(out.utcTicks, ticks);
    EXPECT_EQ(out.kind, DateTimeKind::Local);
    // Berlin is on winter time in December, one hour ahead of UTC.
    EXPECT_EQ(out.offsetSeconds, 3600);

    const DateTime untouched = Utc(2000, 1, 1);
    // A known value goes in first, to show that a failed read leaves the output alone.
    out = untouched;
    EXPECT_FALSE(FromBinary(static_cast<int64_t>(0xC000000000000000ull | 5), out)); // kind 3
    // One tick past the largest allowed moment, with an otherwise valid kind.
    EXPECT_FALSE(FromBinary((int64_t{1} << 62) | (kMaxTicks + 1), out));
    EXPECT_EQ(out, untouched);
}

TEST(Clock, RoundTripTextCarriesTheLocalOffset) {
    struct Case { const char* tz; DateTime moment; const char* text; };
    const Case cases[] = {
        {kBerlin, Utc(2026, 12, 22, 9), "2026-12-22T10:00:00.0000000+01:00"},
        {kBerlin, Utc(2026, 7, 1, 9), "2026-07-01T11:00:00.0000000+02:00"},
        {kNewYork, Utc(2026, 12, 22, 9), "2026-12-22T04:00:00.0000000-05:00"},
        {kKolkata, Utc(2024, 3, 1, 12, 35, 9, 1234567), "2024-03-01T18:05:09.1234567+05:30"},
        {"UTC0", Utc(2024, 2, 29, 23, 59, 59, 9999999), "2024-02-29T23:59:59.9999999+00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The zone has to be set before ToLocal, which fixes the offset that ends up in the text.
        ScopedTimeZone tz(c.tz);
        const DateTime local = c.moment.ToLocal();
        EXPECT_EQ(FormatRoundTrip(local), c.text);
        DateTime back;
        ASSERT_TRUE(ParseRoundTrip(c.text, back));
        EXPECT_EQ(back, local);
    }
    // A UTC moment ends in Z, whereas a local one in a zone without offset ends in +00:00, as in
    // the last case above.
    EXPECT_EQ(FormatRoundTrip(Utc(2026, 12, 22, 9)), "2026-12-22T09:00:00.0000000Z");
}

TEST(Clock, ParseAcceptsZonesAndRejectsGarbage) {
    ScopedTimeZone tz(kBerlin);
    const int64_t nineUtc = Utc(2026, 12, 22, 9).utcTicks;
    struct Good { const char* text; int64_t utcTicks; };
    const Good good[] = {
        {"2026-12-22T09:00:00.0000000Z", nineUtc},
        {"2026-12-22T09:00:00Z", nineUtc},
        {"2026-12-22T04:00:00.0000000-05:00", nineUtc},
        {"2026-12-22T14:30:00.0000000+05:30", nineUtc},
        {"2026-12-22T10:00:00.0000000", nineUtc}, // no zone: this machine's local time
        {"2026-12-22T09:00:00.5Z", nineUtc + 5'000'000},
    };
    // The text without a zone matches only because Berlin is set: 10:00 there is 09:00 UTC. The
    // single fraction digit counts as tenths, so .5 adds 5,000,000 ticks.
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        DateTime out;
        ASSERT_TRUE(ParseRoundTrip(g.text, out));
        EXPECT_EQ(out.utcTicks, g.utcTicks);
    }
    // Parsing is strict: hour 24, second 60, an eighth fraction digit, an offset without a colon
    // and a trailing space are all refused. The text from year 1 looks valid, but taking off its
    // one-hour offset leads to a moment before the first tick.
    const char* bad[] = {
        "", "garbage", "2026-12-22", "2026-12-22 09:00:00Z", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
        "2026-12-22T24:00:00Z", "2026-12-22T09:60:00Z", "2026-12-22T09:00:60Z", "0000-01-01T00:00:00Z",
        "2026-12-22T09:00:00.Z", "2026-12-22T09:00:00.00000000Z", "2026-12-22T09:00:00+15:00",
        "2026-12-22T09:00:00+01:60", "2026-12-22T09:00:00+0100", "2026-12-22T09:00:00Zjunk",
        "0001-01-01T00:30:00+01:00", "+026-12-22T09:00:00Z", "2026-12-22T09:00:00.0000000+01:00 ",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Filled with a valid date so that a partial write before the failure would be noticed.
        DateTime out = Utc(2000, 1, 1);
        EXPECT_FALSE(ParseRoundTrip(text, out));
        EXPECT_EQ(out, Utc(2000, 1, 1));
    }
}

TEST(Clock, SpansAndWholeDays) {
    const DateTime claimed = Utc(2026, 12, 22, 10);
    const TimeSpan span = Utc(2026, 12, 23, 9, 59, 15) - claimed;
    // 45 seconds short of a day: 86400 - 45 = 86355, which is 23 h, 59 min and 15 s.
    EXPECT_EQ(span.WholeSeconds(), 86355);
    EXPECT_EQ(span.Hours(), 23);
    EXPECT_EQ(span.Minutes(), 59);
    EXPECT_EQ(span.Seconds(), 15);
    // About 23.99 hours is cut to 23, and the integer division by 24 then gives 0 days.
    EXPECT_EQ(static_cast<int64_t>(span.TotalHours()) / 24, 0);
    // The difference is minus one day; Duration drops the sign.
    EXPECT_EQ((claimed - Utc(2026, 12, 23, 10)).Duration().WholeDays(), 1);

    struct Case { DateTime to; int64_t days; };
    const Case cases[] = {
        {Utc(2026, 12, 23, 9, 59, 59, 9999999), 0},
        {Utc(2026, 12, 23, 10), 1},
        {Utc(2027, 1, 1, 10), 10},
        {Utc(2026, 12, 21, 10, 0, 1), 0}, // less than a day back: truncated towards zero
        {Utc(2026, 12, 20, 10), -2},
    };
    // Days count as full 24-hour periods from the first moment, not as calendar dates: one tick
    // short of a day still gives 0.
    for (const Case& c : cases) EXPECT_EQ(WholeDaysBetween(claimed, c.to), c.days) << FormatRoundTrip(c.to);
}

TEST(Clock, DaylightSavingChangeDoesNotBendDifferences) {
    ScopedTimeZone tz(kBerlin);
    // Clocks go back on 2026-10-25 at 03:00 local: 24 real hours read 23 on the wall.
    const DateTime before = Utc(2026, 10, 24, 10).ToLocal();
    // The span is added to the moment itself and the offset is then worked out afresh: 12:00+02:00
    // becomes 11:00+01:00, not 12:00 on the next day.
    const DateTime after = before + TimeSpan::FromHours(24);
    EXPECT_EQ(before.offsetSeconds, 7200);
    EXPECT_EQ(after.offsetSeconds, 3600);
    EXPECT_EQ(FormatRoundTrip(after), "2026-10-25T11:00:00.0000000+01:00");
    EXPECT_EQ((after - before).WholeHours(), 24);
}

TEST(Clock, FakeTimeCanBeSetAndAdvanced) {
    ScopedTimeZone tz(kBerlin);
    // Read before the fake clock is in place, as a lower bound for the real time checked at the
    // end.
    const int64_t realBefore = Clock::UtcNow().utcTicks;
    {
        FakeClockScope fake(Utc(2026, 12, 22, 9));
        EXPECT_TRUE(Clock::IsFake());
        EXPECT_EQ(Clock::UtcNow(), Utc(2026, 12, 22, 9));
        EXPECT_EQ(FormatRoundTrip(Clock::LocalNow()), "2026-12-22T10:00:00.0000000+01:00");
        // 09:00 UTC plus 86355 s is 08:59:15 UTC on the next day, or 09:59:15 in Berlin.
        fake.Advance(TimeSpan::FromSeconds(86355));
        EXPECT_EQ(FormatRoundTrip(Clock::LocalNow()), "2026-12-23T09:59:15.0000000+01:00");
        fake.Set(Utc(2030, 1, 1));
        EXPECT_EQ(Clock::UtcNow(), Utc(2030, 1, 1));
    }
    // Leaving the scope brings back the real clock, even though the fake time was last set to
    // 2030.
    EXPECT_FALSE(Clock::IsFake());
    EXPECT_GE(Clock::UtcNow().utcTicks, realBefore);
    EXPECT_GT(realBefore, Utc(2024, 1, 1).utcTicks);
}
