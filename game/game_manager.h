#pragma once
// The game's controller: the game state and its broadcast, the start sequence, the
// play timer, death, continue and restart, and the dressing of the road. It holds the
// designer's values and the scene's references; its collaborators hold the rest:
//   RoadRing        the ring of segments, recycled 15 units behind the camera (road_ring.h)
//   Roadside        trees, rocks, lamps and the season's look (roadside.h)
//   RunScore        the score count, the play time at death (run_score.h)
//   StartGate       the gate that goes after two seconds of play (start_gate.h)
//   RoadDressing    the traffic, gold and pick-ups on a segment (road_dressing.h)
//   CrowdFormation  the keepers' formation behind the player (crowd_formation.h)
//
// Only the static members survive a scene reload; everything else is rebuilt with
// the scene.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/routine/routine.h"
#include "game/core/events.h"
#include "game/core/game_flow.h"
#include "game/core/game_state.h"
#include "game/crowd_formation.h"
#include "game/road_dressing.h"
#include "game/road_ring.h"
#include "game/roadside.h"
#include "game/run_score.h"
#include "game/keeper_formation.h"
#include "game/season_asset.h"
#include "game/start_gate.h"

class PlayerController;

namespace eng {
class Button;
}

class GameManager : public core::GameFlow {
 public:
  // --- static members (survive reloads) ---
  // The running controller (core::Locator::Game()).
  static GameManager* Instance();
  static inline eng::Event<::GameState, ::GameState>& GameStateChanged = core::StateChanged;  // (newState, oldState)
  static int GameCount() { return gameCount_; }

  // What one segment was dressed with, for whoever checks the road (the daily road's
  // tests): every vehicle, coin and pick-up placed, where it stood when placed.
  using Placed = RoadDressing::Placed;
  // (segment number along the road, what it got); the first segment is 0.
  static eng::Event<int64_t, const std::vector<Placed>&> SegmentDressed;

  // --- fields, in declaration order ---
  int targetFrameRate = 0;   // the phones'; -1: the platform's default
  int desktopFrameRate = 0;  // the desktop's: the display's rate (vsync)
 private:
  ::GameState _gameState = ::GameState::Prepare;

 public:
  eng::vec3 gravity{0.0f};
  int initialPathNumber = 0;
  float minSpeedFractionBot = 0;

 private:
  float CarSpeed = 0;

 public:
  eng::Ref<eng::GameObject> nitroPrefab;
  eng::Ref<eng::GameObject> ExploderPrefab;
  float turnTime = 0;
  bool cameraAlwaysfollowPlayer = false;
  const SeasonAsset* DefaultAsset = nullptr;
  float treeAndRockFrequency = 0;
  float carFrequency = 0;
  float BusFrequency = 0;
  float TankerFrequency = 0;
  float goldFrequency = 0;
  float nitroFrequency = 0;
  float ExploderFrequency = 0;
  float crashFrequency = 0;
  float airElementFrequency = 0;
  float StoppingCarFrequency = 0;
  // The dressing of a segment (the tuning's "road" section): gold patterns at least
  // goldNearest and, drawn or not, at most goldFarthest apart; the heights a pattern,
  // a nitro and an exploder stand at; how high an exploder in the air floats.
  float goldNearest = 0, goldFarthest = 0, goldHeight = 0;
  float nitroHeight = 0, exploderHeight = 0, airThresholdFly = 0;
  // The keepers' start formation (the tuning's crowd.formation).
  std::vector<KeeperRow> keeperFormation;
  eng::Ref<PlayerController> playerController;
  eng::Ref<eng::GameObject> unactiveCarManager;
  eng::Ref<eng::GameObject> activeCarManager;
  eng::Ref<eng::GameObject> treeAndRockManager;
  eng::Ref<eng::GameObject> firstPath;
  eng::Ref<eng::GameObject> pathPrefab;
  eng::Ref<eng::GameObject> leftLampPrefab;
  eng::Ref<eng::GameObject> rightLampPrefab;
  eng::Ref<eng::GameObject> testPattern;  // may be empty
  std::vector<eng::Ref<eng::GameObject>> goldPatternPrefabs;
  std::vector<eng::Ref<eng::GameObject>> carArray;
  std::vector<eng::Ref<eng::GameObject>> busArray;
  std::vector<eng::Ref<eng::GameObject>> tankerArray;

  eng::Ref<eng::Button> DailyReward;
  eng::Ref<eng::GameObject> ZooGatePrefab;
  std::vector<eng::Ref<eng::GameObject>> CharPrefabs;
  float initialDistanceFromChar = 0;
  float spawnDistanceGamePlay = 0;
  float spawnCheckDifference = 0;
  float charCheckDifference = 0;
  float SpeedBoost = 0;
  std::vector<eng::Ref<eng::GameObject>> PeopleForNitro;
  bool IsRewardedUsed = false;
  float GameTimer = 0;

  // The holder whose children form the gold-pattern pool (the coin service's object).
  eng::Ref<eng::GameObject> goldPatternPool;

  // --- properties ---
  ::GameState GameState() const override { return _gameState; }
  float time10() const { return score_.time10(); }
  // Screen width / 12 in whole pixels; both use the width.
  float horizontalThresholdSwipe() const;
  float verticalThresholdSwipe() const;

  // --- operations ---
  void StartGame();
  void RestartGame(float delay);
  void PrepareGame();
  void GameOver(bool IsTanker);
  void SavePlayerTanker();
  void SavePlayerPeople();
  void NitroSpawnChars() override;
  void SetCarSpeed(float minCharSpeed) override;
  void HidePlayer();
  void ShowPlayer();

  // Read-outs for the HUD, the trace and tests.
  float GetCarSpeed() const { return CarSpeed; }
  float ZPathSize() const { return road_.ZPathSize(); }
  int ListPathIndex() const { return road_.ListPathIndex(); }
  const std::vector<eng::Ref<eng::GameObject>>& ListPath() const { return road_.ListPath(); }
  eng::GameObject* ZooGate() const { return gate_.Get(); }
  eng::vec3 PreviousCarPos() const { return dressing_.PreviousCarPos(); }
  eng::vec3 LastGoldPos() const { return dressing_.LastGoldPos(); }
  int LastLane() const { return dressing_.LastLane(); }
  int64_t SegmentNumber() const { return dressing_.SegmentNumber(); }

  // --- as the road sees it (core::GameFlow) ---
  float TurnTime() const override { return turnTime; }
  bool CameraAlwaysFollowsPlayer() const override { return cameraAlwaysfollowPlayer; }
  float CrashChance() const override { return crashFrequency; }
  core::Runner* Player() const override;
  eng::GameObject* InactiveVehicles() const override { return unactiveCarManager.Get(); }
  float KeeperNearDistance() const override { return initialDistanceFromChar; }
  float KeeperSpawnDistance() const override { return spawnDistanceGamePlay; }
  float KeeperSpawnSpacing() const override { return spawnCheckDifference; }
  const std::vector<eng::Ref<eng::GameObject>>& KeeperTemplates() const override { return CharPrefabs; }
  eng::GameObject* KeeperHolder() override { return gameObject(); }
  std::vector<eng::Ref<eng::GameObject>>& NitroReserve() override { return PeopleForNitro; }

  GameManager() = default;
  GameManager(const GameManager&) = default;

  // --- engine hooks ---
  void OnCreate() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  friend struct GameManagerProbe;
  void SetGameState(::GameState value);
  void PlayerController_PlayerDied(bool IsTanker);
  eng::Routine CRRestartGame(float delay);
  void ContinueGame(bool afterTanker);

  // Start sequence, one function per step that needs more than a line.
  void WireDailyReward();
  void PlaceTestPattern();

  // Road: the pools, the ring and the gate at start; every frame the segment that came
  // round is dressed anew.
  void CRStartGame();
  eng::Routine CheckAndDisableMovePath();
  void RoadFrame();  // one frame of the road routine
  void DressTrees(eng::GameObject* thePath);
  void DressRecycledPath(eng::GameObject* thePath);

  static bool isRestart;
  static int gameCount_;

  RoadRing road_;
  Roadside roadside_;
  RunScore score_;
  StartGate gate_;
  RoadDressing dressing_;
  CrowdFormation formation_;
};
