// The HUD and the small services of the menus: score, best and coin texts, the score
// bump, the gold counter, the daily reward, the sound and music buttons, the
// leaderboard and the links.
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "game/daily_road.h"
#include "platform/local_game_services.h"
#include "screens/reward_ui_controller.h"
#include "screens/ui_manager.h"
#include "services/ads/ad_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/coins/coin_manager.h"
#include "game/core/motion_preference.h"
#include "services/reward/daily_reward_controller.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"
#include "services/links/utilities.h"
#include "game/core/store_keys.h"

using eng::GameObject;
using eng::Ref;

namespace {

constexpr const char* kLeaderboard = "HIGHSCORES";
constexpr const char* kDailyBoard = "DAILY";  // the daily road's best of each day

// Sets a text only when it reads differently, so a steady HUD lays nothing out
// again and allocates nothing.
void SetText(const Ref<eng::Text>& t, const std::string& s) {
  if (eng::Text* x = t.Get(); x && x->text != s) x->text = s;
}

void AppendInt(std::string& out, long long n) {
  char buf[24];
  const int len = std::snprintf(buf, sizeof buf, "%lld", n);
  out.append(buf, size_t(len));
}

}  // namespace

void UIManager::FormatScore(int n, std::string& out) {
  out.clear();
  int extra = 0;
  for (int m = n; m > 9 || m < -9; m /= 10) ++extra;
  for (int z = 3 - extra; z > 0; --z) out.push_back('0');
  AppendInt(out, n);
}

void UIManager::FormatRewardWait(int hours, int minutes, int seconds, std::string& out) {
  char buf[48];
  const int len = std::snprintf(buf, sizeof buf, "REWARD IN %02d:%02d:%02d", hours, minutes, seconds);
  out.assign(buf, size_t(len));
}

void UIManager::OnFrame() {
  RefreshScoreTexts();
  RefreshDailyReward();
  if ((settingsUI && settingsUI->ActiveSelf()) || (PauseMenu && PauseMenu->ActiveSelf())) {
    UpdateSoundButtons();
    UpdateMusicButtons();
  }
  ReadTutorialSwipe();
  ReadKeys();
  // A screen with a back action of its own takes the back key (the character view
  // goes back to the screen it came from: it covers the main canvas, so a prompt
  // opened under it would only show later); otherwise the flow's action runs.
  if (eng::Input::GetKeyUp(eng::Key::Escape)) RunBackKey();
  // A screen opened over the focused button this frame takes the ring away at once.
  if (eng::Button* b = FocusedButton(); b && !InFocusLayer(b)) SetFocus(nullptr);
}

void UIManager::RefreshScoreTexts() {
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  const int n = sm ? Korvo::ScoreManager::IntegerPart(sm->Score) : 0;
  if (n != shownScore_ || scoreLabel_.empty()) {
    shownScore_ = n;
    FormatScore(n, scoreLabel_);
  }
  SetText(score, scoreLabel_);
  const int best = sm ? sm->HighScore : 0;
  const int coins = Korvo::CoinManager::Instance() ? Korvo::CoinManager::Instance()->Coins : 0;
  if (best != shownBest_ || (bestScore && bestScore->text.empty())) {
    shownBest_ = best;
    scratch_.clear();
    AppendInt(scratch_, best);
    SetText(bestScore, scratch_);
  }
  if (coins != shownCoins_ || (coinText && coinText->text.empty())) {
    shownCoins_ = coins;
    scratch_.clear();
    AppendInt(scratch_, coins);
    SetText(coinText, scratch_);
  }
}

void UIManager::RefreshDailyReward() {
  Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
  if (!d || d->disable || !IsShowing(dailyRewardBtn)) return;
  eng::Animator* ani = dailyRewardAnimator.Get();
  if (d->CanRewardNow()) {
    rewardDue_ = true;
    // "WATCH ADS" only where a coin ad is what the press shows.
    const bool watch = AdManager::Instance() && eng::Application::GetPlatform() != eng::Platform::Ios;
    const char* label = watch ? "FREE REWARD! WATCH ADS" : "FREE REWARD!";
    if (rewardLabel_ != label) rewardLabel_ = label;
    // The opposite trigger is cleared so a state change is never undone by a stale one.
    if (ani) {
      ani->ResetTrigger("deactivate");
      ani->SetTrigger("activate");
    }
  } else {
    rewardDue_ = false;
    const Korvo::TimeSpan left = d->TimeUntilReward();
    FormatRewardWait(int(left.Days() * 24 + left.Hours()), left.Minutes(), left.Seconds(), scratch_);
    if (rewardLabel_ != scratch_) rewardLabel_ = scratch_;
    if (ani) {
      ani->ResetTrigger("activate");
      ani->SetTrigger("deactivate");
    }
  }
  SetText(dailyRewardBtnText, rewardLabel_);
}

void UIManager::OnScoreUpdated(int newScore) {
  (void)newScore;
  if (eng::Animator* a = scoreAnimator.Get()) a->Play("NewScore", -1, 0.0f);
}

// --- gold counter ----------------------------------------------------------------------

void UIManager::set_total_gold(int value) {
  t_gold = value;
  if (value != 0) {
    scratch_.clear();
    AppendInt(scratch_, value);
    SetText(GoldCount, scratch_);
  }
  RefreshGoldUI();
}

void UIManager::OnGoldBanked(int total) {
  // The first gold of a boost brings the counter's icon up.
  if (total != 0 && t_gold == 0)
    if (GameObject* icon = GoldImage.Get()) icon->SetActive(true);
  set_total_gold(total);
}

void UIManager::OnBoostBarShown(bool shown) {
  if (eng::Slider* bar = NitroSlider.Get()) bar->gameObject()->SetActive(shown);
}

void UIManager::OnBoostBarValue(float value) {
  if (eng::Slider* bar = NitroSlider.Get()) bar->SetValue(value);
}

void UIManager::RefreshGoldUI() {
  const float size = t_gold > gold_to_reach_max_scale
                         ? max_scale
                         : min_scale + (float(t_gold) / float(gold_to_reach_max_scale)) * (max_scale - min_scale);
  eng::Animator* ani = GoldAni.Get();
  if (t_gold == 0) {
    if (ani) ani->SetBool("OnScreen", false);
    return;
  }
  if (ani) ani->SetBool("OnScreen", true);
  if (GameObject* img = GoldImage.Get()) {
    // The icon's size is its rectangle's scale: 1 is the size it was laid out at.
    goldTween_.Stop();
    goldTween_ = eng::Tween::ScaleTo(img->transform(), eng::vec3(size, size, 1.0f), 0.2f);
  }
}

// --- daily reward --------------------------------------------------------------------------

void UIManager::ShowDailyRewardBtn() {
  Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
  AdManager* ads = AdManager::Instance();
  if (d && !d->disable && (!ads || ads->CoinRewardedLoadCheck())) SetActive(dailyRewardBtn, true);
}

void UIManager::GrabDailyReward() {
  Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
  if (!d || !d->CanRewardNow()) return;
  // The coins are stored as the reward is granted, with the next reward time (whose
  // write flushes both): quitting or a crash during the animation loses nothing.
  const int amount = RoundReward(d->GetRandomReward());
  if (Korvo::CoinManager* coins = Korvo::CoinManager::Instance()) coins->AddCoins(amount);
  d->ResetNextRewardTime();
  ShowRewardUI(amount);
}

void UIManager::ShowRewardUI(int reward) {
  SetActive(rewardUI, true);
  if (GameObject* r = rewardUI.Get())
    if (auto* c = r->GetComponent<Korvo::RewardUIController>()) c->Reward(reward);
}

void UIManager::HideRewardUI() {
  if (GameObject* r = rewardUI.Get())
    if (auto* c = r->GetComponent<Korvo::RewardUIController>()) c->Close();
}

// --- sound ---------------------------------------------------------------------------------

void UIManager::UpdateSoundButtons() {
  Korvo::SoundManager* sm = Korvo::SoundManager::Instance();
  if (!sm) return;
  const bool off = sm->IsSoundOff();
  SetActive(soundOnBtn, !off);
  SetActive(soundOnBtn2, !off);
  SetActive(soundOffBtn, off);
  SetActive(soundOffBtn2, off);
}

void UIManager::UpdateMusicButtons() {
  Korvo::SoundManager* sm = Korvo::SoundManager::Instance();
  if (!sm) return;
  const bool off = sm->IsMusicOff();
  SetActive(musicOnBtn, !off);
  SetActive(musicOnBtn2, !off);
  SetActive(musicOffBtn, off);
  SetActive(musicOffBtn2, off);
}

void UIManager::UpdateMotionButtons() {
  const bool reduced = MotionPreference::Reduced();
  SetActive(reducedMotionOnBtn, reduced);
  SetActive(reducedMotionOffBtn, !reduced);
}

void UIManager::ToggleReducedMotion() {
  MotionPreference::Toggle();
  UpdateMotionButtons();
  // The title cycles again from its first colour, or stands still in it.
  StopRoutine(colorCycle_);
  colorTween_.Stop();
  if (IsShowing(title)) colorCycle_ = StartRoutine(DOCOLOR());
}

void UIManager::ToggleSound() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance()) sm->ToggleSound();
}

void UIManager::ToggleMusic() {
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance()) sm->ToggleMusic();
}

// --- leaderboard ---------------------------------------------------------------------------

void UIManager::HighScoreButton() {
  AnalyticsManager* a = AnalyticsManager::Instance();
  if (a && a->IsLoggedInGameServices) LocalGameServices::ShowLeaderboard(DailyRoad::Active() ? kDailyBoard : kLeaderboard);
  else LocalGameServices::SignIn(LoginComplete);
}

void UIManager::LogComp(bool success) {
  SignedIn(success);
  if (success) LocalGameServices::ShowLeaderboard(DailyRoad::Active() ? kDailyBoard : kLeaderboard);
}

void UIManager::SignedIn(bool success) {
  if (AnalyticsManager* a = AnalyticsManager::Instance()) a->IsLoggedInGameServices = success;
  if (!success) return;
  // Remembered, so the next start signs in by itself.
  eng::Store::SetInt(Korvo::Keys::kSignedIn, 1);
  // The best score made before signing in goes on the board, once.
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  const int best = sm ? sm->HighScore : 0;
  const auto& scores = LocalGameServices::Scores(kLeaderboard);
  if (best > 0 && (scores.empty() || scores.front().score < best)) LocalGameServices::ReportScore(best, kLeaderboard);
}

void UIManager::RestoreSignIn() {
  AnalyticsManager* a = AnalyticsManager::Instance();
  if (eng::Store::GetInt(Korvo::Keys::kSignedIn, 0) != 1 || (a && a->IsLoggedInGameServices)) return;
  Ref<UIManager> self(this);
  LocalGameServices::SignIn([self](bool ok) {
    if (UIManager* u = self.Get()) u->SignedIn(ok);
  });
}

void UIManager::OnLeaderboardShown(const std::string& board) {
  if (board != kLeaderboard && board != kDailyBoard) return;
  leaderboardBoard = board;
  if (eng::Text* h = leaderboardHeading.Get()) h->text = board == kDailyBoard ? "DAILY" : "HIGH SCORES";
  ShowLeaderboardUI();
}

void UIManager::ShowLeaderboardUI() {
  FillLeaderboard();
  SetActive(leaderboardUI, true);
}

void UIManager::HideLeaderboardUI() { SetActive(leaderboardUI, false); }

void UIManager::FillLeaderboard() {
  const auto& scores = LocalGameServices::Scores(leaderboardBoard.empty() ? kLeaderboard : leaderboardBoard);
  // A daily entry's time is noon UTC of its day: shown in UTC, it is that day everywhere.
  const bool daily = leaderboardBoard == kDailyBoard;
  for (size_t i = 0; i < leaderboardRows.size(); ++i) {
    eng::Text* row = leaderboardRows[i].Get();
    eng::Text* date = i < leaderboardDates.size() ? leaderboardDates[i].Get() : nullptr;
    char buf[64];
    if (i < scores.size()) {
      std::snprintf(buf, sizeof buf, "%2zu.  %" PRId64, i + 1, scores[i].score);
      if (date) {
        const std::time_t when = std::time_t(scores[i].unixTime);
        std::tm tm{};
        if (daily) gmtime_r(&when, &tm);
        else localtime_r(&when, &tm);
        char day[32];
        std::strftime(day, sizeof day, "%d %b %Y", &tm);
        date->text = day;
      }
    } else {
      std::snprintf(buf, sizeof buf, "%2zu.  -", i + 1);
      if (date) date->text.clear();
    }
    if (row) row->text = buf;
    // An empty board shows its note instead of ten empty rows.
    if (eng::Transform* line = row ? row->transform().Parent() : nullptr)
      SetActive(Ref<GameObject>(line->gameObject()), !scores.empty());
  }
  SetActive(leaderboardEmpty, scores.empty());
}

// --- links ---------------------------------------------------------------------------------

void UIManager::RateApp() { Korvo::Utilities::RateApp(); }
void UIManager::OpenSocialPage() { Korvo::Utilities::OpenSocialPage(); }
void UIManager::OpenMicroblogPage() { Korvo::Utilities::OpenMicroblogPage(); }
void UIManager::ButtonClickSound() { Korvo::Utilities::ButtonClickSound(); }
