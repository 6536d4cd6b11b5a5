/*
 * Runs the daily reward from countdown to payout. Refresh polls the reward controller and updates
 * the label and animation, Grab pays the coins and opens the panel through UIManager, and WireGrab
 * ties a button press to that path. No countdown is kept here: the time left is asked for on each
 * refresh.
 */
#include "screens/daily_reward_button.h"

#include <cstdio>

#include "engine/app/application.h"
#include "screens/reward_ui_controller.h"
#include "screens/scene_objects.h"
#include "screens/ui_manager.h"
#include "services/ads/ad_manager.h"
#include "services/coins/coin_manager.h"
#include "services/reward/daily_reward_controller.h"

using eng::GameObject;
using eng::Ref;

// Hours may pass two digits. Three 11-character ints would still make 45 characters, which fit the
// buffer, so `len` is the length really written.
void DailyRewardButton::FormatWait(int hours, int minutes, int seconds, std::string& out) {
  char buf[48];
  const int len = std::snprintf(buf, sizeof buf, "REWARD IN %02d:%02d:%02d", hours, minutes, seconds);
  out.assign(buf, size_t(len));
}

void DailyRewardButton::Refresh(UIManager& u) {
  Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
  // While the button is hidden, label_ and due_ keep their last values.
  if (!d || d->disable || !IsShowing(u.dailyRewardBtn)) return;
  eng::Animator* ani = u.dailyRewardAnimator.Get();
  if (d->CanRewardNow()) {
    due_ = true;
    // "WATCH ADS" only where a coin ad is what the press shows.
    const bool watch = AdManager::Instance() && eng::Application::GetPlatform() != eng::Platform::Ios;
    const char* label = watch ? "FREE REWARD! WATCH ADS" : "FREE REWARD!";
    if (label_ != label) label_ = label;
    // The opposite trigger is cleared so a state change is never undone by a stale one.
    if (ani) {
      ani->ResetTrigger("deactivate");
      ani->SetTrigger("activate");
    }
  } else {
    due_ = false;
    const Korvo::TimeSpan left = d->TimeUntilReward();
    // Days are folded into the hours, so 1 day 2 hours reads as 26.
    FormatWait(int(left.Days() * 24 + left.Hours()), left.Minutes(), left.Seconds(), scratch_);
    if (label_ != scratch_) label_ = scratch_;
    if (ani) {
      ani->ResetTrigger("activate");
      ani->SetTrigger("deactivate");
    }
  }
  SetTextIfChanged(u.dailyRewardBtnText, label_);
}

void DailyRewardButton::Show(UIManager& u) {
  Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
  AdManager* ads = AdManager::Instance();
  // Without an ad manager the button shows at once; with one, its coin ad check must pass first.
  if (d && !d->disable && (!ads || ads->CoinRewardedLoadCheck())) SetShown(u.dailyRewardBtn, true);
}

void DailyRewardButton::Grab(UIManager& u) {
  Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
  // Checked again at the press, so grabbing early pays nothing. A draw of 37 pays 35.
  if (!d || !d->CanRewardNow()) return;
  // The coins are stored as the reward is granted, with the next reward time (whose
  // write flushes both): quitting or a crash during the animation loses nothing.
  const int amount = RoundReward(d->GetRandomReward());
  if (Korvo::CoinManager* coins = Korvo::CoinManager::Instance()) coins->AddCoins(amount);
  d->ResetNextRewardTime();
  u.ShowRewardUI(amount);
}

// Displays the amount without adding coins; Grab has already done that.
void DailyRewardButton::ShowReward(UIManager& u, int reward) {
  SetShown(u.rewardUI, true);
  if (GameObject* r = u.rewardUI.Get())
    if (auto* c = r->GetComponent<Korvo::RewardUIController>()) c->Reward(reward);
}

void DailyRewardButton::HideReward(UIManager& u) {
  if (GameObject* r = u.rewardUI.Get())
    if (auto* c = r->GetComponent<Korvo::RewardUIController>()) c->Close();
}

void DailyRewardButton::WireGrab(UIManager& u, eng::Button& button) {
  // The listener holds a Ref and tests it at each press, since the button may outlive the
  // UIManager.
  button.AddListener([target = Ref<UIManager>(&u)] {
    if (UIManager* ui = target.Get()) ui->GrabDailyReward();
  });
}
