/*
 * Checks the date arithmetic beneath stored times: civil dates to ticks and back, zone offsets,
 * local to UTC conversion, the 64-bit stored form, duration parts and integer parsing. Expected
 * values are literal UTC ticks, so a conversion is not checked against itself. Tests that depend
 * on a zone put a ScopedTimeZone in place before converting, since local results follow the zone
 * in force at the time of the call. Instants on both sides of a daylight saving change are shared
 * between the offset, conversion and stored form tests.
 */
#include "services/clock/date_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/services/tz_guard.h"

using namespace Korvo;

// Reference ticks, worked out by hand: 719,162 days from 0001-01-01 to 1970-01-01
// give 621,355,968,000,000,000 ticks; add the Unix seconds of the moment x 10^7.
// 2026-03-29 00:30 UTC = 1774744200 s, 01:30 UTC = 1774747800 s,
// 2026-11-01 05:30 UTC = 1793511000 s, 06:30 UTC = 1793514600 s,
// 2026-07-01 12:00 UTC = 1782907200 s, 2026-01-15 09:00 UTC = 1768467600 s.
constexpr int64_t kBerlinBeforeSpring = 639103410000000000;  // 2026-03-29 00:30 UTC
// One real hour after the previous instant, though Berlin clocks go from 01:30 to 03:30.
constexpr int64_t kBerlinAfterSpring = 639103446000000000;   // 2026-03-29 01:30 UTC
constexpr int64_t kNyBeforeFall = 639291078000000000;        // 2026-11-01 05:30 UTC
// One real hour after the previous instant, yet New York clocks show 01:30 both times.
constexpr int64_t kNyAfterFall = 639291114000000000;         // 2026-11-01 06:30 UTC
constexpr int64_t kJuly1Noon = 639185040000000000;           // 2026-07-01 12:00 UTC
constexpr int64_t kJan15Nine = 639040644000000000;           // 2026-01-15 09:00 UTC

// Ticks count from zero at the start of year 1. The last row is the final whole second of 9999:
// kMaxTicks is the last tick within that second, so one second less one tick comes off.
TEST(DateTime, CivilDatesMatchHandCountedTicks) {
  struct Case {
    CivilTime civil;
    int64_t ticks;
  } cases[] = {
      {{1, 1, 1, 0, 0, 0}, 0},
      {{1970, 1, 1, 0, 0, 0}, kUnixEpochTicks},
      {{2026, 3, 29, 0, 30, 0}, kBerlinBeforeSpring},
      {{2026, 11, 1, 6, 30, 0}, kNyAfterFall},
      {{2000, 2, 29, 23, 59, 59}, kUnixEpochTicks + int64_t(951868799) * kTicksPerSecond},  // leap day
      {{9999, 12, 31, 23, 59, 59}, kMaxTicks - (kTicksPerSecond - 1)},
  };
  for (const Case& c : cases) {
    // The Utc kind keeps the machine's time zone out of the comparison.
    const DateTime t = DateTime::FromCivil(c.civil, DateTimeKind::Utc);
    EXPECT_EQ(t.ticks, c.ticks) << c.civil.year << "-" << c.civil.month << "-" << c.civil.day;
    EXPECT_EQ(t.Civil(), c.civil) << c.ticks;
  }
}

TEST(DateTime, ZoneOffsetsComeFromTheTzDatabase) {
  struct Case {
    const char* zone;
    // The offset is looked up by UTC instant, which is never ambiguous, unlike a wall time in the
    // repeated autumn hour.
    int64_t utc;
    int offsetMinutes;
  } cases[] = {
      {"Europe/Berlin", kBerlinBeforeSpring, 60},   // 01:30 CET, just before the change
      {"Europe/Berlin", kBerlinAfterSpring, 120},   // 03:30 CEST
      {"America/New_York", kNyBeforeFall, -240},    // 01:30 EDT
      {"America/New_York", kNyAfterFall, -300},     // 01:30 EST, the second time
      {"Asia/Kolkata", kJuly1Noon, 330},
      {"Asia/Tokyo", kJan15Nine, 540},
      {"UTC", kJuly1Noon, 0},
      {"Australia/Sydney", kJan15Nine, 660},        // southern summer
      {"Australia/Sydney", kJuly1Noon, 600},
  };
  for (const Case& c : cases) {
    ScopedTimeZone tz(c.zone);
    // Offsets are in ticks and positive east of Greenwich: local time is UTC plus the offset.
    EXPECT_EQ(LocalOffsetAtUtc(c.utc), c.offsetMinutes * kTicksPerMinute) << c.zone;
  }
}

TEST(DateTime, LocalWallTimesAcrossDaylightSavingChanges) {
  auto local = [](int y, int mo, int d, int h, int mi) {
    return DateTime::FromCivil({y, mo, d, h, mi, 0}, DateTimeKind::Local).ticks;
  };
  {
    ScopedTimeZone tz("Europe/Berlin");
    EXPECT_EQ(LocalToUtc(local(2026, 3, 29, 1, 30)), kBerlinBeforeSpring);
    // 03:30 CEST less two hours is 01:30 UTC. The skipped 02:30 less one hour is 01:30 UTC as
    // well, so two different wall times share one instant.
    EXPECT_EQ(LocalToUtc(local(2026, 3, 29, 3, 30)), kBerlinAfterSpring);
    // 02:30 never happens that night: read with the standard offset, like 01:30 + 1 h.
    EXPECT_EQ(LocalToUtc(local(2026, 3, 29, 2, 30)), kBerlinBeforeSpring + kTicksPerHour);
  }
  {
    ScopedTimeZone tz("America/New_York");
    // 01:30 happens twice; the standard (EST) one is taken.
    EXPECT_EQ(LocalToUtc(local(2026, 11, 1, 1, 30)), kNyAfterFall);
    EXPECT_EQ(LocalToUtc(local(2026, 11, 1, 0, 30)), kNyBeforeFall - kTicksPerHour);
    // Both instants show the same wall time, so going to local and back is not lossless: 05:30 UTC
    // becomes 01:30, and that reads back as 06:30 UTC.
    EXPECT_EQ(UtcToLocal(kNyBeforeFall).ticks, local(2026, 11, 1, 1, 30));
    EXPECT_EQ(UtcToLocal(kNyAfterFall).ticks, local(2026, 11, 1, 1, 30));
  }
}

TEST(DateTime, BinaryFormOfLocalMomentsInSeveralZones) {
  // The stored number is the UTC tick count with bit 63 set: ticks - 2^63.
  struct Case {
    // The zone must be in force both when the value is written and when it is read for the wall
    // time to come back unchanged.
    const char* zone;
    CivilTime local;
    int64_t utc;
  } cases[] = {
      {"Europe/Berlin", {2026, 3, 29, 1, 30, 0}, kBerlinBeforeSpring},
      {"Europe/Berlin", {2026, 3, 29, 3, 30, 0}, kBerlinAfterSpring},
      {"America/New_York", {2026, 11, 1, 0, 30, 0}, kNyBeforeFall - kTicksPerHour},
      {"America/New_York", {2026, 11, 1, 1, 30, 0}, kNyAfterFall},
      {"Asia/Kolkata", {2026, 7, 1, 17, 30, 0}, kJuly1Noon},
      {"Asia/Tokyo", {2026, 1, 15, 18, 0, 0}, kJan15Nine},
      {"UTC", {2026, 7, 1, 12, 0, 0}, kJuly1Noon},
  };
  for (const Case& c : cases) {
    ScopedTimeZone tz(c.zone);
    const DateTime local = DateTime::FromCivil(c.local, DateTimeKind::Local);
    const int64_t data = ToBinary(local);
    EXPECT_EQ(data, c.utc + INT64_MIN) << c.zone;
    // Bit 63 is the sign bit, so a stored local moment is always negative, while the Utc and
    // Unspecified values further down are not.
    EXPECT_LT(data, 0);
    DateTime back;
    ASSERT_TRUE(FromBinary(data, back)) << c.zone;
    EXPECT_EQ(back.kind, DateTimeKind::Local);
    EXPECT_EQ(back.ticks, local.ticks) << c.zone;
  }
  // One literal, written out: 2026-03-29 01:30 in Berlin.
  ScopedTimeZone tz("Europe/Berlin");
  // 639103410000000000 - 9223372036854775808 gives this number. FromCivil is called without a kind
  // here, and the result shows that it defaults to Local.
  EXPECT_EQ(std::to_string(ToBinary(DateTime::FromCivil({2026, 3, 29, 1, 30, 0}))), "-8584268626854775808");
}

TEST(DateTime, BinaryFormKeepsTheAbsoluteMomentAcrossZones) {
  ScopedTimeZone tz("Europe/Berlin");
  const int64_t data = ToBinary(DateTime::FromCivil({2026, 7, 1, 14, 0, 0}));  // 12:00 UTC
  // Changing the zone between writing and reading shows that the number holds the instant and not
  // the wall time: 12:00 UTC reads as 21:00 in Tokyo and 08:00 in New York.
  ScopedTimeZone::Set("Asia/Tokyo");
  DateTime there;
  ASSERT_TRUE(FromBinary(data, there));
  EXPECT_EQ(there.Civil(), (CivilTime{2026, 7, 1, 21, 0, 0}));
  ScopedTimeZone::Set("America/New_York");
  ASSERT_TRUE(FromBinary(data, there));
  EXPECT_EQ(there.Civil(), (CivilTime{2026, 7, 1, 8, 0, 0}));
}

TEST(DateTime, BinaryEdgesNearYearOne) {
  ScopedTimeZone tz("Asia/Tokyo");  // +9:00 all year (local mean time long before)
  // A local moment whose UTC count would be negative wraps by 2^62 and reads back.
  const DateTime early{kTicksPerHour, DateTimeKind::Local};
  const int64_t data = ToBinary(early);
  // One hour into year 1 in Tokyo is roughly eight hours before tick zero in UTC. Adding 2^62
  // keeps the count within the lower 62 bits, so the top two bits are still binary 10, the local
  // mark. The unsigned cast keeps the shift from filling with sign bits.
  EXPECT_EQ(uint64_t(data) >> 62, 2u);
  DateTime back;
  ASSERT_TRUE(FromBinary(data, back));
  EXPECT_EQ(back.ticks, early.ticks);

  // Values of the other kinds carry their ticks unchanged.
  ASSERT_TRUE(FromBinary(kJuly1Noon, back));
  EXPECT_EQ(back.ticks, kJuly1Noon);
  EXPECT_EQ(back.kind, DateTimeKind::Unspecified);
  // Bit 62 alone marks Utc; with both top bits clear the kind is Unspecified.
  ASSERT_TRUE(FromBinary(kJuly1Noon | (int64_t(1) << 62), back));
  EXPECT_EQ(back.ticks, kJuly1Noon);
  EXPECT_EQ(back.kind, DateTimeKind::Utc);
  // Ticks past 9999-12-31 are no moment.
  EXPECT_FALSE(FromBinary(kMaxTicks + 1, back));
  // Local ticks just below 2^62 stand for wrapped negative counts, as with the early moment above.
  // This one lies a day and one tick below, too far to be such a wrap, and is also past the last
  // valid tick.
  EXPECT_FALSE(FromBinary(INT64_MIN | ((int64_t(1) << 62) - kTicksPerDay - 1), back));
}

TEST(DateTime, DurationPartsTruncate) {
  // 5:59:59.9 must show as 5, 59 and 59; rounding the seconds would give 60.
  const TimeSpan t{TimeSpan::FromHms(5, 59, 59).ticks + 9 * kTicksPerSecond / 10};
  EXPECT_EQ(t.Hours(), 5);
  EXPECT_EQ(t.Minutes(), 59);
  EXPECT_EQ(t.Seconds(), 59);
  const TimeSpan day{TimeSpan::FromHms(25, 0, 1)};
  // Hours are what remains after whole days: 25:00:01 is 1 day and 1 hour. Negative spans keep
  // their sign in each part.
  EXPECT_EQ(day.Days(), 1);
  EXPECT_EQ(day.Hours(), 1);
  EXPECT_EQ(TimeSpan{-30 * kTicksPerSecond}.Seconds(), -30);
}

// Both ends of the 64-bit range are accepted and one step past either is refused. INT64_MIN has no
// positive counterpart, so parsing the digits first and negating afterwards would overflow.
TEST(DateTime, ParseAcceptsOnlyPlainDecimal64BitIntegers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } cases[] = {
      {"0", true, 0},
      {"-8584268626854775808", true, -8584268626854775808LL},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"007", true, 7},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
      {"99999999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so a parse that reports success without writing a result is caught. On
    // failure the content of v is left unchecked.
    int64_t v = -1;
    EXPECT_EQ(ParseInt64(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}
