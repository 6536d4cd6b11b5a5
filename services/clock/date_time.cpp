/*
 * Converts moments between ticks, calendar fields, local time and the stored 64-bit form. Where
 * the calendar or the zone is needed, ticks are first floored to whole Unix seconds. The zone
 * offset is looked up on each conversion and is not kept with the moment. UtcNow and LocalNow
 * share one replaceable clock source.
 */
#include "services/clock/date_time.h"

#include <chrono>
#include <ctime>
#include <limits>

#include "engine/time/civil_date.h"

namespace Korvo {
namespace {

// Modulus of the 62-bit tick field: ToBinary adds it to a negative count and FromBinary takes it
// off again.
constexpr int64_t kTicksCeiling = int64_t(1) << 62;
constexpr uint64_t kTicksMask = (uint64_t(1) << 62) - 1;
constexpr uint64_t kLocalMask = uint64_t(1) << 63;
constexpr uint64_t kKindUtc = uint64_t(1) << 62;

std::function<int64_t()>& NowSource() {
  static std::function<int64_t()> source;
  return source;
}

// Rounds down where C++ division truncates: second -1 belongs to day -1, not day 0. Without this,
// moments before 1970 would get a negative time of day.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Local offset in seconds and whether daylight saving is in force, at a UTC second.
bool ZoneAt(int64_t unixSeconds, long& offsetSeconds, bool& dst) {
  const time_t t = time_t(unixSeconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return false;
  offsetSeconds = tm.tm_gmtoff;
  dst = tm.tm_isdst > 0;
  return true;
}

int64_t UnixSeconds(int64_t ticks) { return FloorDiv(ticks - kUnixEpochTicks, kTicksPerSecond); }

}  // namespace

DateTime DateTime::FromCivil(const CivilTime& c, DateTimeKind kind) {
  const int64_t days = eng::DaysFromCivil(c.year, unsigned(c.month), unsigned(c.day));
  const int64_t secs = days * 86400 + int64_t(c.hour) * 3600 + int64_t(c.minute) * 60 + c.second;
  return {kUnixEpochTicks + secs * kTicksPerSecond, kind};
}

CivilTime DateTime::Civil() const {
  const int64_t secs = UnixSeconds(ticks);
  const int64_t days = FloorDiv(secs, 86400);
  const int64_t rest = secs - days * 86400;
  CivilTime c;
  const eng::CivilDate date = eng::CivilFromDays(days);
  c.year = int(date.year);
  c.month = int(date.month);
  c.day = int(date.day);
  c.hour = int(rest / 3600);
  c.minute = int(rest / 60 % 60);
  c.second = int(rest % 60);
  return c;
}

int64_t LocalOffsetAtUtc(int64_t utcTicks) {
  long off = 0;
  bool dst = false;
  if (!ZoneAt(UnixSeconds(utcTicks), off, dst)) return 0;
  return int64_t(off) * kTicksPerSecond;
}

int64_t LocalOffsetAtLocal(int64_t localTicks) {
  // Zone transitions are months apart, so the offsets a day either side are the
  // only candidates. A candidate o fits when the zone really has offset o at
  // localTicks - o.
  const int64_t secs = UnixSeconds(localTicks);
  // Local seconds stand in for UTC in these two probes; zone offsets are smaller than a day, so
  // the probes still fall on either side of the moment.
  long before = 0, after = 0;
  bool dstBefore = false, dstAfter = false;
  if (!ZoneAt(secs - 86400, before, dstBefore) || !ZoneAt(secs + 86400, after, dstAfter)) return 0;
  auto fits = [&](long o) {
    long got = 0;
    bool dst = false;
    return ZoneAt(secs - o, got, dst) && got == o;
  };
  // Take a zone at +1 h, +2 h in summer, changing at 01:00 UTC. In spring 02:30 never occurs:
  // neither offset fits and +1 h is returned. In autumn it occurs twice: both fit, and +1 h is
  // returned again.
  const bool fitsBefore = fits(before), fitsAfter = fits(after);
  if (fitsBefore && !fitsAfter) return int64_t(before) * kTicksPerSecond;
  if (fitsAfter && !fitsBefore) return int64_t(after) * kTicksPerSecond;
  // Twice or never: the standard (not daylight-saving) offset.
  if (dstBefore && !dstAfter) return int64_t(after) * kTicksPerSecond;
  // Ordinary days also end here, since both offsets are then equal.
  return int64_t(before) * kTicksPerSecond;
}

DateTime UtcToLocal(int64_t utcTicks) { return {utcTicks + LocalOffsetAtUtc(utcTicks), DateTimeKind::Local}; }

int64_t LocalToUtc(int64_t localTicks) { return localTicks - LocalOffsetAtLocal(localTicks); }

DateTime UtcNow() {
  if (auto& src = NowSource()) return {src(), DateTimeKind::Utc};
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  return {kUnixEpochTicks + ticks, DateTimeKind::Utc};
}

DateTime LocalNow() { return UtcToLocal(UtcNow().ticks); }

void SetUtcNowSource(std::function<int64_t()> source) { NowSource() = std::move(source); }

int64_t ToBinary(const DateTime& t) {
  if (t.kind == DateTimeKind::Local) {
    int64_t ticks = t.ticks - LocalOffsetAtLocal(t.ticks);
    // With an offset of +1 h, 00:30 on the first day of year 1 is -18,000,000,000 UTC ticks,
    // stored as 2^62 minus that amount.
    if (ticks < 0) ticks += kTicksCeiling;
    return int64_t((uint64_t(ticks) & kTicksMask) | kLocalMask);
  }
  const uint64_t kind = t.kind == DateTimeKind::Utc ? kKindUtc : 0;
  return int64_t((uint64_t(t.ticks) & kTicksMask) | kind);
}

bool FromBinary(int64_t data, DateTime& out) {
  const uint64_t bits = uint64_t(data);
  int64_t ticks = int64_t(bits & kTicksMask);
  if (bits & kLocalMask) {
    // The largest valid tick count lies far below 2^62, so a value in the last day under the
    // ceiling can only be a wrapped negative one.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    ticks += LocalOffsetAtUtc(ticks);
    // In a zone further west than the writer's, the moment can still fall before year 1; adding a
    // day keeps its time of day.
    if (ticks < 0) ticks += kTicksPerDay;
    out = {ticks, DateTimeKind::Local};
  } else {
    out = {ticks, (bits & kKindUtc) ? DateTimeKind::Utc : DateTimeKind::Unspecified};
  }
  // out is already written at this point, so after a false result it holds the out-of-range
  // moment.
  return out.InRange();
}

bool ParseInt64(std::string_view s, int64_t& out) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 19) return false;
  // Accumulate as a negative number so that the minimum value fits.
  int64_t v = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    const int digit = ch - '0';
    // The quotient truncates toward zero, which makes it the exact lower limit for v. After
    // -922337203685477580 a digit 8 passes and gives the minimum, while a 9 is refused.
    if (v < (kMin + digit) / 10) return false;
    v = v * 10 - digit;
  }
  if (!negative) {
    // Without a sign this is 9223372036854775808, one more than the type holds, and negating it
    // would overflow.
    if (v == kMin) return false;
    v = -v;
  }
  out = v;
  return true;
}

}  // namespace Korvo
