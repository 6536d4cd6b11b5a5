// The screens: which one shows, the tutorial, pause and resume, the back key and the
// keys of the desktop build, and the continue after a death.
#include "screens/ui_manager.h"

#include <algorithm>
#include <cmath>

#include "game/daily_road.h"
#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_motion.h"
#include "platform/local_game_services.h"
#include "screens/reward_ui_controller.h"
#include "screens/screen_table.h"
#include "screens/share_ui_controller.h"
#include "services/ads/ad_manager.h"
#include "services/share/screenshot_sharer.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"
#include "game/core/store_keys.h"
#include "services/links/utilities.h"
#include "game/core/events.h"
#include "game/core/lanes.h"
#include "game/core/locator.h"
#include "game/core/motion_preference.h"

using eng::GameObject;
using eng::Ref;

eng::Event<> UIManager::GameFirstOpened;

namespace {

constexpr float kGameOverDelay = 1.2f;
constexpr float kPanelHeight = 600, kPanelHeightAsk = 850;
constexpr float kPanelTween = 0.4f;
constexpr float kCountdownStep = 0.5f;
constexpr float kTimeScaleDelay = 0.08f;

Korvo::SoundManager* Sound() { return Korvo::SoundManager::Instance(); }

}  // namespace

UIManager* FindUIManager() {
  eng::World* w = eng::World::CurrentOrNull();
  return w ? w->FindObjectOfType<UIManager>() : nullptr;
}

void UIManager::SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get(); g && g->ActiveSelf() != on) g->SetActive(on);
}

bool UIManager::IsShowing(const Ref<GameObject>& go) const {
  const GameObject* g = go.Get();
  return g && g->ActiveInHierarchy();
}

void UIManager::ShowingScreens(std::vector<const char*>& out) const {
  out.clear();
  for (const ScreenRow& r : ScreenRows())
    if (IsShowing(this->*r.object)) out.push_back(r.name);
  if (score && score->gameObject()->ActiveInHierarchy()) out.push_back("score");
  if (NumImage && NumImage->gameObject()->ActiveInHierarchy()) out.push_back("NumImage");
}

// --- lifecycle ---------------------------------------------------------------------------

void UIManager::OnEnable() {
  GameManager::GameStateChanged.Subscribe(this, &UIManager::GameManager_GameStateChanged);
  PlayerController::PlayerDied.Subscribe(this, &UIManager::OnPlayerDie);
  Korvo::ScoreManager::ScoreUpdated.Subscribe(this, &UIManager::OnScoreUpdated);
  boardToken_ = LocalGameServices::LeaderboardShown().Subscribe(
      [this](const std::string& board) { OnLeaderboardShown(board); });
  core::GoldBanked.Subscribe(this, &UIManager::OnGoldBanked);
  core::BoostBarShown.Subscribe(this, &UIManager::OnBoostBarShown);
  core::BoostBarValue.Subscribe(this, &UIManager::OnBoostBarValue);
  core::Locator::Provide<core::ScreensService>(this, this);
}

void UIManager::OnDisable() {
  GameManager::GameStateChanged.Unsubscribe(this, &UIManager::GameManager_GameStateChanged);
  PlayerController::PlayerDied.Unsubscribe(this, &UIManager::OnPlayerDie);
  Korvo::ScoreManager::ScoreUpdated.Unsubscribe(this, &UIManager::OnScoreUpdated);
  LocalGameServices::LeaderboardShown().Unsubscribe(boardToken_);
  core::GoldBanked.Unsubscribe(this, &UIManager::OnGoldBanked);
  core::BoostBarShown.Unsubscribe(this, &UIManager::OnBoostBarShown);
  core::BoostBarValue.Unsubscribe(this, &UIManager::OnBoostBarValue);
  core::Locator::Withdraw<core::ScreensService>(this);
}

void UIManager::WireDailyRewardGrab(eng::Button& button) {
  button.AddListener([target = Ref<UIManager>(this)] {
    if (UIManager* u = target.Get()) u->GrabDailyReward();
  });
}

void UIManager::HideRestartButton() {
  if (eng::GameObject* b = restartBtn.Get()) b->SetActive(false);
}

void UIManager::OnStart() {
  LoginComplete = [self = Ref<UIManager>(this)](bool success) {
    if (UIManager* u = self.Get()) u->LogComp(success);
  };
  if (eng::Text* s = score.Get()) scoreAnimator = s->gameObject()->GetComponent<eng::Animator>();
  if (GameObject* b = dailyRewardBtn.Get()) dailyRewardAnimator = b->GetComponent<eng::Animator>();
  BackButtonAction = &UIManager::ShowSureToQuitMenu;
  if (GameObject* panel = PausePanel())
    if (auto* r = panel->GetComponent<eng::RectTransform>(); r && r->sizeDelta.y > 0) panelHeight_ = r->sizeDelta.y;
  RestoreSignIn();
  Reset();
  GameManager* gm = GameManager::Instance();
  if (gm && gm->GameState() == GameState::Playing) {
    ShowGameUI();
    // A restart is already playing: the back key pauses, whichever start-up ran first.
    BackButtonAction = &UIManager::ShowPauseMenu;
  } else {
    ShowStartUI();
  }
}

// --- screens -------------------------------------------------------------------------------

void UIManager::Reset() {
  SetActive(mainCanvas, true);
  SetActive(characterSelectionUI, false);
  SetActive(settingsUI, false);
  SetActive(header, false);
  SetActive(title, false);
  if (score) SetActive(Ref<GameObject>(score->gameObject()), false);
  SetActive(newBestScore, false);
  SetActive(playBtn, false);
  SetActive(menuButtons, false);
  SetActive(dailyRewardBtn, false);
  SetActive(shareUI, false);
  SetActive(watchRewardedAdBtn, false);
}

void UIManager::ShowStartUI() {
  SetActive(settingsUI, false);
  SetActive(header, true);
  SetActive(title, true);
  if (score) SetActive(Ref<GameObject>(score->gameObject()), true);
  SetActive(playBtn, true);
  SetActive(restartBtn, false);
  SetActive(menuButtons, true);
  SetActive(shareUI, false);
  SetActive(PauseMenu, false);
  SetActive(PauseButton, false);
  SetActive(highScoreButton, true);
  StopRoutine(colorCycle_);
  colorCycle_ = StartRoutine(DOCOLOR());
  ShowDailyRewardBtn();
}

void UIManager::ShowGameUI() {
  if (eng::Store::GetInt(Korvo::Keys::kFirstTime, 0) == 0) {
    ShowTutorial();
    eng::Store::SetInt(Korvo::Keys::kFirstTime, 1);
    eng::Time::SetTimeScale(0);
    if (PlayerController* p = playerController.Get()) p->finishTurn = false;
    GameFirstOpened.Raise();
  } else {
    HideTutorial();
  }
  SetActive(header, true);
  SetActive(title, false);
  if (score) SetActive(Ref<GameObject>(score->gameObject()), true);
  SetActive(playBtn, false);
  SetActive(menuButtons, false);
  SetActive(dailyRewardBtn, false);
  SetActive(shareUI, false);
  SetActive(watchRewardedAdBtn, false);
  SetActive(velocityNote, false);
  SetActive(RewardedGameOver, false);
  SetActive(PauseMenu, false);
  SetActive(PauseButton, true);
  SetActive(highScoreButton, false);
}

void UIManager::ShowGameOverUI() {
  SetActive(settingsUI, false);
  SetActive(header, true);
  SetActive(title, false);
  if (score) SetActive(Ref<GameObject>(score->gameObject()), true);
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  SetActive(newBestScore, sm && sm->HasNewHighScore);
  SetActive(playBtn, false);
  SetActive(restartBtn, true);
  SetActive(menuButtons, true);
  SetActive(velocityNote, true);
  // The continue, while this game's one is unused and, with ads, a continue ad is loaded.
  GameManager* gm = GameManager::Instance();
  AdManager* ads = AdManager::Instance();
  SetActive(RewardedGameOver, gm && !gm->IsRewardedUsed && (!ads || ads->GameOverRewardedLoadCheck()));
  SetActive(PauseButton, false);
  SetActive(highScoreButton, true);
  // The back key asks to quit here, also after a pause taken between the death and
  // this screen (its resume set the back key to pause again).
  BackButtonAction = &UIManager::ShowSureToQuitMenu;
  ShowDailyRewardBtn();
  ShowShareUI();
}

void UIManager::ShowShareUI() {
  Korvo::ScreenshotSharer* sharer = Korvo::ScreenshotSharer::Instance();
  if (!sharer || sharer->disableSharing) return;
  if (ShareUIController* c = shareUIController.Get()) c->ImgTex = sharer->CapturedScreenshot;
  SetActive(shareUI, true);
}

void UIManager::ShowTutorial() {
  SetActive(tutorial, true);
  SetActive(swipeLR, true);
  SetActive(swipeUp, false);
}

void UIManager::ShowSwipeup() {
  SetActive(swipeLR, false);
  SetActive(swipeUp, true);
}

void UIManager::HideTutorial() {
  SetActive(tutorial, false);
  if (Korvo::SoundManager* sm = Sound(); sm && sm->background.clip) sm->PlayMusic(sm->background, true);
  StopRoutine(delayTime_);
  // Hidden while paused or counting down: the gate opens and time runs when the
  // countdown ends, not under the pause menu.
  if (inputHeld_) {
    heldFinishTurn_ = true;
    return;
  }
  if (PlayerController* p = playerController.Get()) p->finishTurn = true;
  delayTime_ = StartRoutine(delayTimeScale());
}

eng::Routine UIManager::delayTimeScale() {
  co_await eng::WaitRealSeconds{kTimeScaleDelay};
  eng::Time::SetTimeScale(1);
}

// --- game state and death ----------------------------------------------------------------

void UIManager::GameManager_GameStateChanged(GameState newState, GameState oldState) {
  (void)oldState;
  if (newState == GameState::GameOver) {
    Invoke(&UIManager::ShowGameOverUI, kGameOverDelay);
    BackButtonAction = &UIManager::ShowSureToQuitMenu;
  } else if (newState == GameState::Playing) {
    ShowGameUI();
    BackButtonAction = &UIManager::ShowPauseMenu;
  }
}

void UIManager::OnPlayerDie(bool IsTanker) {
  AdManager* ads = AdManager::Instance();
  if (ads) ads->IsTankerDead = IsTanker;
  GameObject* go = RewardedGameOver.Get();
  eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
  if (!button) return;
  button->RemoveAllListeners();
  button->AddListener([] { Korvo::Utilities::ButtonClickSound(); });
  const eng::Platform platform = eng::Application::GetPlatform();
  const bool phone = platform == eng::Platform::Android || platform == eng::Platform::Ios;
  if (phone && ads) {
    // The continue comes when the ad closes with its reward earned.
    button->AddListener([] {
      if (AdManager* a = AdManager::Instance()) a->GameOverRewardedShow();
    });
    if (!ads->GameOverRewardedLoadCheck()) SetActive(RewardedGameOver, false);
    return;
  }
  // Everywhere else the continue works at once: the desktop build plays like the
  // development editor (a visible button that did nothing would be a fault).
  button->AddListener([IsTanker] {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (IsTanker) gm->SavePlayerTanker();
    else gm->SavePlayerPeople();
  });
}

// --- buttons -----------------------------------------------------------------------------

void UIManager::StartGame() {
  if (GameManager* gm = GameManager::Instance(); gm && gm->GameState() == GameState::Prepare) gm->StartGame();
}

void UIManager::StartDaily() {
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->GameState() != GameState::Prepare) return;
  // The road on show was dressed by the normal draws: today's is built anew.
  DailyRoad::Start(DailyRoad::Today(), true);
  gm->RestartGame(0);
}

void UIManager::RestartGame() {
  if (GameManager* gm = GameManager::Instance()) gm->RestartGame(0.2f);
}

GameObject* UIManager::PausePanel() const {
  GameObject* menu = PauseMenu.Get();
  if (!menu) return nullptr;
  eng::Transform* first = menu->transform().GetChild(0);
  return first ? first->gameObject() : nullptr;
}

void UIManager::SetPanelHeight(float h) {
  panelTween_.Stop();
  if (GameObject* p = PausePanel())
    if (auto* r = p->GetComponent<eng::RectTransform>()) r->sizeDelta.y = h;
}

void UIManager::TweenPanelHeight(float h) {
  panelTween_.Stop();
  GameObject* p = PausePanel();
  auto* r = p ? p->GetComponent<eng::RectTransform>() : nullptr;
  if (!r) return;
  panelTween_ = eng::ui::TweenSize(*r, eng::vec2(r->sizeDelta.x, h), kPanelTween);
  panelTween_.SetRealTime(true);
}

void UIManager::ShowPauseMenu() {
  // A countdown under way stops: resuming starts a new one.
  if (IsRunning(resumeIE_)) {
    StopRoutine(resumeIE_);
    if (NumImage) NumImage->gameObject()->SetActive(false);
  }
  // So does the unfreeze still due just after the game screen came up: it would set
  // the game running under the pause menu.
  StopRoutine(delayTime_);
  eng::Time::SetTimeScale(0);
  if (PlayerController* p = playerController.Get(); p && !inputHeld_) {
    heldFinishTurn_ = p->finishTurn;
    p->finishTurn = false;
    inputHeld_ = true;
  }
  SetActive(PauseMenu, true);
  BackButtonAction = &UIManager::ShowSureBackToMenu;
}

void UIManager::ShowSureBackToMenu() {
  TweenPanelHeight(kPanelHeightAsk);
  StartRoutine(ShowSureBackToMenuAnim());
}

eng::Routine UIManager::ShowSureBackToMenuAnim() {
  co_await eng::WaitRealSeconds{kPanelTween};
  SetActive(AreYouSure, true);
  SetActive(YesNo, true);
}

void UIManager::UnShowBackToMenu() {
  // Back to the panel's own height: the prompt's band goes with the prompt.
  TweenPanelHeight(panelHeight_);
  SetActive(AreYouSure, false);
  SetActive(YesNo, false);
}

void UIManager::BackToMenu() {
  eng::Time::SetTimeScale(1);
  if (Korvo::SoundManager* sm = Sound()) sm->StopMusic();
  eng::World& w = GetWorld();
  w.LoadScene(w.ActiveSceneName());
}

void UIManager::ResumeGame() {
  BackButtonAction = &UIManager::ShowPauseMenu;
  if (YesNo && YesNo->ActiveSelf()) {
    SetActive(AreYouSure, false);
    SetActive(YesNo, false);
    SetPanelHeight(panelHeight_);
  }
  SetActive(PauseMenu, false);
  StopRoutine(resumeIE_);
  resumeIE_ = StartRoutine(ResumeIE());
}

eng::Routine UIManager::ResumeIE() {
  eng::Image* num = NumImage.Get();
  if (num) {
    num->gameObject()->SetActive(true);
    num->sprite = sprite3;
  }
  co_await eng::WaitRealSeconds{kCountdownStep};
  if (num) num->sprite = sprite2;
  co_await eng::WaitRealSeconds{kCountdownStep};
  if (num) num->sprite = sprite1;
  co_await eng::WaitRealSeconds{kCountdownStep};
  if (num) num->gameObject()->SetActive(false);
  // The first-run tutorial keeps the world frozen until its last hint is done.
  if (!IsShowing(tutorial)) eng::Time::SetTimeScale(1);
  if (inputHeld_) {
    if (PlayerController* p = playerController.Get()) p->finishTurn = heldFinishTurn_;
    inputHeld_ = false;
  }
  if (Korvo::SoundManager* sm = Sound()) sm->PlaySound(sm->jump, false, true, 1.0f);
}

void UIManager::ShowSureToQuitMenu() { SetActive(sureToQuit, true); }
void UIManager::UnShowSureToQuitMenu() { SetActive(sureToQuit, false); }
void UIManager::Quit() { eng::Application::Quit(); }

void UIManager::ShowSettingsUI() {
  SetActive(settingsUI, true);
  UpdateMotionButtons();
}
void UIManager::HideSettingsUI() { SetActive(settingsUI, false); }

void UIManager::ShowCharacterSelectionScene() {
  SetActive(mainCanvas, false);
  SetActive(characterSelectionUI, true);
}

void UIManager::CloseCharacterSelectionScene() {
  SetActive(mainCanvas, true);
  SetActive(characterSelectionUI, false);
}

void UIManager::HideShareUI() { SetActive(shareUI, false); }

// --- title colours ---------------------------------------------------------------------------

eng::Routine UIManager::DOCOLOR() {
  if (ColorArray.empty() || !title_shadow) co_return;
  title_shadow->effectColor = ColorArray[0];
  if (MotionPreference::Reduced()) co_return;  // the title keeps its first colour
  size_t index = 0;
  for (;;) {
    index = (index + 1) % ColorArray.size();
    if (eng::Shadow* sh = title_shadow.Get()) {
      colorTween_.Stop();
      // The tween is this object's, so `this` outlives it; a pointer-sized setter is
      // kept inside the tween, with no allocation every colour.
      colorTween_ = eng::Tween::Colour(gameObject(), sh->effectColor, ColorArray[index], transition_time,
                                       [this](eng::vec4 c) {
                                         if (eng::Shadow* s = title_shadow.Get()) s->effectColor = c;
                                       });
    }
    co_await eng::WaitSeconds{transition_time};
  }
}

// --- keys ----------------------------------------------------------------------------------

void UIManager::RunBackAction() {
  if (BackButtonAction) (this->*BackButtonAction)();
}

void UIManager::RunBackKey() {
  for (const ScreenRow& r : ScreenRows())
    if (r.back && IsShowing(this->*r.object)) return (this->*r.back)();
  RunBackAction();
}

void UIManager::Press(const Ref<GameObject>& go) {
  if (GameObject* g = go.Get())
    if (auto* b = g->GetComponent<eng::Button>()) b->Click();
}

eng::Button* UIManager::MainButton() const {
  auto button = [this](const Ref<GameObject>& go) -> eng::Button* {
    if (!IsShowing(go)) return nullptr;
    auto* b = go->GetComponent<eng::Button>();
    return b && b->IsActiveAndEnabled() && b->Interactable() ? b : nullptr;
  };
  // The named button anywhere below `parent`.
  auto named = [&](const Ref<GameObject>& parent, const char* name) -> eng::Button* {
    if (!IsShowing(parent)) return nullptr;
    for (eng::Button* b : parent->GetComponentsInChildren<eng::Button>())
      if (b->Name() == name) return button(Ref<GameObject>(b->gameObject()));
    return nullptr;
  };
  // The topmost thing in view decides.
  for (const ScreenRow* r : ScreensTopFirst()) {
    if (!IsShowing(this->*r->object)) continue;
    for (const ScreenRow::Press& p : r->enter) {
      if (!p.in) continue;
      const Ref<GameObject>& in = this->*p.in;
      if (eng::Button* b = p.name ? named(in, p.name) : button(in)) return b;
    }
    if (r->modal) return nullptr;
  }
  return nullptr;
}

void UIManager::ReadKeys() {
  ReadNavigation();
  if (eng::Input::GetKeyUp(eng::Key::Return)) {
    eng::Button* b = focused_.Get();
    if (!b || !b->IsActiveAndEnabled() || !b->Interactable() || !InFocusLayer(b)) b = MainButton();
    if (b) b->Click();
  }
  // P pauses during play, as the pause button does.
  if (eng::Input::GetKeyUp(eng::Key::P) && IsShowing(PauseButton) && !IsShowing(PauseMenu)) Press(PauseButton);
}

// Doing what a hint shows presses it: a sideways swipe (or Left / Right) for the
// first, an upward one (or Up / Space) for the second; a tap presses either. A swipe
// the other way does nothing.
void UIManager::ReadTutorialSwipe() {
  // Paused or counting down, the hints wait: the taps and keys are the menu's.
  if (!IsShowing(tutorial) || inputHeld_) {
    swipeDown_ = false;
    return;
  }
  using eng::Input;
  using eng::Key;
  bool lr = Input::GetKeyUp(Key::Left) || Input::GetKeyUp(Key::Right) || Input::GetKeyUp(Key::A) ||
            Input::GetKeyUp(Key::D);
  bool up = Input::GetKeyUp(Key::Up) || Input::GetKeyUp(Key::W) || Input::GetKeyUp(Key::Space);
  const float threshold = float(core::SwipeThreshold());
  bool tap = false;
  auto gesture = [&](eng::vec2 from, eng::vec2 to) {
    const eng::vec2 d = to - from;
    if (std::fabs(d.x) > threshold && std::fabs(d.x) >= std::fabs(d.y)) lr = true;
    else if (d.y > threshold) up = true;
    else if (std::fabs(d.x) <= threshold && std::fabs(d.y) <= threshold) tap = true;
  };
  const eng::vec2 mouse(Input::MousePosition());
  if (Input::GetMouseButtonDown(0)) {
    swipeDown_ = true;
    swipeFrom_ = mouse;
  } else if (Input::GetMouseButtonUp(0) && swipeDown_) {
    swipeDown_ = false;
    gesture(swipeFrom_, mouse);
  }
  for (const eng::Touch& t : Input::Touches()) {
    if (t.phase == eng::TouchPhase::Began) swipeFrom_ = t.position;
    else if (t.phase == eng::TouchPhase::Ended) gesture(swipeFrom_, t.position);
  }
  // A tap presses whichever hint is up, as tapping a button would.
  if ((lr || tap) && IsShowing(swipeLR)) Press(swipeLR);
  else if ((up || tap) && IsShowing(swipeUp)) Press(swipeUp);
}

// --- keyboard focus on the menus -------------------------------------------------------------

// The buttons of the topmost thing in view; none in play (the arrows steer there),
// none while the tutorial waits (the arrows do its hints) and none in the character
// view (the carousel takes the arrows and Enter).

bool UIManager::InFocusLayer(const eng::Button* b) const {
  const GameObject* layer = FocusLayer();
  if (!layer) return false;
  for (const eng::Transform* t = &b->transform(); t; t = t->Parent())
    if (t == &layer->transform()) return true;
  return false;
}

void UIManager::Focusable(std::vector<eng::Button*>& out) const {
  out.clear();
  GameObject* layer = FocusLayer();
  if (!layer) return;
  for (eng::Button* b : layer->GetComponentsInChildren<eng::Button>())
    if (b->IsActiveAndEnabled() && b->Interactable() && b->gameObject()->GetComponent<eng::RectTransform>())
      out.push_back(b);
}

GameObject* UIManager::FocusLayer() const {
  for (const ScreenRow* r : ScreensTopFirst())
    if (r->focus == ScreenRow::Focus::Layer && IsShowing(this->*r->object)) return (this->*r->object).Get();
  // In play, under the tutorial, in the countdown and in the character view (the
  // carousel), the arrows are not the menus'.
  if (IsShowing(NumImage ? Ref<GameObject>(NumImage->gameObject()) : Ref<GameObject>())) return nullptr;
  for (const ScreenRow& r : ScreenRows())
    if (r.focus == ScreenRow::Focus::Blocks && IsShowing(this->*r.object)) return nullptr;
  for (const ScreenRow& r : ScreenRows())
    if (r.focus == ScreenRow::Focus::Base) return (this->*r.object).Get();
  return nullptr;
}

void UIManager::SetFocus(eng::Button* b) {
  focused_ = b;
  GameObject* ring = focusRing.Get();
  if (!ring) return;
  if (!b) {
    ring->SetActive(false);
    return;
  }
  // The ring rides on the button, a little larger, drawn over it.
  ring->transform().SetParent(&b->transform(), false);
  ring->SetActive(true);
}

void UIManager::ReadNavigation() {
  using eng::Input;
  using eng::Key;
  eng::vec2 dir(0.0f);
  if (Input::GetKeyDown(Key::Left)) dir = {-1, 0};
  else if (Input::GetKeyDown(Key::Right)) dir = {1, 0};
  else if (Input::GetKeyDown(Key::Up)) dir = {0, 1};
  else if (Input::GetKeyDown(Key::Down)) dir = {0, -1};
  eng::Button* current = focused_.Get();
  // A ring left on a screen now covered by another (a prompt over the share panel)
  // goes: the ring and Enter belong to the topmost screen only.
  const bool stale =
      current && (!current->IsActiveAndEnabled() || !current->Interactable() || !InFocusLayer(current));
  if (dir == eng::vec2(0.0f) && !stale) return;
  std::vector<eng::Button*> buttons;
  Focusable(buttons);
  if (current && std::find(buttons.begin(), buttons.end(), current) == buttons.end()) current = nullptr;
  if (!current) {
    // The first arrow on a screen lands on its main button (or its first one).
    eng::Button* main = MainButton();
    SetFocus(dir == eng::vec2(0.0f) ? nullptr
             : main && std::find(buttons.begin(), buttons.end(), main) != buttons.end() ? main
             : buttons.empty() ? nullptr
                               : buttons.front());
    return;
  }
  if (dir == eng::vec2(0.0f)) return;
  // The nearest button that lies in that direction, favouring ones straight ahead.
  auto centre = [](eng::Button* b) {
    const auto c = b->gameObject()->GetComponent<eng::RectTransform>()->ScreenCorners();
    return (c[0] + c[2]) * 0.5f;
  };
  const eng::vec2 from = centre(current);
  eng::Button* best = nullptr;
  float bestCost = 1e30f;
  for (eng::Button* b : buttons) {
    if (b == current) continue;
    const eng::vec2 d = centre(b) - from;
    const float along = glm::dot(d, dir);
    if (along <= 1.0f) continue;
    const float across = std::fabs(glm::dot(d, eng::vec2(-dir.y, dir.x)));
    const float cost = along + 2.0f * across;
    if (cost < bestCost) {
      bestCost = cost;
      best = b;
    }
  }
  if (best) SetFocus(best);
}
