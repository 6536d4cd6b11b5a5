#pragma once
// A stretch of road for the vehicles' tests: a static slab to drive on, the game
// controller (crash chance, the player, the inactive holder), a player stand-in to
// measure distances from, and the real vehicle templates.
#include <gtest/gtest.h>

#include "content/traffic_content.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "tests/game/tuned_controller.h"
#include "player/player_controller.h"
#include "traffic/car_controller.h"

struct CarControllerTestAccess {
  static bool Stopper(const CarController& c) { return c.Stopper; }
};

class TrafficFixture : public ::testing::Test {
 protected:
  eng::World world;
  TrafficContent content;
  GameManager* gm = nullptr;
  PlayerController* player = nullptr;

  void SetUp() override {
    eng::Time::Reset();
    eng::Random::Seed(5);
    eng::PhysicsWorld::Current().SetGravity(eng::vec3(0, -40, 0));
    eng::GameObject* road = world.CreateObject("Road");
    road->AddComponent<eng::BoxCollider>(eng::vec3(40, 1, 2000), eng::vec3(0, -0.5f, 0));
    gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
    TuneQuietly(*gm);
    gm->unactiveCarManager = world.CreateObject("UnactiveCarManager");
    gm->activeCarManager = world.CreateObject("ActiveCarManager");
    // A stand-in far behind: no body, no collider, only its position counts.
    eng::GameObject* p = world.CreateObject("Player");
    p->SetActive(false);
    player = p->AddComponent<PlayerController>();
    gm->playerController = player;
    content = BuildTrafficContent(world);
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  void SetPlayerZ(float z) { player->transform().SetPosition(eng::vec3(0, 0, z)); }

  // A vehicle from a template at (x, 0, z), driving at `speed`.
  CarController* Spawn(eng::GameObject* tpl, float x, float z, float speed = 0) {
    eng::GameObject* v = world.Instantiate(tpl, eng::vec3(x, 0, z), eng::kIdentityQuat);
    auto* car = v->GetComponent<CarController>();
    car->speed = speed;
    return car;
  }
  CarController* SpawnCar(float x, float z, float speed = 0) { return Spawn(content.cars[0].Get(), x, z, speed); }
  eng::vec3 Pos(const CarController* c) const { return c->transform().Position(); }
};
