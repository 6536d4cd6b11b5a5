/*
 * Runs the game from scene start to restart. The start lays the road, the roadside and the crowd
 * in a fixed order, then leaves the road to a routine that moves at most one segment a frame from
 * behind the camera to the front. The state goes through Prepare, Playing and GameOver, and each
 * change is broadcast. A continue returns to Playing in the same scene, while a restart reloads
 * the scene and carries a static flag across to start play at once.
 */
#include "game/game_manager.h"

#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/time/time.h"
#include "game/core/lanes.h"
#include "game/core/locator.h"
#include "game/daily_draws.h"
#include "game/daily_road.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "player/player_controller.h"
#include "services/ads/ad_manager.h"
#include "services/reward/daily_reward_controller.h"

using eng::GameObject;
using eng::vec3;

bool GameManager::isRestart = false;
int GameManager::gameCount_ = 0;
eng::Event<int64_t, const std::vector<GameManager::Placed>&> GameManager::SegmentDressed;

namespace {

constexpr float kRecycleBehindCamera = 15.0f;

}  // namespace

// --- state ---------------------------------------------------------------------------

void GameManager::SetGameState(::GameState value) {
  // Setting the same state again raises nothing, so listeners hear real changes only. The new
  // value is stored before the event, so a listener that asks for the state gets the new one.
  if (value == _gameState) return;
  const ::GameState old = _gameState;
  _gameState = value;
  GameStateChanged.Raise(value, old);
}

float GameManager::horizontalThresholdSwipe() const { return float(core::SwipeThreshold()); }
float GameManager::verticalThresholdSwipe() const { return float(core::SwipeThreshold()); }

GameManager* GameManager::Instance() { return eng::Services::Get<GameManager>(); }

core::Runner* GameManager::Player() const { return playerController.Get(); }

// --- lifecycle -----------------------------------------------------------------------

void GameManager::OnCreate() {
  // Two controllers in one scene: the newer one wins, the older goes at once.
  if (GameManager* older = Instance(); older && older != this)
    GetWorld().DestroyImmediate(older->gameObject());
  // Must follow the check above, which reads this registry to find the older controller. The
  // second entry serves code that knows only the GameFlow interface; OnDestroy withdraws both.
  eng::Services::Provide<GameManager>(this, this);
  core::Locator::Provide<core::GameFlow>(this, this);
  // Followers set aside during a boost; room for more than a crowd, so withdrawing
  // them allocates nothing.
  PeopleForNitro.reserve(64);
  dressing_.ReserveNotes();
}

void GameManager::OnDestroy() {
  eng::Services::Withdraw<GameManager>(this);
  core::Locator::Withdraw<core::GameFlow>(this);
}

void GameManager::OnEnable() { PlayerController::PlayerDied.Subscribe(this, &GameManager::PlayerController_PlayerDied); }

void GameManager::OnDisable() {
  PlayerController::PlayerDied.Unsubscribe(this, &GameManager::PlayerController_PlayerDied);
}

void GameManager::OnStart() {
  WireDailyReward();
  const bool desktop = eng::Application::GetPlatform() == eng::Platform::Desktop;
  eng::Time::SetTargetFrameRate(desktop ? desktopFrameRate : targetFrameRate);
  RunScore::Reset();
  // After a restart this goes straight on to Playing, so listeners hear that state before the road
  // below is laid.
  PrepareGame();
  RunScore::Reset();
  road_.RegisterFirstPath(*this);
  if (GameObject* first = firstPath.Get()) Roadside::ApplySeasonLook(*this, first, false);
  PlaceTestPattern();
  if (GameObject* prefab = pathPrefab.Get()) Roadside::ApplySeasonLook(*this, prefab, true);
  roadside_.TakeLandElements(*this);
  // Key -1 keeps the filling of the pools apart from segment 0, the first path. The segments laid
  // inside open streams of their own, so their trees do not depend on how many draws the pools
  // took.
  DrawnForSegment(-1, [&] { CRStartGame(); });
  if (GameObject* first = firstPath.Get(); first && road_.ZPathSize() > 0)
    DrawnForSegment(0, [&] { DressTrees(first); });
  // Without a measured segment the ring cannot be laid out; the road stays as it is.
  if (!road_.ListPath().empty() && road_.ZPathSize() > 0) StartRoutine(CheckAndDisableMovePath());
  // Drawn outside the daily streams: the choice of keepers may differ between players on the same
  // day's road.
  formation_.InitialSpawnChars(*this);
}

void GameManager::OnFrame() {
  // Stands still outside Playing. A continue does not reset it, so a continued run adds to its
  // time.
  if (_gameState == ::GameState::Playing) GameTimer += eng::Time::DeltaTime();
  gate_.Frame(GetWorld(), GameTimer);
}

// --- start sequence steps --------------------------------------------------------------

void GameManager::WireDailyReward() {
  // The daily-reward button goes to the ad service's rewarded coins when one runs,
  // else to the screens' grab. Neither is in the scene yet; the button keeps
  // whatever listener its screen gave it. Only the phone builds have an ad manager;
  // the desktop shows no interstitial.
  if (AdManager* ads = AdManager::Instance()) ads->InterstitialShowAttempt();
  eng::Button* button = DailyReward.Get();
  if (button && AdManager::Instance()) {
    // A button still counting down starts no ad: the ad would pay nothing.
    button->AddListener([] {
      // Both services are looked up at the press and not captured, so the listener holds no
      // pointer that could go stale.
      Korvo::DailyRewardController* d = Korvo::DailyRewardController::Instance();
      if (!d || d->disable || !d->CanRewardNow()) return;
      if (AdManager* ads = AdManager::Instance()) ads->CoinRewardedShow();
    });
    // Leaving here keeps the screens' grab from being wired to the same button as well.
    return;
  }
  core::ScreensService* screens = core::Locator::Screens();
  if (button && screens) screens->WireDailyRewardGrab(*button);
}

void GameManager::PlaceTestPattern() {
  if (GameObject* p = testPattern.Get()) GetWorld().Instantiate(p, vec3(0, 1, 150), eng::AngleAxis(180, eng::kUp));
}

// --- game flow -----------------------------------------------------------------------

void GameManager::PrepareGame() {
  SetGameState(::GameState::Prepare);
  eng::PhysicsWorld::Current().SetGravity(gravity);
  if (isRestart) {
    // Cleared at once, so a later scene load that does not come from RestartGame waits in Prepare.
    isRestart = false;
    StartGame();
  }
}

void GameManager::StartGame() {
  SetGameState(::GameState::Playing);
  score_.Start(*this);
}

void GameManager::RestartGame(float delay) {
  isRestart = true;
  IsRewardedUsed = false;
  StartRoutine(CRRestartGame(delay));
}

eng::Routine GameManager::CRRestartGame(float delay) {
  co_await eng::WaitSeconds{delay};
  // Has to come before the load: the new scene reads the day in its start steps, and after
  // midnight would otherwise lay the old road again.
  DailyRoad::Roll();
  eng::World& world = GetWorld();
  world.LoadScene(world.ActiveSceneName());
}

void GameManager::PlayerController_PlayerDied(bool IsTanker) {
  (void)IsTanker;
  // Handed over first, so the score has the play time when listeners hear of GameOver.
  score_.Died(GameTimer);
  GameOver(false);
}

void GameManager::GameOver(bool IsTanker) {
  (void)IsTanker;
  if (core::SoundService* sound = core::Locator::Sound()) {
    sound->StopBackgroundMusic();
    sound->Play(core::Sound::GameOver);
  }
  SetGameState(::GameState::GameOver);
  // Counts game overs, not runs: a run that is continued and lost again adds two.
  ++gameCount_;
}

void GameManager::SavePlayerPeople() { ContinueGame(false); }
void GameManager::SavePlayerTanker() { ContinueGame(true); }

void GameManager::ContinueGame(bool afterTanker) {
  PlayerController* p = playerController.Get();
  if (p) p->IsCatched = false;
  if (core::SoundService* sound = core::Locator::Sound()) sound->PlayBackgroundMusic();
  // Stays set for the rest of the run; RestartGame clears it.
  IsRewardedUsed = true;
  if (core::ScreensService* screens = core::Locator::Screens()) screens->HideRestartButton();
  // Every follower on the road goes; the formation is rebuilt from the reserve. Only
  // switched off, they would stay in the scene for good, a crowd for every continue.
  for (GameObject* follower : GetWorld().FindGameObjectsWithTag("Char")) {
    // Switched off first, so an old keeper is out of play even if Destroy takes effect later.
    follower->SetActive(false);
    GetWorld().Destroy(follower);
  }
  // Comes after the sweep, which goes by tag and would otherwise take the new keepers along with
  // the old.
  NitroSpawnChars();
  if (afterTanker && p) {
    p->transform().SetRotation(eng::kIdentityQuat);
    p->transform().SetPosition(p->oldPos());
    if (auto* body = p->gameObject()->GetComponent<eng::RigidBody>()) body->SetConstraints(p->oldConstraints());
  }
  SetGameState(::GameState::Playing);
  score_.Start(*this);
}

void GameManager::NitroSpawnChars() { formation_.NitroSpawnChars(*this); }

// A fraction of 0.5 and a speed of 10 give the cars 5.
void GameManager::SetCarSpeed(float minCharSpeed) { CarSpeed = minSpeedFractionBot * minCharSpeed; }

void GameManager::HidePlayer() {
  if (PlayerController* p = playerController.Get()) p->gameObject()->SetActive(false);
}

void GameManager::ShowPlayer() {
  if (PlayerController* p = playerController.Get()) p->gameObject()->SetActive(true);
}

// --- road ----------------------------------------------------------------------------

void GameManager::CRStartGame() {
  road_.FillPools(*this, roadside_.LandElements());
  if (road_.CanLay(*this)) {
    for (int i = 0; i < initialPathNumber; ++i) {
      GameObject* path = road_.AddSegment(*this);
      if (!path) break;
      roadside_.CreateLamp(*this, path);
      // The scene's own first path is segment 0, so six laid segments are numbered 1 to 6. The
      // number also keys the daily stream on the next line.
      dressing_.NumberSegment(i + 1);
      DrawnForSegment(i + 1, [&] { DressTrees(path); });
    }
    road_.AddBehindStart(*this);
  }
  gate_.Open(GetWorld(), ZooGatePrefab.Get());
}

eng::Routine GameManager::CheckAndDisableMovePath() {
  dressing_.ResetLastLane();
  for (;;) {
    RoadFrame();
    // One pass a frame; without this wait the loop would never hand control back.
    co_await eng::NextFrame{};
  }
}

void GameManager::RoadFrame() {
  GameObject* cam = GetWorld().FindWithTag("MainCamera");
  if (!cam) return;
  // With the camera at z 100 the line is at z 85. The same line serves the segments and the
  // vehicles.
  const float line = cam->transform().Position().z - kRecycleBehindCamera;
  if (GameObject* segment = road_.MoveRearToFront(*this, line)) {
    DressRecycledPath(segment);
    road_.Advance();
  }
  // Runs whether or not a segment moved this frame.
  road_.RetireVehicles(*this, line);
}

void GameManager::DressTrees(GameObject* thePath) {
  roadside_.CreateTreeAndRock(*this, roadside_.ListTreeAndRockPosition(thePath), thePath);
}

void GameManager::DressRecycledPath(GameObject* thePath) {
  // Taken before anything is drawn, because the number keys the stream. Trees and traffic share
  // that stream, so a change in how many draws the trees take also changes the traffic of a daily
  // road.
  const int64_t n = dressing_.NextSegment();
  DrawnForSegment(n, [&] {
    DressTrees(thePath);
    dressing_.DressTraffic(*this, thePath);
  });
  // Raised once the stream's scope has closed, so a listener that draws random numbers does not
  // draw from the segment's stream.
  SegmentDressed.Raise(n, dressing_.Notes());
}
