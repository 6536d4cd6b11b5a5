#pragma once
// When the next daily reward may be taken, and how large it is. The moment is kept
// in the stored settings as the decimal text of its 64-bit binary form, so the
// clock runs on while the game is closed, across zones and daylight saving.
#include <string>

#include "engine/core/component.h"
#include "engine/core/service_registry.h"
#include "services/clock/date_time.h"

namespace Korvo {

class DailyRewardController : public eng::Component {
 public:
  static DailyRewardController* Instance() { return eng::Services::Get<DailyRewardController>(); }

  // Hides the reward button for good.
  bool disable = false;
  // Wait from taking one reward to the next (these and the bounds: the tuning's).
  int rewardIntervalHours = 0;
  int rewardIntervalMinutes = 0;
  int rewardIntervalSeconds = 0;
  // Bounds of the random reward, both included.
  int minRewardValue = 0;
  int maxRewardValue = 0;

  void OnCreate() override;
  void OnDestroy() override;

  bool CanRewardNow() const;
  // Next reward time minus the local time now; zero or negative once due.
  TimeSpan TimeUntilReward() const;
  DateTime NextRewardTime() const { return GetNextRewardTime(); }
  int GetRandomReward() const;
  // The reward was taken: the next one is due one interval from now.
  void ResetNextRewardTime();
  void StoreNextRewardTime(const DateTime& time);
  // The stored moment; the local time now when nothing (or nothing readable) is stored.
  DateTime GetNextRewardTime() const;

  // The stored text of a moment, and its reading; false for text that is no valid
  // moment (reported once per distinct text).
  static std::string Encode(const DateTime& time);
  static bool Decode(const std::string& text, DateTime& out);

 private:
  // False when nothing readable is stored: the reward is due now.
  bool ReadStored(DateTime& out) const;
};

}  // namespace Korvo
