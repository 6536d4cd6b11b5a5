#pragma once
// The whole game scene, headless, with an empty in-memory store: the screens are
// driven as a player drives them, by pressing buttons by name and keys.
#include <gtest/gtest.h>

#include <string>

#include "content/game_scene.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "screens/ui_manager.h"

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Store::Close();
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    eng::Random::Seed(5);
    eng::Time::Reset();
    std::string error;
    ASSERT_TRUE(PrepareGameContent("content/tuning.json", error)) << error;
    RegisterGameScene(world);
    world.LoadSceneNow(kGameScene);
    Frames(1);
  }
  void TearDown() override {
    Tuning::ResetToDefaults();
    eng::Time::SetTimeScale(1);
    eng::Store::Close();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }

  UIManager& ui() { return *world.FindObjectOfType<UIManager>(); }
  GameManager& gm() { return *GameManager::Instance(); }
  bool Showing(const char* name) {
    eng::GameObject* go = world.Find(name);
    return go && go->ActiveInHierarchy();
  }

  eng::World world;
};
