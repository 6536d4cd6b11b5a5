/*
 * Holds which day's road is running, in file-wide variables, and turns a day and a segment number
 * into a random seed. Stop clears only the active flag; the day keeps its last value. The date
 * functions convert between day numbers and text.
 */
#include "game/daily_road.h"

#include <chrono>
#include <cstdio>

#include "engine/time/civil_date.h"

namespace {
bool gActive = false, gFollowClock = false;
int64_t gDay = 0;

// The finishing steps of SplitMix64. They are one-to-one, so different inputs never give the same
// output.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void DailyRoad::Start(int64_t day, bool followClock) {
  gActive = true;
  gDay = day;
  gFollowClock = followClock;
}

void DailyRoad::Roll() {
  if (gActive && gFollowClock) gDay = Today();
}

void DailyRoad::Stop() { gActive = false; }
bool DailyRoad::Active() { return gActive; }
int64_t DailyRoad::Day() { return gDay; }

int64_t DailyRoad::Today() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count() / 86400;
}

std::string DailyRoad::DateText(int64_t day) {
  const eng::CivilDate c = eng::CivilFromDays(day);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
  return buf;
}

bool DailyRoad::ParseDate(const std::string& text, int64_t& day) {
  int y = 0;
  unsigned m = 0, d = 0;
  int used = 0;
  // %n stores how many characters were read and is not counted in the 3.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%n", &y, &m, &d, &used) != 3 || used != 10)
    return false;
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  const int64_t n = eng::DaysFromCivil(y, m, d);
  // 2027-02-30 would roll over into March: refuse it rather than guess.
  if (DateText(n) != text) return false;
  day = n;
  return true;
}

uint64_t DailyRoad::SegmentSeed(int64_t day, int64_t segment) {
  // Two rounds of mixing: neighbouring days and segments give unrelated streams.
  return Mix(Mix(uint64_t(day) * 0x9E3779B97F4A7C15ull + 0x5EED0DA11ull) ^ uint64_t(segment));
}
