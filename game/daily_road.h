#pragma once
// Today's road: one road for every player on a UTC day. While it runs, each segment
// is dressed from a random stream of its own, keyed by the day and the segment's
// number along the road, so segment n carries the same vehicles, coins and pick-ups
// whatever anyone did before reaching it. The normal game never draws from it.
//
// The choice survives scene loads (a restart replays the same day's road).
#include <cstdint>
#include <string>

class DailyRoad {
 public:
  DailyRoad() = delete;

  // `followClock`: a restart after midnight goes on with the new day's road.
  static void Start(int64_t day, bool followClock = false);
  // At a restart: today's road when following the clock.
  static void Roll();
  static void Stop();
  static bool Active();
  // Days since 1970-01-01 (UTC) of the road running; meaningful while Active.
  static int64_t Day();

  // Today's day number by the UTC clock.
  static int64_t Today();
  // "2027-01-02"; and back (false for anything else, or a day before 1970).
  static std::string DateText(int64_t day);
  static bool ParseDate(const std::string& text, int64_t& day);

  // The seed of segment `segment` of day `day`'s road. Negative segments key the
  // road's set-up (the pools filled before the first segment).
  static uint64_t SegmentSeed(int64_t day, int64_t segment);
};
