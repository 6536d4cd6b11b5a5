#pragma once
// A small chase: a game controller (no road), the player running at a steady speed
// on its body, and the real keeper templates. Followers are placed by hand.
#include <gtest/gtest.h>

#include <vector>

#include "content/crowd_content.h"
#include "crowd/char_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/physics.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "tests/game/tuned_controller.h"
#include "player/player_controller.h"

// Sets the player's speed for good: the ramp's two ends and the nitro's pair that holds
// them between boosts.
struct PlayerControllerTestAccess {
  static void SetSpeed(PlayerController& p, float v) {
    p.minSpeed = p.maxSpeed = p.currentSpeed = v;
    p.nitroMin = p.nitroMax = v * p.nitroCoefficient;
  }
};

class CrowdFixture : public ::testing::Test {
 protected:
  eng::World world;
  GameManager* gm = nullptr;
  eng::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  eng::RigidBody* playerBody = nullptr;
  std::vector<eng::Ref<eng::GameObject>> keepers;
  int deaths = 0, tankerDeaths = 0;
  eng::EventToken deathToken = 0;

  static constexpr float kStep = 1.0f / 60;  // one frame

  void SetUp() override {
    eng::Time::Reset();
    eng::Random::Seed(11);
    deathToken = PlayerController::PlayerDied.Subscribe([this](bool tanker) {
      ++deaths;
      tankerDeaths += tanker;
    });
    gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
    TuneQuietly(*gm);
    gm->initialDistanceFromChar = 30;
    gm->spawnDistanceGamePlay = 40;
    gm->spawnCheckDifference = 8;
    gm->charCheckDifference = 6;
    gm->SpeedBoost = 6;

    player = world.CreateObject("Player");
    world.CreateObject("Spark", player)->AddComponent<eng::Animator>();
    auto* body = player->AddComponent<eng::RigidBody>();
    body->SetUseGravity(false);
    body->SetConstraints(eng::Constraints::FreezePositionX | eng::Constraints::FreezePositionY |
                         eng::Constraints::FreezeRotation);
    playerBody = body;
    pc = player->AddComponent<PlayerController>();
    SetPlayerSpeed(10);
    pc->nitroTimeInit = 3;
    pc->nitroCoefficient = 1.5f;
    gm->playerController = pc;
    player->transform().SetPosition(eng::vec3(0, 0, 100));

    keepers = BuildCrowdContent(world);
    Frame();  // start-up, with no templates yet: no formation
    gm->CharPrefabs = keepers;
    gm->StartGame();
  }
  void TearDown() override { PlayerController::PlayerDied.Unsubscribe(deathToken); }

  // A steady speed: the ramp's two ends the same.
  void SetPlayerSpeed(float v) {
    PlayerControllerTestAccess::SetSpeed(*pc, v);
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) world.Frame(kStep);
  }
  void Seconds(float s) { Frame(int(s * 60 + 0.5f)); }

  CharController* Place(eng::vec3 at, int kind = 0) {
    eng::GameObject* go = world.Instantiate(keepers[size_t(kind)].Get());
    auto* c = go->GetComponent<CharController>();
    c->ModeSetter(at, gm->SpeedBoost, gm->charCheckDifference);
    return c;
  }
  float PlayerZ() const { return player->transform().Position().z; }
  static float Z(const CharController* c) { return c->transform().Position().z; }
  std::vector<CharController*> Followers() { return world.FindObjectsOfType<CharController>(); }
};
