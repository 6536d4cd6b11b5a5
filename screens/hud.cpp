/*
 * Turns the game's numbers into HUD texts and drives the gold counter and the boost bar.
 * RefreshTexts pulls score, best and coins from their managers on each call, while the gold and
 * bar methods are pushed new values by their callers. Gold arrives through OnGoldBanked or
 * set_total_gold, is kept in t_gold, and RefreshGoldUI turns it into the counter's visibility and
 * the icon's size. One scratch string is shared by the number texts, so it is cleared before each
 * use.
 */
#include "screens/hud.h"

#include <cstdio>

#include "screens/scene_objects.h"
#include "screens/ui_manager.h"
#include "services/coins/coin_manager.h"
#include "services/score/score_manager.h"

using eng::GameObject;

namespace {

void AppendInt(std::string& out, long long n) {
  char buf[24];
  const int len = std::snprintf(buf, sizeof buf, "%lld", n);
  out.append(buf, size_t(len));
}

}  // namespace

// Each division by ten past the first digit uses up one of three padding zeros: 42 divides once
// and reads 0042, while 12345 divides four times and gets no padding.
void Hud::FormatScore(int n, std::string& out) {
  out.clear();
  int extra = 0;
  for (int m = n; m > 9 || m < -9; m /= 10) ++extra;
  for (int z = 3 - extra; z > 0; --z) out.push_back('0');
  AppendInt(out, n);
}

void Hud::RefreshTexts(UIManager& u) {
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  const int n = sm ? Korvo::ScoreManager::IntegerPart(sm->Score) : 0;
  // The empty label forces the first formatting whatever the score is, even one equal to the
  // starting -1.
  if (n != shownScore_ || scoreLabel_.empty()) {
    shownScore_ = n;
    FormatScore(n, scoreLabel_);
  }
  // Compared on every call, not just on a new score, so a text object that was replaced or
  // overwritten gets the label back.
  SetTextIfChanged(u.score, scoreLabel_);
  const int best = sm ? sm->HighScore : 0;
  const int coins = Korvo::CoinManager::Instance() ? Korvo::CoinManager::Instance()->Coins : 0;
  if (best != shownBest_ || (u.bestScore && u.bestScore->text.empty())) {
    shownBest_ = best;
    scratch_.clear();
    AppendInt(scratch_, best);
    SetTextIfChanged(u.bestScore, scratch_);
  }
  if (coins != shownCoins_ || (u.coinText && u.coinText->text.empty())) {
    shownCoins_ = coins;
    scratch_.clear();
    AppendInt(scratch_, coins);
    SetTextIfChanged(u.coinText, scratch_);
  }
}

void Hud::OnScoreUpdated(UIManager& u) {
  if (eng::Animator* a = u.scoreAnimator.Get()) a->Play("NewScore", -1, 0.0f);
}

// --- gold counter ----------------------------------------------------------------------

void Hud::set_total_gold(UIManager& u, int value) {
  t_gold = value;
  // At zero the old number stays in the text while RefreshGoldUI turns OnScreen off, so the
  // counter does not leave reading 0.
  if (value != 0) {
    scratch_.clear();
    AppendInt(scratch_, value);
    SetTextIfChanged(u.GoldCount, scratch_);
  }
  RefreshGoldUI(u);
}

void Hud::OnGoldBanked(UIManager& u, int total) {
  // The first gold of a boost brings the counter's icon up.
  if (total != 0 && t_gold == 0)
    if (GameObject* icon = u.GoldImage.Get()) icon->SetActive(true);
  // This comes after the icon test above, which needs the previous total still in t_gold.
  set_total_gold(u, total);
}

void Hud::OnBoostBarShown(UIManager& u, bool shown) {
  if (eng::Slider* bar = u.NitroSlider.Get()) bar->gameObject()->SetActive(shown);
}

void Hud::OnBoostBarValue(UIManager& u, float value) {
  if (eng::Slider* bar = u.NitroSlider.Get()) bar->SetValue(value);
}

void Hud::RefreshGoldUI(UIManager& u) {
  // The size grows linearly with the gold and stops at max_scale. With scales 1 to 2 and a limit
  // of 50, 25 gold gives 1.5 and 80 gives 2.
  const float size = t_gold > u.gold_to_reach_max_scale
                         ? u.max_scale
                         : u.min_scale + (float(t_gold) / float(u.gold_to_reach_max_scale)) * (u.max_scale - u.min_scale);
  eng::Animator* ani = u.GoldAni.Get();
  if (t_gold == 0) {
    if (ani) ani->SetBool("OnScreen", false);
    return;
  }
  if (ani) ani->SetBool("OnScreen", true);
  if (GameObject* img = u.GoldImage.Get()) {
    // The icon's size is its rectangle's scale: 1 is the size it was laid out at.
    goldTween_.Stop();
    // The earlier tween is stopped first, so two quick gains do not pull the scale toward
    // different sizes at once.
    goldTween_ = eng::Tween::ScaleTo(img->transform(), eng::vec3(size, size, 1.0f), 0.2f);
  }
}
