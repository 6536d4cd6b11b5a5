#pragma once
// A small game scene for the player's tests: a game controller (no road), the sound
// and character services, a one-animal roster, the player and, on request, the camera.
#include <gtest/gtest.h>

#include <memory>

#include "content/player_content.h"
#include "content/services_content.h"
#include "engine/anim/animator.h"
#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "tests/game/tuned_controller.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"
#include "roster/character.h"
#include "services/characters/character_manager.h"
#include "services/sound/sound_manager.h"

// Starts a move or sets the passing time directly on the controller, with no input event fed.
struct PlayerControllerTestAccess {
  static void TurnLeft(PlayerController& p) { p.StartTurnLeft(); }
  static void TurnRight(PlayerController& p) { p.StartTurnRight(); }
  static void Jump(PlayerController& p) { p.StartJump(); }
  static void SetPassingTime(PlayerController& p, float t) { p.gamePassingTime = t; }
  static void SpeedSetter(PlayerController& p) { p.SpeedSetter(); }
};
using PCA = PlayerControllerTestAccess;

// Two states a jump test needs beside the run: "jump" lasts one second.
inline std::shared_ptr<eng::AnimatorController> TestAnimalController() {
  auto ac = std::make_shared<eng::AnimatorController>();
  // Only "jump" drives a transition below; setting the other three leaves this controller in its
  // state.
  for (const char* p : {"GameStart", "jump", "turn_left", "turn_right"})
    ac->AddParameter(p, eng::AnimatorParameterType::Bool);
  auto loop = std::make_shared<eng::AnimationClip>("run", true);
  loop->Position("Body", {{0, eng::vec3(0)}, {0.5f, eng::vec3(0, 0.1f, 0)}, {1, eng::vec3(0)}});
  auto jump = std::make_shared<eng::AnimationClip>("jump", false);
  jump->Position("Body", {{0, eng::vec3(0)}, {0.5f, eng::vec3(0, 3, 0)}, {1, eng::vec3(0)}});
  ac->AddState("run", loop);
  ac->AddState("jump", jump);
  ac->AddState("JumpTurnLeft", jump);
  ac->AddState("JumpTurnRight", jump);
  ac->AddTransition("run", "jump").If("jump");
  // The clip does not loop and is one second long, so the return to "run" comes at its end, with
  // the body back at height 0.
  for (const char* s : {"jump", "JumpTurnLeft", "JumpTurnRight"}) ac->AddTransition(s, "run").ExitTime(1);
  return ac;
}

class PlayerFixture : public ::testing::Test {
 protected:
  eng::World world;
  GameManager* gm = nullptr;
  Korvo::SoundManager* sound = nullptr;
  CharacterManager* roster = nullptr;
  eng::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  // These three stay null until MakeCamera runs.
  eng::GameObject* camObj = nullptr;
  eng::Camera* cam = nullptr;
  CameraController* cc = nullptr;

  void SetUp() override {
    eng::Time::Reset();
    eng::Application::SetPlatform(eng::Platform::Desktop);
    eng::Application::SetScreenSize(1080, 1920);
    world.GetSystem<eng::InputSystem>();
    eng::Input::SetScreenSize(1080, 1920);

    gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
    TuneQuietly(*gm);
    sound = world.CreateObject("SoundManager")->AddComponent<Korvo::SoundManager>();
    SoundTuning().Apply(*sound);
    roster = world.CreateObject("CharacterManager")->AddComponent<CharacterManager>();
    roster->characters.emplace_back(MakeAnimal("Calf"));
  }

  eng::GameObject* MakeAnimal(const char* name) {
    eng::GameObject* t = world.CreateTemplate(name);
    // The name must match the "Body" track of the clips, or they would move nothing.
    world.CreateObject("Body", t);
    world.CreateObject("Head", t);
    t->AddComponent<eng::Animator>(TestAnimalController());
    t->AddComponent<Character>()->characterName = name;
    return t;
  }

  // The player at `x` in the middle of a run; the set-up runs on the first frame.
  void MakePlayer(float x = 0) {
    player = world.CreateObject("Player");
    world.CreateObject("Spark", player)->AddComponent<eng::Animator>();
    player->transform().SetPosition(eng::vec3(x, 0, 0));
    pc = player->AddComponent<PlayerController>();
    PlayerTuning().Apply(*pc);  // the shipped knocks; the speeds below are the tests' own
    pc->minSpeed = 10;
    pc->maxSpeed = 30;
    pc->timeToReachMaxSpeed = 1;
    pc->nitroCoefficient = 1.5f;
    gm->playerController = pc;
  }

  // The camera behind the player, looking along +Z.
  void MakeCamera(eng::vec3 offset = eng::vec3(0, 8, -12), float pitch = 20) {
    camObj = world.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition(player->transform().Position() + offset);
    camObj->transform().SetLocalEulerAngles(eng::vec3(pitch, 0, 0));
    cam = camObj->AddComponent<eng::Camera>();
    cam->SetAspect(1080.0f / 1920.0f);
    cc = camObj->AddComponent<CameraController>();
    FollowTuning().Apply(*cc);
    cc->zoomInFov = 40;  // the death zoom's end the camera's cases are written for
    cc->playerTransform = player;
    pc->cameraController = cc;
  }

  void Frame(int n = 1) {
    // The step is fixed, whatever the machine's speed: 90 frames are 1.5 seconds.
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60.0);
  }
  void Play() {
    // The player's set-up needs this frame before the game starts.
    Frame();
    gm->StartGame();
  }
  // Frames until the running lane change has let go of the input gate.
  int FramesUntilTurnDone(int limit = 60) {
    // Steps before it looks, so a gate that is already open still costs one frame and gives 1; -1
    // means it stayed shut for the whole limit.
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (pc->finishTurn) return i;
    }
    return -1;
  }
  float X() const { return player->transform().Position().x; }
  eng::Animator* Anim() const { return pc->Anim(); }
};
