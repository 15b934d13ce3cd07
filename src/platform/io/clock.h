#pragma once
// The wall clock: UTC and local "now", with a fake that tests (and the headless runner) can set
// and advance. Moments are 100-nanosecond ticks since 0001-01-01 00:00:00 UTC, the unit of the
// saved dates; the local offset comes from the C library (set TZ to change it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// Ticks of 1970-01-01 00:00:00 UTC and of 9999-12-31 23:59:59.9999999, the last representable moment.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

// A signed length of time in ticks. Component getters truncate towards zero, like the
// hours/minutes/seconds of a countdown.
struct TimeSpan {
    int64_t ticks = 0;

    static constexpr TimeSpan FromSeconds(int64_t s) { return {s * kTicksPerSecond}; }
    static constexpr TimeSpan FromHours(int64_t h) { return {h * kTicksPerHour}; }
    static constexpr TimeSpan FromDays(int64_t d) { return {d * kTicksPerDay}; }

    double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
    double TotalDays() const { return static_cast<double>(ticks) / kTicksPerDay; }
    int64_t WholeSeconds() const { return ticks / kTicksPerSecond; }
    int64_t WholeHours() const { return ticks / kTicksPerHour; }
    int64_t WholeDays() const { return ticks / kTicksPerDay; }
    int Hours() const { return static_cast<int>(ticks / kTicksPerHour % 24); }     // -23..23
    int Minutes() const { return static_cast<int>(ticks / kTicksPerMinute % 60); } // -59..59
    int Seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); } // -59..59
    TimeSpan Duration() const { return {ticks < 0 ? -ticks : ticks}; }

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return {a.ticks + b.ticks}; }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return {a.ticks - b.ticks}; }
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

enum class DateTimeKind { Utc, Local };

// A moment plus the way it is shown: UTC, or local time with the offset in force at that moment.
// Differences and comparisons use the moment only, so a daylight-saving change between two local
// times does not add or lose an hour.
struct DateTime {
    int64_t utcTicks = 0;
    int32_t offsetSeconds = 0; // local minus UTC; 0 for Utc
    DateTimeKind kind = DateTimeKind::Utc;

    // Whole civil UTC time; nullopt when a part is out of range.
    static std::optional<DateTime> FromUtcParts(int year, int month, int day, int hour = 0, int minute = 0,
                                                int second = 0, int64_t fractionTicks = 0);
    static DateTime FromUtcTicks(int64_t ticks) { return {ticks, 0, DateTimeKind::Utc}; }

    DateTime ToUtc() const { return {utcTicks, 0, DateTimeKind::Utc}; }
    DateTime ToLocal() const; // offset of this machine's time zone at this moment
    int64_t LocalTicks() const { return utcTicks + int64_t{offsetSeconds} * kTicksPerSecond; }

    // Local kind keeps showing local time: the offset is looked up again for the new moment.
    DateTime operator+(TimeSpan span) const;
    DateTime operator-(TimeSpan span) const { return *this + TimeSpan{-span.ticks}; }
    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return {a.utcTicks - b.utcTicks}; }
    friend bool operator==(const DateTime& a, const DateTime& b) = default;
};

// Offset of the local time zone at the given moment, in seconds (from localtime_r's tm_gmtoff).
int32_t LocalOffsetSeconds(int64_t utcTicks);

// The 64-bit binary date form: ticks in bits 0-61, kind in bits 62-63 (1 = UTC, 2 = local,
// 0 = unspecified). Only the UTC form is written. A local value holds UTC ticks as well (wrapped
// below zero), so every kind reads back as a moment; kind 3 and ticks past kMaxTicks are rejected.
int64_t ToBinary(const DateTime& moment);
bool FromBinary(int64_t binary, DateTime& out);

// The round-trip text form: "2026-12-22T10:00:00.0000000+01:00" for local times, "...Z" for UTC.
std::string FormatRoundTrip(const DateTime& moment);
// Reads that form back: seven fractional digits (1 to 7 accepted), then "Z", an offset "+hh:mm" /
// "-hh:mm", or nothing (taken as this machine's local time). False, out untouched, on anything else.
bool ParseRoundTrip(std::string_view text, DateTime& out);

// Whole days from `from` to `to`, truncated towards zero.
int64_t WholeDaysBetween(const DateTime& from, const DateTime& to);

namespace Clock {
DateTime UtcNow();
DateTime LocalNow();
// Fake time: once set, UtcNow/LocalNow return it until it is advanced, set again or cleared.
void SetFakeUtc(int64_t utcTicks);
void AdvanceFake(TimeSpan span);
void UseRealTime();
bool IsFake();
} // namespace Clock

// Sets fake time for a scope (a test) and goes back to real time when it ends.
class FakeClockScope {
public:
    explicit FakeClockScope(const DateTime& start) { Clock::SetFakeUtc(start.utcTicks); }
    ~FakeClockScope() { Clock::UseRealTime(); }
    FakeClockScope(const FakeClockScope&) = delete;
    FakeClockScope& operator=(const FakeClockScope&) = delete;
    void Set(const DateTime& moment) { Clock::SetFakeUtc(moment.utcTicks); }
    void Advance(TimeSpan span) { Clock::AdvanceFake(span); }
};

} // namespace engine
