#include "game/game_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/time.h"
#include "game/core/lanes.h"
#include "game/core/locator.h"
#include "game/daily_road.h"
#include "game/game_services.h"
#include "player/player_controller.h"

using eng::GameObject;
using eng::Ref;
using eng::Transform;
using eng::vec3;

bool GameManager::isRestart = false;
int GameManager::gameCount_ = 0;
eng::Event<int64_t, const std::vector<GameManager::Placed>&> GameManager::SegmentDressed;

namespace {

constexpr float kRecycleBehindCamera = 15.0f;
constexpr float kGoldPatternReturnDelay = 5.0f;
constexpr float kGateLifetime = 2.0f;  // seconds of play before the start gate goes

// A random entry of a template list; null when the list is empty.
GameObject* RandomTemplate(const std::vector<Ref<GameObject>>& list) {
  if (list.empty()) return nullptr;
  return list[size_t(eng::Random::Range(0, int(list.size())))].Get();
}

// First (or last) direct child carrying `tag`.
Transform* ChildWithTag(const GameObject* parent, const char* tag, bool last) {
  Transform* found = nullptr;
  for (Transform* c : parent->transform().Children()) {
    if (!c->gameObject()->CompareTag(tag)) continue;
    found = c;
    if (!last) break;
  }
  return found;
}

}  // namespace

// --- state ---------------------------------------------------------------------------

void GameManager::SetGameState(::GameState value) {
  if (value == _gameState) return;
  const ::GameState old = _gameState;
  _gameState = value;
  GameStateChanged.Raise(value, old);
}

float GameManager::horizontalThresholdSwipe() const { return float(core::SwipeThreshold()); }
float GameManager::verticalThresholdSwipe() const { return float(core::SwipeThreshold()); }

GameManager* GameManager::Instance() { return dynamic_cast<GameManager*>(core::Locator::Game()); }

core::Runner* GameManager::Player() const { return playerController.Get(); }

// --- lifecycle -----------------------------------------------------------------------

void GameManager::OnCreate() {
  // Two controllers in one scene: the newer one wins, the older goes at once.
  if (core::GameFlow* older = core::Locator::Game(); older && older != this)
    GetWorld().DestroyImmediate(older->gameObject());
  core::Locator::Provide<core::GameFlow>(this, this);
  // Followers set aside during a boost; room for more than a crowd, so withdrawing
  // them allocates nothing.
  PeopleForNitro.reserve(64);
  placed_.reserve(64);
}

void GameManager::OnDestroy() {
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
  ResetScore();
  PrepareGame();
  ResetScore();
  RegisterFirstPath();
  if (GameObject* first = firstPath.Get()) ApplySeasonLook(first, false);
  PlaceTestPattern();
  if (GameObject* prefab = pathPrefab.Get()) ApplySeasonLook(prefab, true);
  if (DefaultAsset) LandElementArray = DefaultAsset->LandElements;
  Dressed(-1, [&] { CRStartGame(); });
  if (GameObject* first = firstPath.Get(); first && zPathSize > 0)
    Dressed(0, [&] { CreateTreeAndRock(ListTreeAndRockPosition(first), first); });
  // Without a measured segment the ring cannot be laid out; the road stays as it is.
  if (!listPath.empty() && zPathSize > 0) StartRoutine(CheckAndDisableMovePath());
  InitialSpawnChars();
}

void GameManager::OnFrame() {
  if (_gameState == ::GameState::Playing) GameTimer += eng::Time::DeltaTime();
  if (GameObject* gate = ZooGateInstance.Get(); gate && GameTimer > kGateLifetime) {
    GetWorld().Destroy(gate);
    ZooGateInstance.Reset();
  }
}

// --- start sequence steps --------------------------------------------------------------

void GameManager::WireDailyReward() {
  // The daily-reward button goes to the ad service's rewarded coins when one runs,
  // else to the screens' grab. Neither is in the scene yet; the button keeps
  // whatever listener its screen gave it.
  GameServices::RequestInterstitial();
  GameServices::WireDailyReward(DailyReward);
}

void GameManager::ResetScore() { GameServices::ResetScore(); }

void GameManager::RegisterFirstPath() {
  GameObject* first = firstPath.Get();
  if (!first) {
    eng::LogError("GameManager: no first road segment; the road will not run");
    return;
  }
  zPathSize = 0;
  if (Transform* piece = first->transform().GetChild(0))
    if (auto* r = piece->gameObject()->GetComponent<eng::MeshRenderer>()) zPathSize = r->WorldBounds().Size().z;
  if (!(zPathSize > 0))
    eng::LogError("GameManager: the first child of '%s' has no renderer with a length along Z; the road will not run",
                  first->Name().c_str());
  initialLandElementCount = initialPathNumber * 6 + 6;
  first->transform().SetParent(&transform(), true);
  listPath.clear();
  listPath.emplace_back(first);
}

void GameManager::ApplySeasonLook(GameObject* path, bool sharedMaterials) {
  if (!DefaultAsset) return;
  const SeasonAsset& look = *DefaultAsset;
  auto apply = [&](const char* child, auto&& set) {
    Transform* t = path->transform().Find(child);
    if (!t) return;
    auto* r = t->gameObject()->GetComponent<eng::MeshRenderer>();
    if (!r) return;
    eng::MaterialPtr m = sharedMaterials ? r->GetMaterial(0) : r->GetMaterialCopy(0);
    if (m) set(*m);
  };
  auto land = [&](eng::Material& m) { m.texture = look.LandTexture; };
  auto road1 = [&](eng::Material& m) { m.color = look.RoadColor1; };
  apply("LeftLand", land);
  apply("RightLand", land);
  apply("Center", road1);
  apply("LastLeft", road1);
  apply("LastRight", road1);
  apply("MidLeft", [&](eng::Material& m) { m.color = look.RoadColor2; });
  apply("LeftBarrier", [&](eng::Material& m) { m.color = look.BarrierColor; });
}

void GameManager::PlaceTestPattern() {
  if (GameObject* p = testPattern.Get()) GetWorld().Instantiate(p, vec3(0, 1, 150), eng::AngleAxis(180, eng::kUp));
}

// --- game flow -----------------------------------------------------------------------

void GameManager::PrepareGame() {
  SetGameState(::GameState::Prepare);
  GameServices::SetGravity(gravity);
  if (isRestart) {
    isRestart = false;
    StartGame();
  }
}

void GameManager::StartGame() {
  SetGameState(::GameState::Playing);
  StartCountScore();
}

void GameManager::StartCountScore() {
  // A continue within a tick of the death would otherwise leave two counts running.
  StopRoutine(countScore_.h);
  countScore_.h = StartRoutine(CountScore());
}

eng::Routine GameManager::CountScore() {
  for (;;) {
    co_await eng::WaitSeconds{0.2f};
    if (_gameState != ::GameState::Playing) co_return;
    if (PlayerController* p = playerController.Get()) GameServices::AddScore(p->currentSpeed / 150.0f);
  }
}

void GameManager::RestartGame(float delay) {
  isRestart = true;
  IsRewardedUsed = false;
  StartRoutine(CRRestartGame(delay));
}

eng::Routine GameManager::CRRestartGame(float delay) {
  co_await eng::WaitSeconds{delay};
  DailyRoad::Roll();
  eng::World& world = GetWorld();
  world.LoadScene(world.ActiveSceneName());
}

void GameManager::PlayerController_PlayerDied(bool IsTanker) {
  (void)IsTanker;
  GameServices::SubmitScoreIfSignedIn();
  time10_ = GameTimer;
  const float r = std::fmod(GameTimer, 10.0f);
  if (r > 5) time10_ += 10;
  time10_ -= r;
  char name[48];
  std::snprintf(name, sizeof name, "e_%d_seconds_lasted", eng::RoundToInt(time10_));
  GameServices::LogAnalyticsEvent(name);
  GameOver(false);
}

void GameManager::GameOver(bool IsTanker) {
  (void)IsTanker;
  GameServices::StopMusicIfBackgroundSet();
  GameServices::PlayGameOverSound();
  SetGameState(::GameState::GameOver);
  ++gameCount_;
}

void GameManager::SavePlayerPeople() { ContinueGame(false); }
void GameManager::SavePlayerTanker() { ContinueGame(true); }

void GameManager::ContinueGame(bool afterTanker) {
  PlayerController* p = playerController.Get();
  if (p) p->IsCatched = false;
  GameServices::PlayBackgroundMusic();
  IsRewardedUsed = true;
  GameServices::HideRestartButton();
  // Every follower on the road goes; the formation is rebuilt from the reserve. Only
  // switched off, they would stay in the scene for good, a crowd for every continue.
  for (GameObject* follower : GetWorld().FindGameObjectsWithTag("Char")) {
    follower->SetActive(false);
    GetWorld().Destroy(follower);
  }
  NitroSpawnChars();
  if (afterTanker && p) {
    p->transform().SetRotation(eng::kIdentityQuat);
    p->transform().SetPosition(p->oldPos());
    GameServices::RestoreConstraints(*p);
  }
  SetGameState(::GameState::Playing);
  StartCountScore();
}

void GameManager::SetCarSpeed(float minCharSpeed) { CarSpeed = minSpeedFractionBot * minCharSpeed; }

void GameManager::HidePlayer() {
  if (PlayerController* p = playerController.Get()) p->gameObject()->SetActive(false);
}

void GameManager::ShowPlayer() {
  if (PlayerController* p = playerController.Get()) p->gameObject()->SetActive(true);
}

// --- road ----------------------------------------------------------------------------

void GameManager::FillPool(const std::vector<Ref<GameObject>>& templates, int count, GameObject* pool) {
  if (!pool) return;
  for (int i = 0; i < count; ++i) {
    GameObject* made = GetWorld().Instantiate(RandomTemplate(templates), pool);
    if (!made) return;
    made->SetActive(false);
  }
}

void GameManager::CRStartGame() {
  FillPool(LandElementArray, initialLandElementCount, treeAndRockManager.Get());
  FillPool(carArray, initialCarNumber, unactiveCarManager.Get());
  // The gold pool lives on the coin service's object, which survives reloads and
  // keeps the patterns of the game before: top it up instead of adding a full set.
  if (GameObject* gold = goldPatternPool.Get())
    FillPool(goldPatternPrefabs, initialGoldPatternCount - gold->transform().ChildCount(), gold);

  GameObject* prefab = pathPrefab.Get();
  if (prefab && !listPath.empty() && zPathSize > 0) {
    const eng::quat tilt = eng::AngleAxis(0.1f, eng::kRight);
    for (int i = 0; i < initialPathNumber; ++i) {
      GameObject* last = listPath.back().Get();
      GameObject* path =
          GetWorld().Instantiate(prefab, last->transform().Position() + vec3(0, 0, zPathSize), tilt, gameObject());
      if (!path) break;
      CreateLamp(path);
      listPath.emplace_back(path);
      segmentNumber_ = i + 1;
      Dressed(segmentNumber_, [&] { CreateTreeAndRock(ListTreeAndRockPosition(path), path); });
    }
    // One more behind the start, outside the ring (never recycled): the camera, set well
    // back from the animal, stands over road on the start screen, not over the void.
    if (GameObject* first = listPath.front().Get())
      GetWorld().Instantiate(prefab, first->transform().Position() - vec3(0, 0, zPathSize), tilt, gameObject());
  }

  if (GameObject* gate = ZooGatePrefab.Get()) ZooGateInstance = GetWorld().Instantiate(gate);
}

eng::Routine GameManager::CheckAndDisableMovePath() {
  lastLane_ = 2;
  for (;;) {
    RoadFrame();
    co_await eng::NextFrame{};
  }
}

void GameManager::RoadFrame() {
  GameObject* cam = GetWorld().FindWithTag("MainCamera");
  if (!cam) return;
  const float line = cam->transform().Position().z - kRecycleBehindCamera;
  GameObject* rear = listPath[size_t(listPathIndex)].Get();
  if (rear && rear->transform().Position().z < line) {
    GameObject* front = TheFarestPath();
    ClearPath(ListObjectPooling(rear));
    rear->transform().SetPosition(front->transform().Position() + vec3(0, 0, zPathSize));
    DressRecycledPath(rear);
    if (++listPathIndex == int(listPath.size())) listPathIndex = 0;
  }
  RetireVehicles(line);
}

GameObject* GameManager::TheFarestPath() const {
  GameObject* best = listPath[0].Get();
  float bestZ = best ? best->transform().Position().z : -INFINITY;
  for (const Ref<GameObject>& r : listPath) {
    GameObject* p = r.Get();
    if (!p) continue;
    const float z = p->transform().Position().z;
    if (z > bestZ) {
      best = p;
      bestZ = z;
    }
  }
  return best;
}

const std::vector<GameObject*>& GameManager::ListObjectPooling(GameObject* thePath) {
  pooling_.clear();
  for (Transform* c : thePath->transform().Children()) {
    GameObject* go = c->gameObject();
    if (go->CompareTag("LandElement") || go->CompareTag("GoldPattern")) pooling_.push_back(go);
    else if (go->CompareTag("Nitro") || go->CompareTag("Exploder")) GetWorld().Destroy(go);
  }
  return pooling_;
}

void GameManager::ClearPath(const std::vector<GameObject*>& listObjectPooling) {
  for (GameObject* go : listObjectPooling) {
    if (go->CompareTag("GoldPattern")) {
      go->transform().SetParent(nullptr, true);
      StartRoutine(DelayedActive(Ref<GameObject>(go), kGoldPatternReturnDelay));
    } else if (go->CompareTag("LandElement")) {
      go->SetActive(false);
      if (GameObject* pool = treeAndRockManager.Get()) go->transform().SetParent(&pool->transform(), true);
    }
  }
}

eng::Routine GameManager::DelayedActive(Ref<GameObject> go, float delay) {
  co_await eng::WaitSeconds{delay};
  GameObject* pattern = go.Get();
  if (!pattern) co_return;
  pattern->SetActive(false);
  for (Transform* coin : pattern->transform().Children()) coin->gameObject()->SetActive(true);
  if (GameObject* pool = goldPatternPool.Get()) pattern->transform().SetParent(&pool->transform(), true);
}

void GameManager::RetireVehicles(float recycleLine) {
  GameObject* active = activeCarManager.Get();
  GameObject* inactive = unactiveCarManager.Get();
  if (!active || !inactive) return;
  Transform& holder = active->transform();
  // By index on purpose: the vehicle that slides into a freed index waits a frame.
  for (int i = 0; i < holder.ChildCount(); ++i) {
    Transform* car = holder.GetChild(i);
    if (!(car->Position().z < recycleLine)) continue;
    GameObject* go = car->gameObject();
    go->SetActive(false);
    GameServices::ResetRetiredVehicle(*go);
    car->SetParent(&inactive->transform(), true);
  }
}

// --- roadside ------------------------------------------------------------------------

std::array<vec3, 6> GameManager::ListTreeAndRockPosition(GameObject* thePath) const {
  // A side without its land strip has no sites: they read as NaN and stay empty.
  Transform* left = ChildWithTag(thePath, "LeftLand", false);
  Transform* right = ChildWithTag(thePath, "RightLand", false);
  const vec3 l = left ? left->Position() : vec3(NAN);
  const vec3 r = right ? right->Position() : vec3(NAN);
  return {l, l - vec3(10, 0, 0), l - vec3(20, 0, 0), r, r + vec3(10, 0, 0), r + vec3(20, 0, 0)};
}

void GameManager::CreateTreeAndRock(const std::array<vec3, 6>& listTreeAndRockPos, GameObject* thePath) {
  for (const vec3& site : listTreeAndRockPos) {
    if (!(eng::Random::Value() <= treeAndRockFrequency) || std::isnan(site.x)) continue;
    GameObject* element = GetRandomTreeAndRock();
    if (!element) return;
    element->transform().SetPosition(site);
    element->transform().SetParent(&thePath->transform(), true);
  }
}

GameObject* GameManager::GetRandomTreeAndRock() {
  GameObject* pool = treeAndRockManager.Get();
  if (!pool || pool->transform().ChildCount() == 0) return nullptr;
  GameObject* element = pool->transform().GetChild(eng::Random::Range(0, pool->transform().ChildCount()))->gameObject();
  element->SetActive(true);
  return element;
}

void GameManager::CreateLamp(GameObject* thePath) {
  lampCounter += 1;
  if (std::fmod(lampCounter, 3.0f) != 0) return;
  turn = -turn;
  const bool left = turn < 0;
  Transform* site = ChildWithTag(thePath, left ? "LeftBarrier" : "RightBarrier", true);
  GameObject* lamp = (left ? leftLampPrefab : rightLampPrefab).Get();
  if (!site || !lamp) return;
  const vec3 at = site->Position();
  GetWorld().Instantiate(lamp, vec3(at.x, 0.5f, at.z), eng::kIdentityQuat, thePath);
}

void GameManager::DressRecycledPath(GameObject* thePath) {
  ++segmentNumber_;
  placed_.clear();
  Dressed(segmentNumber_, [&] {
    CreateTreeAndRock(ListTreeAndRockPosition(thePath), thePath);
    DressTraffic(thePath);
  });
  SegmentDressed.Raise(segmentNumber_, placed_);
}

template <class F>
void GameManager::Dressed(int64_t segment, F&& dress) {
  if (!DailyRoad::Active()) {
    dress();
    return;
  }
  eng::RandomStream stream(DailyRoad::SegmentSeed(DailyRoad::Day(), segment));
  eng::Random::StreamScope scope(stream);
  dress();
}
