/*
 * Plays the reward panel's animation as one routine that runs from the shaking box to the
 * congratulation. Reward starts it, and isRewarding is the lock that Reward and Close both check;
 * the routine releases it at its very end. Scene references and the sound manager are checked at
 * each use, so a missing piece is skipped while the timing goes on.
 */
#include "screens/reward_ui_controller.h"

#include <algorithm>
#include <string>

#include "engine/math/random.h"
#include "engine/time/time.h"
#include "services/sound/sound_manager.h"

namespace Korvo {

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get()) g->SetActive(on);
}
// Takes a pointer to the member, not the sound itself, so the sound is read only once the manager
// is known to exist.
void Play(Sound SoundManager::*slot) {
  if (SoundManager* sm = SoundManager::Instance()) sm->PlaySound(sm->*slot, false, true, 1.0f);
}
}  // namespace

void RewardUIController::Reward(int rewardValue) {
  if (isRewarding) return;
  // Set now rather than at the routine's first step, so nothing slips in between.
  isRewarding = true;
  StartRoutine(CRPlayRewardAnim(rewardValue));
}

void RewardUIController::Close() {
  if (isRewarding) return;
  gameObject()->SetActive(false);
}

// For 50 coins the steps add up to about 6.85 seconds: 2 of shaking, 0.15 of burst, 1.5 of
// counting, then 0.2 and 3 of waiting.
eng::Routine RewardUIController::CRPlayRewardAnim(int rewardValue) {
  isRewarding = true;
  Show(congratsText, false);
  Show(reward, false);
  Show(sunburst, false);
  Show(animatedGiftBox, true);
  eng::GameObject* box = animatedGiftBox.Get();

  // Shake.
  double start = eng::Time::GameTime();
  while (eng::Time::GameTime() - start < 2.0) {
    if (box) {
      // Rotation and scale are set outright, not added, so the box does not drift. The first pass
      // comes before any wait and so replaces the size left by an earlier burst.
      box->transform().SetLocalRotation(eng::Euler(0, 0, eng::Random::Range(-10.0f, 10.0f)));
      const float x = eng::Random::Range(0.9f, 1.3f), y = eng::Random::Range(0.9f, 1.3f),
                  z = eng::Random::Range(0.9f, 1.3f);
      box->transform().SetLocalScale(eng::vec3(x, y, z));
    }
    co_await eng::WaitSeconds{0.07f};
  }

  // Burst: the box swells toward 20 times its size and is gone before it gets there.
  start = eng::Time::GameTime();
  // Starts from the last shake's scale, so the burst begins without a jump.
  const eng::vec3 s0 = box ? box->transform().LocalScale() : eng::vec3(1.0f);
  while (eng::Time::GameTime() - start < 0.15) {
    // Dividing by 0.2 while the loop ends at 0.15 keeps k below 0.75: a box starting at 1 gets to
    // about 15.
    const float k = std::clamp(float(eng::Time::GameTime() - start) / 0.2f, 0.0f, 1.0f);
    if (box) box->transform().SetLocalScale(s0 + (eng::vec3(20.0f) - s0) * k);
    co_await eng::NextFrame{};
  }
  Show(animatedGiftBox, false);
  Show(reward, true);

  // Count.
  for (int i = 1; i <= rewardValue; ++i) {
    if (eng::Text* t = rewardText.Get()) {
      count_ = std::to_string(i);
      t->text = count_;
    }
    Play(&SoundManager::tick);
    co_await eng::WaitSeconds{0.03f};
  }
  co_await eng::WaitSeconds{0.2f};

  Play(&SoundManager::rewarded);
  Show(congratsText, true);
  Show(sunburst, true);
  co_await eng::WaitSeconds{3.0f};
  // Released only after the three seconds, so the congratulation cannot be closed early.
  isRewarding = false;
}

}  // namespace Korvo
