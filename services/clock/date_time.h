#pragma once
// Wall-clock moments for the daily reward: 100 ns ticks since 0001-01-01 00:00:00,
// the system's local time zone (its tz database, daylight saving included), and the
// 64-bit binary form the stored reward time is kept in.
//
// Binary form: bits 0-61 hold ticks, bits 62-63 the kind. A local moment is kept as
// its UTC tick count with the bit pattern 10 on top, so the stored number is
// negative and reads back as the same absolute moment in whatever zone the device
// is in by then.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Korvo {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// 9999-12-31 23:59:59.9999999, the last representable moment.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
// Ticks of 1970-01-01 00:00:00.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// A signed duration in ticks. The parts truncate toward zero, so 5 h 59 min 59.9 s
// has Hours() 5, Minutes() 59, Seconds() 59.
struct TimeSpan {
  int64_t ticks = 0;

  static TimeSpan FromHms(int64_t hours, int64_t minutes, int64_t seconds) {
    return {hours * kTicksPerHour + minutes * kTicksPerMinute + seconds * kTicksPerSecond};
  }
  int64_t Days() const { return ticks / kTicksPerDay; }
  int Hours() const { return int((ticks / kTicksPerHour) % 24); }
  int Minutes() const { return int((ticks / kTicksPerMinute) % 60); }
  int Seconds() const { return int((ticks / kTicksPerSecond) % 60); }
  double TotalSeconds() const { return double(ticks) / double(kTicksPerSecond); }
  bool operator==(const TimeSpan&) const = default;
};

struct CivilTime {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const CivilTime&) const = default;
};

struct DateTime {
  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  // Calendar date and time of day, proleptic Gregorian.
  static DateTime FromCivil(const CivilTime& c, DateTimeKind kind = DateTimeKind::Local);
  CivilTime Civil() const;
  bool InRange() const { return ticks >= 0 && ticks <= kMaxTicks; }

  DateTime operator+(TimeSpan d) const { return {ticks + d.ticks, kind}; }
  // Like the wall clock: kinds are not converted, only ticks subtracted.
  TimeSpan operator-(const DateTime& o) const { return {ticks - o.ticks}; }
  bool operator==(const DateTime&) const = default;
};

// Offset of the local zone from UTC, in ticks, at a UTC moment.
int64_t LocalOffsetAtUtc(int64_t utcTicks);
// Offset of the local zone at a local wall-clock moment. A time that occurs twice
// (clocks going back) or never (clocks going forward) takes the zone's standard
// offset, as the usual date libraries do.
int64_t LocalOffsetAtLocal(int64_t localTicks);
// Local wall-clock time of a UTC moment, and back.
DateTime UtcToLocal(int64_t utcTicks);
int64_t LocalToUtc(int64_t localTicks);

DateTime UtcNow();
DateTime LocalNow();
// Replaces the system clock (tests); an empty function restores it. Returns UTC ticks.
void SetUtcNowSource(std::function<int64_t()> source);

// The binary form. A local moment is converted to UTC with the zone's offset at
// that moment; a negative UTC count wraps by 2^62 (moments within a day of year 1).
int64_t ToBinary(const DateTime& t);
// Decodes a binary form; false when the result is no representable moment (the
// caller treats it as corrupt). Local values come back in the current zone.
bool FromBinary(int64_t data, DateTime& out);

// Strict decimal text of a signed 64-bit integer: an optional '-', then digits,
// nothing else (no spaces, no '+', no overflow).
bool ParseInt64(std::string_view text, int64_t& out);

}  // namespace Korvo
