// Whole games in the shipped scene, headless with a fixed seed: one ends under a
// tanker, one in the hands of the keepers; each is continued, then restarted.
#include <gtest/gtest.h>

#include "content/game_scene.h"
#include "content/physics_layers.h"
#include "crowd/char_controller.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/store/store.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "services/coins/coin_manager.h"
#include "traffic/car_controller.h"

namespace {

using eng::GameObject;
using eng::vec3;

class RunToDeath : public ::testing::Test {
 protected:
  eng::World world;
  int deaths = 0, tankerDeaths = 0;
  eng::EventToken token = 0;

  void SetUp() override {
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    eng::Random::Seed(2024);
    std::string error;
    ASSERT_TRUE(PrepareGameContent("content/tuning.json", error)) << error;
    token = PlayerController::PlayerDied.Subscribe([this](bool tanker) {
      ++deaths;
      tankerDeaths += tanker;
    });
    eng::Store::SetInt("firstTime", 1);  // a returning player: no tutorial freezing the world
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
    Frames(1);
    gm()->StartGame();
    Frames(60);
  }
  void TearDown() override {
    PlayerController::PlayerDied.Unsubscribe(token);
    Tuning::ResetToDefaults();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  GameManager* gm() { return GameManager::Instance(); }
  PlayerController* pc() { return gm()->playerController.Get(); }
  vec3 PlayerAt() { return pc()->transform().Position(); }

  // A vehicle standing still in the player's lane, `ahead` units in front.
  GameObject* Parked(const std::vector<eng::Ref<GameObject>>& kind, float ahead) {
    GameObject* v = world.Instantiate(kind[0].Get(), gm()->activeCarManager.Get());
    const vec3 p = PlayerAt();
    v->transform().SetPosition(vec3(float(eng::RoundToInt(p.x / 4) * 4), 0, p.z + ahead));
    v->GetComponent<CarController>()->speed = 0;
    return v;
  }
  // Frames until the game is over (at most `limit`).
  int UntilGameOver(int limit) {
    int n = 0;
    while (gm()->GameState() != GameState::GameOver && n < limit) Frames(1), ++n;
    return n;
  }
  int ActiveKeepers() {
    int n = 0;
    for (GameObject* go : world.FindGameObjectsWithTag("Char"))
      if (auto* c = go->GetComponent<CharController>(); c && !c->Dead()) ++n;
    return n;
  }
  // The continue lays the formation before it puts a thrown player back on its lane,
  // so allow for the throw.
  void ExpectFormationBehind(float distance) {
    const float z = PlayerAt().z;
    int placed = 0;
    for (GameObject* go : world.FindGameObjectsWithTag("Char")) {
      const float behind = z - go->transform().Position().z;
      if (behind >= distance - 5 && behind <= distance + 40) ++placed;
    }
    EXPECT_EQ(placed, 14);
  }
  void RestartAndPlay() {
    gm()->RestartGame(0.2f);
    Frames(30);
    ASSERT_NE(gm(), nullptr);
    EXPECT_EQ(gm()->GameState(), GameState::Playing);
    EXPECT_FALSE(pc()->IsCatched);
    EXPECT_EQ(ActiveKeepers(), 14);
    Frames(60);
    EXPECT_GT(PlayerAt().z, 10);
  }
};

TEST_F(RunToDeath, TankerCrashIsContinuedThenRestarted) {
  GameObject* tanker = Parked(gm()->tankerArray, 14);
  UntilGameOver(120);
  ASSERT_EQ(gm()->GameState(), GameState::GameOver);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(tankerDeaths, 1);
  EXPECT_TRUE(tanker->transform().GetChild(0)->gameObject()->ActiveSelf());
  const vec3 lane = pc()->oldPos();
  Frames(30);
  EXPECT_GT(PlayerAt().y, lane.y + 3) << "thrown up";
  EXPECT_LT(PlayerAt().z, lane.z) << "and back";

  gm()->SavePlayerTanker();
  EXPECT_EQ(gm()->GameState(), GameState::Playing);
  EXPECT_EQ(PlayerAt(), lane);
  EXPECT_EQ(pc()->gameObject()->GetComponent<eng::RigidBody>()->GetConstraints(), pc()->oldConstraints());
  ExpectFormationBehind(Tuning::Section("game").Float("spawnDistanceGamePlay"));
  world.Destroy(tanker);
  Frames(120);
  EXPECT_EQ(gm()->GameState(), GameState::Playing);
  EXPECT_GT(PlayerAt().z, lane.z + 20);

  RestartAndPlay();
  EXPECT_EQ(deaths, 1);
}

TEST_F(RunToDeath, KeepersCatchAPlayerSlowedByCarsThenItIsContinuedAndRestarted) {
  // Car after car in the lane: every squash costs speed, and the crowd closes in.
  int hits = 0;
  for (int i = 0; i < 40 && gm()->GameState() == GameState::Playing; ++i) {
    const float before = pc()->currentSpeed;
    Parked(gm()->carArray, 6);
    Frames(30);
    hits += pc()->currentSpeed < before;
  }
  UntilGameOver(60 * 20);
  ASSERT_EQ(gm()->GameState(), GameState::GameOver);
  EXPECT_GE(hits, 2);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(tankerDeaths, 0);
  EXPECT_TRUE(pc()->IsCatched);
  Frames(60);
  int catchers = 0, dancers = 0;
  for (GameObject* go : world.FindGameObjectsWithTag("Char")) {
    auto* anim = go->GetComponent<eng::Animator>();
    catchers += go->GetComponent<CharController>()->IsCatcher();
    dancers += anim->GetCurrentStateName() == "dance";
  }
  EXPECT_EQ(catchers, 1);
  EXPECT_GE(dancers, 5);

  const vec3 caughtAt = PlayerAt();
  gm()->SavePlayerPeople();
  EXPECT_EQ(gm()->GameState(), GameState::Playing);
  EXPECT_FALSE(pc()->IsCatched);
  EXPECT_EQ(PlayerAt(), caughtAt);
  ExpectFormationBehind(Tuning::Section("game").Float("spawnDistanceGamePlay"));
  Frames(120);
  EXPECT_EQ(gm()->GameState(), GameState::Playing);

  RestartAndPlay();
  EXPECT_EQ(deaths, 1);
}

// Every collider of the animal's model reports its own touch, several in the same
// step; a vehicle or a coin still counts once.
TEST_F(RunToDeath, AVehicleOrCoinMetByTheWholeModelCountsOnce) {
  pc()->timeToReachMaxSpeed = 1e6f;  // the speed stays where the hits put it
  Korvo::CoinManager* wallet = Korvo::CoinManager::Instance();
  ASSERT_NE(wallet, nullptr);
  for (float height : {1.5f, 2.5f, 3.5f}) {
    SCOPED_TRACE(height);
    const int coins = wallet->Coins;
    GameObject* coin = world.CreateObject("TestCoin");
    coin->SetTag("Gold");
    coin->SetLayer(GameLayers::kPickUps);
    // As wide and deep as the animal: every part of the model meets it in one step.
    coin->AddComponent<eng::BoxCollider>(vec3(3.0f, 3.0f, 12.0f))->SetTrigger(true);
    const vec3 p = PlayerAt();
    coin->transform().SetPosition(vec3(float(eng::RoundToInt(p.x / 4) * 4), height, p.z + 3));
    Frames(3);
    EXPECT_FALSE(coin->ActiveSelf());
    EXPECT_EQ(wallet->Coins, coins + 1);
    world.Destroy(coin);
  }
  struct Case {
    const char* kind;
    float ahead;
  } cases[] = {{"Car", 6}, {"Bus", 6}, {"Car", 6.2f}, {"Bus", 6.3f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.kind << " " << k.ahead);
    const float before = pc()->minSpeed;
    GameObject* v = Parked(std::string(k.kind) == "Car" ? gm()->carArray : gm()->busArray, k.ahead);
    Frames(40);
    ASSERT_EQ(gm()->GameState(), GameState::Playing);
    ASSERT_TRUE(v->GetComponent<eng::Collider>()->IsTrigger()) << "squashed";
    EXPECT_NEAR(pc()->minSpeed, std::max(0.0f, before - 2.5f), 1e-3);
    world.Destroy(v);
    Frames(1);
  }

}

}  // namespace
