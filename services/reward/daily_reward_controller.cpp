#include "services/reward/daily_reward_controller.h"

#include <limits>

#include "engine/app/log.h"
#include "engine/math/random.h"
#include "engine/store/store.h"
#include "services/singleton.h"
#include "game/core/store_keys.h"

namespace Korvo {


namespace {
// The reward button asks every frame: say it once per bad value, not 60 times a
// second. Reading a good (or no) value re-arms the report.
std::string& LastReported() {
  static std::string text;
  return text;
}
bool& Reported() {
  static bool reported = false;
  return reported;
}
void ReportCorrupt(const std::string& text, const char* why) {
  if (Reported() && LastReported() == text) return;
  Reported() = true;
  LastReported() = text;
  eng::LogWarning("stored \"%s\" %s; the daily reward counts as due now", Keys::kNextDailyRewardTime, why);
}
void ReadableAgain() { Reported() = false; }

// Read as text even when something else was stored under the key, so that a wrong
// type is noticed rather than read as "nothing stored".
constexpr const char* kWrongType = "\x01not text";
}  // namespace

void DailyRewardController::OnCreate() { ClaimSingleton(this, DuplicateRemoval::EndOfFrame); }

void DailyRewardController::OnDestroy() { ReleaseSingleton(this); }

std::string DailyRewardController::Encode(const DateTime& time) { return std::to_string(ToBinary(time)); }

bool DailyRewardController::Decode(const std::string& text, DateTime& out) {
  int64_t data = 0;
  if (!ParseInt64(text, data)) {
    ReportCorrupt(text, "is not a decimal 64-bit integer");
    return false;
  }
  if (!FromBinary(data, out)) {
    ReportCorrupt(text, "is no moment between years 1 and 9999");
    return false;
  }
  return true;
}

bool DailyRewardController::ReadStored(DateTime& out) const {
  const std::string text = eng::Store::HasKey(Keys::kNextDailyRewardTime)
                               ? eng::Store::GetString(Keys::kNextDailyRewardTime, kWrongType)
                               : std::string();
  if (text.empty()) {
    ReadableAgain();
    return false;
  }
  if (text == kWrongType) {
    ReportCorrupt(text, "holds a number, not text");
    return false;
  }
  if (!Decode(text, out)) return false;
  ReadableAgain();
  return true;
}

DateTime DailyRewardController::GetNextRewardTime() const {
  DateTime t;
  return ReadStored(t) ? t : LocalNow();
}

TimeSpan DailyRewardController::TimeUntilReward() const {
  DateTime next;
  if (!ReadStored(next)) return {};
  return next - LocalNow();
}

bool DailyRewardController::CanRewardNow() const { return TimeUntilReward().ticks <= 0; }

int DailyRewardController::GetRandomReward() const {
  if (maxRewardValue == std::numeric_limits<int>::max())
    return eng::Random::Range(minRewardValue, maxRewardValue);
  return eng::Random::Range(minRewardValue, maxRewardValue + 1);
}

void DailyRewardController::ResetNextRewardTime() {
  const TimeSpan interval = TimeSpan::FromHms(rewardIntervalHours, rewardIntervalMinutes, rewardIntervalSeconds);
  StoreNextRewardTime(LocalNow() + interval);
}

void DailyRewardController::StoreNextRewardTime(const DateTime& time) {
  eng::Store::SetString(Keys::kNextDailyRewardTime, Encode(time));
  eng::Store::Flush();  // a failed write is logged by the store and retried
}

}  // namespace Korvo
