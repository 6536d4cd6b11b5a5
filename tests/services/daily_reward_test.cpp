/*
 * Checks when a reward falls due, how that moment is kept in the store and which amounts can be
 * drawn. The fixture makes one controller on a clock that moves only through At, so tests can
 * compare exact ticks. A typical test sets the zone and the clock, takes the reward with
 * ResetNextRewardTime, moves the clock or the zone and reads the due time back. The expected
 * instants are literal UTC ticks, independent of the controller's own arithmetic.
 */
#include "services/reward/daily_reward_controller.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/services_content.h"
#include "tests/services/fixture.h"
#include "tests/services/tz_guard.h"

using namespace Korvo;

namespace {
// UTC instants as ticks since 0001-01-01 (621,355,968,000,000,000 at 1970-01-01,
// plus Unix seconds x 10^7).
constexpr int64_t kJun15_0800Utc = 639171072000000000;  // 10:00 in Berlin (CEST)
constexpr int64_t kJun15_1400Utc = 639171288000000000;  // 16:00 in Berlin
constexpr int64_t kMar28_2300Utc = 639103356000000000;  // 2026-03-29 00:00 in Berlin (CET)
constexpr int64_t kMar29_0400Utc = 639103536000000000;  // 06:00 in Berlin (CEST)
constexpr int64_t kNov01_0400Utc = 639291024000000000;  // 2026-11-01 00:00 in New York (EDT)
constexpr int64_t kNov01_1100Utc = 639291276000000000;  // 06:00 in New York (EST)

// Adding INT64_MIN to a non-negative count sets bit 63, the mark of a local moment, and cannot
// overflow. 14:00 UTC on June 15 is 639171288000000000 and is stored as "-8584200748854775808".
std::string StoredLocal(int64_t utcTicks) { return std::to_string(utcTicks + INT64_MIN); }
}  // namespace

class DailyRewardTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The lambda reads the member at every call, so a later At takes effect without installing the
    // source again.
    SetUtcNowSource([this] { return utcNow; });
    reward = Make<DailyRewardController>("DailyRewardController");
    RewardTuning().Apply(*reward);  // the shipped interval and bounds
  }
  void At(int64_t utc) { utcNow = utc; }
  int64_t utcNow = kJun15_0800Utc;
  DailyRewardController* reward = nullptr;
};

TEST_F(DailyRewardTest, DueAtOnceOnAnEmptyStore) {
  ScopedTimeZone tz("Europe/Berlin");
  EXPECT_TRUE(reward->CanRewardNow());
  EXPECT_EQ(reward->TimeUntilReward().ticks, 0);
  EXPECT_EQ(reward->NextRewardTime(), LocalNow());
  EXPECT_FALSE(eng::Store::HasKey("KORVO_NEXT_DAILY_REWARD_TIME"));  // reading writes nothing
}

TEST_F(DailyRewardTest, TakenAtTenIsDueAtSixteen) {
  ScopedTimeZone tz("Europe/Berlin");
  At(kJun15_0800Utc);
  // Taken at 10:00 Berlin time plus six hours gives 16:00 on the wall, which is 14:00 UTC in
  // summer; the store holds the UTC moment.
  reward->ResetNextRewardTime();
  EXPECT_EQ(eng::Store::GetString("KORVO_NEXT_DAILY_REWARD_TIME"), StoredLocal(kJun15_1400Utc));
  EXPECT_EQ(reward->NextRewardTime().Civil(), (CivilTime{2026, 6, 15, 16, 0, 0}));
  EXPECT_FALSE(reward->CanRewardNow());

  At(kJun15_1400Utc - 30 * kTicksPerSecond);  // 15:59:30
  EXPECT_EQ(reward->TimeUntilReward(), TimeSpan::FromHms(0, 0, 30));
  EXPECT_FALSE(reward->CanRewardNow());
  At(kJun15_1400Utc);
  EXPECT_TRUE(reward->CanRewardNow());
  At(kJun15_1400Utc + kTicksPerHour);
  // An overdue reward gives a negative span and is not clamped to zero; the tests for an empty or
  // unreadable store are the ones that expect exactly 0.
  EXPECT_EQ(reward->TimeUntilReward(), TimeSpan::FromHms(-1, 0, 0));
  EXPECT_TRUE(reward->CanRewardNow());
}

TEST_F(DailyRewardTest, IntervalIsCountedOnTheWallClockAcrossDaylightSaving) {
  struct Case {
    const char* zone;
    int64_t takenUtc;
    int64_t dueUtc;  // six wall-clock hours later: 5 real hours in spring, 7 in autumn
    CivilTime dueLocal;
  } cases[] = {
      {"Europe/Berlin", kMar28_2300Utc, kMar29_0400Utc, {2026, 3, 29, 6, 0, 0}},
      {"America/New_York", kNov01_0400Utc, kNov01_1100Utc, {2026, 11, 1, 6, 0, 0}},
  };
  // Berlin: 00:00 CET is 23:00 UTC, and six hours on the clock lead to 06:00 CEST, which is 04:00
  // UTC. New York: 00:00 EDT is 04:00 UTC, and 06:00 EST is 11:00 UTC. Adding six hours to the UTC
  // ticks would miss both by an hour.
  for (const Case& c : cases) {
    ScopedTimeZone tz(c.zone);
    At(c.takenUtc);
    reward->ResetNextRewardTime();
    EXPECT_EQ(eng::Store::GetString("KORVO_NEXT_DAILY_REWARD_TIME"), StoredLocal(c.dueUtc)) << c.zone;
    EXPECT_EQ(reward->NextRewardTime().Civil(), c.dueLocal) << c.zone;
    // By now the change of offset is past, so the last minute is the same length on the wall clock
    // and in real time.
    At(c.dueUtc - kTicksPerMinute);
    EXPECT_EQ(reward->TimeUntilReward(), TimeSpan::FromHms(0, 1, 0)) << c.zone;
    At(c.dueUtc);
    EXPECT_TRUE(reward->CanRewardNow()) << c.zone;
  }
}

TEST_F(DailyRewardTest, AMoveToAnotherZoneKeepsTheAbsoluteMoment) {
  ScopedTimeZone tz("Europe/Berlin");
  At(kJun15_0800Utc);
  reward->ResetNextRewardTime();  // due 14:00 UTC
  ScopedTimeZone::Set("Asia/Tokyo");
  // One hour before the due moment. The zone alters only how 14:00 UTC is shown, 23:00 in Tokyo
  // and 10:00 in New York, while the remaining hour stays the same.
  At(kJun15_1400Utc - kTicksPerHour);
  EXPECT_EQ(reward->NextRewardTime().Civil(), (CivilTime{2026, 6, 15, 23, 0, 0}));
  EXPECT_EQ(reward->TimeUntilReward(), TimeSpan::FromHms(1, 0, 0));
  ScopedTimeZone::Set("America/New_York");
  EXPECT_EQ(reward->NextRewardTime().Civil(), (CivilTime{2026, 6, 15, 10, 0, 0}));
  EXPECT_EQ(reward->TimeUntilReward(), TimeSpan::FromHms(1, 0, 0));
}

TEST_F(DailyRewardTest, CustomIntervalAndStoredMoment) {
  ScopedTimeZone tz("UTC");
  reward->rewardIntervalHours = 0;
  // The parts are summed, so minutes may exceed 59: 0 h + 90 min + 5 s makes 1:30:05.
  reward->rewardIntervalMinutes = 90;
  reward->rewardIntervalSeconds = 5;
  At(kJun15_0800Utc);
  reward->ResetNextRewardTime();
  EXPECT_EQ(reward->TimeUntilReward(), TimeSpan::FromHms(1, 30, 5));

  const DateTime when = DateTime::FromCivil({2030, 1, 2, 3, 4, 5});
  reward->StoreNextRewardTime(when);
  EXPECT_EQ(reward->GetNextRewardTime(), when);
}

TEST_F(DailyRewardTest, UnreadableStoredTimesAreDueNowAndReportedOnce) {
  ScopedTimeZone tz("Europe/Berlin");
  // The text cases fail at different stages: most are not plain 64-bit decimals, while "past year
  // 9999" parses as a number but lies beyond the last valid tick. The int and float cases put
  // another value type under the key.
  struct Case {
    const char* name;
    void (*put)();
  } cases[] = {
      {"letters", [] { eng::Store::SetString("KORVO_NEXT_DAILY_REWARD_TIME", "soon"); }},
      {"trailing space", [] { eng::Store::SetString("KORVO_NEXT_DAILY_REWARD_TIME", "-8584268626854775808 "); }},
      {"plus sign", [] { eng::Store::SetString("KORVO_NEXT_DAILY_REWARD_TIME", "+5"); }},
      {"too long", [] { eng::Store::SetString("KORVO_NEXT_DAILY_REWARD_TIME", "99999999999999999999"); }},
      {"past year 9999", [] { eng::Store::SetString("KORVO_NEXT_DAILY_REWARD_TIME", "4611686018427387903"); }},
      {"an int", [] { eng::Store::SetInt("KORVO_NEXT_DAILY_REWARD_TIME", 12); }},
      {"a float", [] { eng::Store::SetFloat("KORVO_NEXT_DAILY_REWARD_TIME", 1.5f); }},
  };
  std::vector<std::string>& lines = CaptureLog();
  for (const Case& c : cases) {
    // Each case begins with a read of the empty store, and the log is cleared after the bad value
    // is put, so only lines caused by that value are counted.
    eng::Store::DeleteAll();
    EXPECT_TRUE(reward->CanRewardNow());
    c.put();
    lines.clear();
    for (int frame = 0; frame < 5; ++frame) {
      EXPECT_TRUE(reward->CanRewardNow()) << c.name;
      EXPECT_EQ(reward->TimeUntilReward().ticks, 0) << c.name;
      EXPECT_EQ(reward->NextRewardTime(), LocalNow()) << c.name;
    }
    // Five rounds of three reads give one line, not fifteen, yet every new bad value in the table
    // is reported again.
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_NE(lines[0].find("KORVO_NEXT_DAILY_REWARD_TIME"), std::string::npos);
    EXPECT_TRUE(eng::Store::HasKey("KORVO_NEXT_DAILY_REWARD_TIME")) << c.name;  // left as it was
  }
  // Taking the reward writes a good value over a bad one.
  eng::Store::SetString("KORVO_NEXT_DAILY_REWARD_TIME", "soon");
  reward->ResetNextRewardTime();
  EXPECT_FALSE(reward->CanRewardNow());
}

TEST_F(DailyRewardTest, RandomRewardCoversBothBounds) {
  std::set<int> seen;
  for (int i = 0; i < 4000; ++i) seen.insert(reward->GetRandomReward());
  // Both bounds are inclusive: 20 to 50 is 31 values. With an even spread, 4000 draws make a
  // missing value practically impossible.
  EXPECT_EQ(seen.size(), 31u);
  EXPECT_EQ(*seen.begin(), 20);
  EXPECT_EQ(*seen.rbegin(), 50);

  // Equal bounds are a valid range of one value.
  reward->minRewardValue = reward->maxRewardValue = 35;
  EXPECT_EQ(reward->GetRandomReward(), 35);
}

// Built on ServicesTest because DailyRewardTest already makes a controller in SetUp, which would
// be the first instance here. The later one never takes over Instance, but lookups still find it
// until a frame has run.
TEST_F(ServicesTest, ADuplicateRewardClockStaysUntilTheEndOfTheFrame) {
  auto* first = Make<DailyRewardController>("DailyRewardController");
  auto* second = Make<DailyRewardController>("DailyRewardController");
  EXPECT_EQ(DailyRewardController::Instance(), first);
  EXPECT_TRUE(second->gameObject()->ActiveInHierarchy());
  EXPECT_EQ(world->FindObjectsOfType<DailyRewardController>().size(), 2u);
  Frames(1);
  EXPECT_EQ(world->FindObjectsOfType<DailyRewardController>(true).size(), 1u);
  EXPECT_EQ(DailyRewardController::Instance(), first);
}
