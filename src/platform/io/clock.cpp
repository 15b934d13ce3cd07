/*
 * Converts moments between calendar parts, a 64-bit binary form, round-trip text and ticks of 100
 * nanoseconds counted from 0001-01-01 UTC. Whatever the source, a moment is stored as UTC ticks; a
 * local one also carries the offset of the machine's time zone at that moment. The parsers check
 * ranges and write their output only on success. Clock supplies the current time, either from the
 * system or from a fake value shared by all threads, and LocalNow builds on UtcNow, so both follow
 * the fake.
 */
#include "platform/io/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr int64_t kDaysFrom0001To1970 = 719'162;
// The low 62 bits hold the ticks and the top two hold the kind.
constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll; // bit 62: the wrap of local-kind values
constexpr uint64_t kKindUtc = 1, kKindLocal = 2;
constexpr int kMaxOffsetMinutes = 14 * 60;

std::atomic<bool> g_fake{false};
std::atomic<int64_t> g_fakeTicks{0};

// Rounds down where C++ division rounds towards zero, so moments before the epoch land in the
// right second or era: -1 / 400 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 y becomes 1969,
    // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

// The inverse of DaysFromCivil. For z = 0 it finds era 4, doe 135080, yoe 369 and doy 306, so mp
// is 10, which means January 1; the year then goes up by one, to 1970, because January and
// February belong to the previous March-based year.
Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::optional<int64_t> TicksFromParts(int year, int month, int day, int hour, int minute, int second,
                                      int64_t fraction) {
    // The month is tested before DaysInMonth runs, since that function indexes its table with it
    // unchecked. A leap second (60) is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fraction < 0 ||
        fraction >= kTicksPerSecond)
        return std::nullopt;
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                         kDaysFrom0001To1970;
    return days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond +
           fraction;
}

// Reads exactly `count` decimal digits at text[pos].
bool Digits(std::string_view text, size_t pos, size_t count, int& out) {
    // Signs and spaces are refused as well, and out keeps its old value on failure.
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

} // namespace

std::optional<DateTime> DateTime::FromUtcParts(int year, int month, int day, int hour, int minute, int second,
                                               int64_t fractionTicks) {
    auto ticks = TicksFromParts(year, month, day, hour, minute, second, fractionTicks);
    if (!ticks) return std::nullopt;
    return FromUtcTicks(*ticks);
}

int32_t LocalOffsetSeconds(int64_t utcTicks) {
    tzset(); // pick up a changed TZ; localtime_r alone need not
    // Rounding down keeps a fraction of a second before 1970 in the earlier second.
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<int32_t>(local.tm_gmtoff);
}

DateTime DateTime::ToLocal() const { return {utcTicks, LocalOffsetSeconds(utcTicks), DateTimeKind::Local}; }

DateTime DateTime::operator+(TimeSpan span) const {
    DateTime result = *this;
    result.utcTicks += span.ticks;
    // The sum may cross a daylight-saving change, so a local result gets its offset worked out
    // again.
    return kind == DateTimeKind::Local ? result.ToLocal() : result;
}

int64_t ToBinary(const DateTime& moment) {
    // The kind written is UTC even for a local moment, so it reads back as the same instant
    // without its offset.
    return static_cast<int64_t>((static_cast<uint64_t>(moment.utcTicks) & kTicksMask) | (kKindUtc << 62));
}

bool FromBinary(int64_t binary, DateTime& out) {
    const uint64_t kind = static_cast<uint64_t>(binary) >> 62;
    int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(binary) & kTicksMask);
    if (kind == 3) return false;
    if (kind == kKindLocal && ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    if (ticks < 0 || ticks > kMaxTicks) return false;
    // Kinds 0 and 1 both read as UTC. A local value also holds UTC ticks and gets this machine's
    // current rules for its offset.
    out = kind == kKindLocal ? DateTime::FromUtcTicks(ticks).ToLocal() : DateTime::FromUtcTicks(ticks);
    return true;
}

std::string FormatRoundTrip(const DateTime& moment) {
    int64_t ticks = moment.kind == DateTimeKind::Utc ? moment.utcTicks : moment.LocalTicks();
    // An offset can push a moment near either end out of range; clamping keeps the divisions below
    // free of negative values.
    ticks = std::clamp<int64_t>(ticks, 0, kMaxTicks);
    const int64_t days = ticks / kTicksPerDay;
    const int64_t rest = ticks % kTicksPerDay;
    const Civil date = CivilFromDays(days - kDaysFrom0001To1970);
    std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}", date.year, date.month, date.day,
                                   rest / kTicksPerHour, rest / kTicksPerMinute % 60, rest / kTicksPerSecond % 60,
                                   rest % kTicksPerSecond);
    if (moment.kind == DateTimeKind::Utc) return text + "Z";
    const int32_t offsetMinutes = moment.offsetSeconds / 60;
    // The sign is written separately so it appears once: -90 minutes becomes -01:30, where
    // dividing -90 directly would give -1 and -30.
    const int32_t absMinutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return text + fmt::format("{}{:02}:{:02}", offsetMinutes < 0 ? '-' : '+', absMinutes / 60, absMinutes % 60);
}

bool ParseRoundTrip(std::string_view text, DateTime& out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() < 19 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' || !Digits(text, 11, 2, hour) ||
        text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second))
        return false;
    size_t pos = 19;
    int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        size_t count = 0;
        // Stops after seven digits, the precision of a tick. An eighth digit is left over and
        // fails the zone test below.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && count < 7) {
            fraction = fraction * 10 + (text[pos] - '0');
            ++pos;
            ++count;
        }
        if (count == 0) return false;
        // Pads to seven digits: .25 reads as 25 and becomes 2500000 ticks.
        for (; count < 7; ++count) fraction *= 10;
    }
    auto wall = TicksFromParts(year, month, day, hour, minute, second, fraction);
    if (!wall) return false;

    int64_t utc = 0;
    DateTimeKind kind = DateTimeKind::Local;
    if (pos == text.size()) {
        // No zone: local wall time. The offset at the guessed moment settles it except within a
        // daylight-saving jump, where either reading is as good.
        const int64_t guess = *wall - int64_t{LocalOffsetSeconds(*wall)} * kTicksPerSecond;
        utc = *wall - int64_t{LocalOffsetSeconds(guess)} * kTicksPerSecond;
    } else if (text[pos] == 'Z' && pos + 1 == text.size()) {
        utc = *wall;
        kind = DateTimeKind::Utc;
    } else if ((text[pos] == '+' || text[pos] == '-') && pos + 6 == text.size() && text[pos + 3] == ':') {
        int offH = 0, offM = 0;
        if (!Digits(text, pos + 1, 2, offH) || !Digits(text, pos + 4, 2, offM) || offM > 59) return false;
        const int offsetMinutes = offH * 60 + offM;
        if (offsetMinutes > kMaxOffsetMinutes) return false;
        // The sign comes from the text, since -00:30 has an hour part of 0 that can't carry it.
        // 12:00+02:00 becomes 10:00 UTC.
        utc = *wall - int64_t{text[pos] == '-' ? -offsetMinutes : offsetMinutes} * kTicksPerMinute;
    } else {
        return false;
    }
    // Valid parts can still leave the range once the offset is applied: 0001-01-01T00:00:00+01:00
    // falls before tick 0.
    if (utc < 0 || utc > kMaxTicks) return false;
    // A written offset only fixes the instant; the result carries this machine's offset instead.
    out = kind == DateTimeKind::Utc ? DateTime::FromUtcTicks(utc) : DateTime::FromUtcTicks(utc).ToLocal();
    return true;
}

int64_t WholeDaysBetween(const DateTime& from, const DateTime& to) { return (to - from).WholeDays(); }

namespace Clock {

DateTime UtcNow() {
    // The acquire pairs with the release in SetFakeUtc: a thread that sees the flag also sees the
    // ticks stored before it.
    if (g_fake.load(std::memory_order_acquire)) return DateTime::FromUtcTicks(g_fakeTicks.load());
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
    return DateTime::FromUtcTicks(kUnixEpochTicks + FloorDiv(ns, 100));
}

DateTime LocalNow() { return UtcNow().ToLocal(); }

void SetFakeUtc(int64_t utcTicks) {
    // The ticks must be stored before the flag, or another thread could switch to the fake clock
    // and read an old value.
    g_fakeTicks.store(utcTicks);
    g_fake.store(true, std::memory_order_release);
}

// Doesn't turn the fake clock on. While real time is in use it changes only the stored ticks,
// which the next SetFakeUtc overwrites.
void AdvanceFake(TimeSpan span) { g_fakeTicks.fetch_add(span.ticks); }

void UseRealTime() { g_fake.store(false, std::memory_order_release); }

bool IsFake() { return g_fake.load(std::memory_order_acquire); }

} // namespace Clock
} // namespace engine
