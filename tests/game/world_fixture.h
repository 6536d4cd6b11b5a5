/*
 * Lets a test run the controller in a live world and look at the results. A test adjusts
 * `settings`, calls Start(), then steps frames, moves the camera and checks the holders or the
 * recorded events. SetUp only seeds the random numbers, subscribes the two recorders and registers
 * Build; the scene itself is made when Start() loads "Game", so settings changed after that do not
 * reach it. The probe is the way into the controller's private parts, both for Build and for the
 * tests.
 */
#pragma once
// A small game scene for the controller's tests: the real road content (segments,
// roadside, lamps, gate), the holders, a camera stand-in tagged "MainCamera" that the
// test moves, a gold-pattern pool and test templates for cars and gold patterns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/road_content.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "game/game_manager.h"
#include "platform/analytics_service.h"
#include "tests/game/tuned_controller.h"

// Reaches the controller's private road step and start-up counts.
struct GameManagerProbe {
  static void RoadFrame(GameManager& gm) { gm.RoadFrame(); }
  // Build calls this on the new controller, before the first frame runs the start sequence.
  static void SetStartCounts(GameManager& gm, int cars, int goldPatterns) {
    gm.road_.initialCarNumber = cars;
    gm.road_.initialGoldPatternCount = goldPatterns;
  }
  static int LampCounter(const GameManager& gm) { return int(gm.roadside_.lampCounter); }
  static void DressTraffic(GameManager& gm, eng::GameObject* path) { gm.dressing_.DressTraffic(gm, path); }
  static eng::GameObject* GetRandomGoldPattern(GameManager& gm, int last) {
    return gm.dressing_.GetRandomGoldPattern(gm, last);
  }
};

// Build reads these while the scene loads, so a test sets them before Start().
struct SceneSettings {
  int initialPathNumber = 4;
  float treeAndRockFrequency = 1.0f;
  int cars = 3;
  int goldPatterns = 4;
  std::string season = "summer";
  bool withPlayer = false;
};

class WorldFixture : public ::testing::Test {
 protected:
  eng::World world;
  SceneSettings settings;
  std::vector<std::string> analytics;
  // Each pair holds the new state first, then the one it replaced.
  std::vector<std::pair<GameState, GameState>> changes;

  void SetUp() override {
    // A fixed seed gives each test the same random picks on every run.
    eng::Random::Seed(7);
    // Both callbacks capture `this` and the events are not part of the fixture, so TearDown must
    // unsubscribe them or a later event would call into a destroyed fixture.
    stateToken_ = GameManager::GameStateChanged.Subscribe(
        [this](GameState now, GameState before) { changes.emplace_back(now, before); });
    analyticsToken_ = platform::AnalyticsEventLogged().Subscribe(
        [this](const std::string& name) { analytics.push_back(name); });
    // The call is virtual, so a derived fixture's Build is the one that runs.
    world.RegisterScene("Game", [this](eng::World& w) { Build(w); });
  }
  void TearDown() override {
    GameManager::GameStateChanged.Unsubscribe(stateToken_);
    platform::AnalyticsEventLogged().Unsubscribe(analyticsToken_);
  }

  // Builds the scene and runs its first frame (the start sequence).
  void Start() {
    world.LoadSceneNow("Game");
    Frame();
  }
  void Frame(int n = 1) {
    // A fixed step keeps game time apart from the real clock: 60 frames are one second of play.
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }

  // Dereferences the instance unchecked, so call it only after Start() has built the scene.
  GameManager& gm() { return *GameManager::Instance(); }
  eng::GameObject* camera() { return world.FindWithTag("MainCamera"); }
  eng::GameObject* holder(const char* name) { return world.Find(name); }
  // Keeps the x of 0 and the height of 8 that Build gives the camera; only z changes, from its
  // start at -10.
  void MoveCamera(float z) { camera()->transform().SetPosition(eng::vec3(0, 8, z)); }

  // A gold pattern: a root tagged "GoldPattern" with three coins tagged "Gold".
  eng::GameObject* GoldTemplate(eng::World& w) {
    eng::GameObject* t = w.CreateTemplate("Pattern");
    t->SetTag("GoldPattern");
    for (int i = 0; i < 3; ++i) {
      eng::GameObject* coin = w.CreateObject("Coin", t);
      coin->SetTag("Gold");
      // The coins stand at z 0, 3 and 6 from the root.
      coin->transform().SetLocalPosition(eng::vec3(0, 0, 3.0f * float(i)));
    }
    return t;
  }

  virtual void Build(eng::World& w) {
    eng::GameObject* cam = w.CreateObject("Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition(eng::vec3(0, 8, -10));

    // Held by reference because DefaultAsset takes its address below; a local copy would leave
    // that pointer dangling once Build returns.
    const SeasonAsset& season = BuildSeason(w, settings.season);
    RoadContent road = BuildRoadContent(w);
    eng::GameObject* carTemplate = w.CreateTemplate("Car");
    carTemplate->SetTag("Car");

    eng::GameObject* root = w.CreateObject("GameManager");
    auto* g = root->AddComponent<GameManager>();
    // Comes before the assignments below, so that the test's own settings have the last word.
    TuneQuietly(*g);
    g->initialPathNumber = settings.initialPathNumber;
    g->treeAndRockFrequency = settings.treeAndRockFrequency;
    g->DefaultAsset = &season;
    g->firstPath = road.firstPath;
    g->pathPrefab = road.pathPrefab;
    g->leftLampPrefab = road.leftLampPrefab;
    g->rightLampPrefab = road.rightLampPrefab;
    g->ZooGatePrefab = road.zooGatePrefab;
    g->carArray = {carTemplate};
    g->goldPatternPrefabs = {GoldTemplate(w)};
    g->treeAndRockManager = w.CreateObject("TreeAndRockManager");
    g->unactiveCarManager = w.CreateObject("UnactiveCarManager");
    g->activeCarManager = w.CreateObject("ActiveCarManager");
    g->goldPatternPool = w.CreateObject("GoldPatternPool");
    GameManagerProbe::SetStartCounts(*g, settings.cars, settings.goldPatterns);
  }

 private:
  eng::EventToken stateToken_ = 0, analyticsToken_ = 0;
};
