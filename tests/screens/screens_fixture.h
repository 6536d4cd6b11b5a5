#pragma once
// The whole game scene, headless, on a 1080 x 1920 screen with an empty in-memory
// store (a returning player unless a test asks for the very first run). The screens
// are driven as a player drives them: buttons pressed by name, keys, mouse drags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "content/game_scene.h"
#include "engine/app/application.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/store/store.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "platform/local_game_services.h"
#include "player/player_controller.h"
#include "screens/ui_manager.h"
#include "services/analytics/analytics_manager.h"
#include "services/coins/coin_manager.h"
#include "services/reward/daily_reward_controller.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Store::Close();
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    eng::Random::Seed(5);
    eng::Time::Reset();
    eng::Input::Reset();
    eng::Input::SetScreenSize(1080, 1920);
    eng::Application::SetScreenSize(1080, 1920);
    eng::Application::ResetQuit();
    LocalGameServices::Reset();
    std::string error;
    ASSERT_TRUE(PrepareGameContent("content/tuning.json", error)) << error;
    RegisterGameScene(world);
    soundToken_ = Korvo::SoundManager::SoundStarted.Subscribe([this](const Korvo::Sound& s) {
      Korvo::SoundManager* sm = Korvo::SoundManager::Instance();
      for (int i = 0; sm && i < Korvo::SoundManager::kSlotCount; ++i)
        if (sm->Slot(i) == &s) sounds.push_back(Korvo::SoundManager::SlotName(i));
    });
    if (returning) eng::Store::SetInt("firstTime", 1);
    world.LoadSceneNow(kGameScene);
    Frames(1);
  }
  void TearDown() override {
    Korvo::SoundManager::SoundStarted.Unsubscribe(soundToken_);
    Tuning::ResetToDefaults();
    eng::Time::SetTimeScale(1);
    eng::Input::Reset();
    eng::Application::ResetQuit();
    LocalGameServices::Reset();
    eng::Store::Close();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.0 / 60);
  }
  void Seconds(float s) { Frames(int(s * 60.0f + 0.5f)); }

  // A player's press of the named button (as the input file's "click" does).
  void Press(const char* name) {
    eng::Input::Feed(eng::InputEvent::Click(name));
    Frames(1);
  }
  void Key(eng::Key k) {
    eng::Input::Feed(eng::InputEvent::KeyDown(k));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::KeyUp(k));
    Frames(1);
  }
  void Back() { Key(eng::Key::Escape); }
  // A mouse drag by (dx, dy) pixels from the middle of the screen's lower half.
  void Drag(float dx, float dy) {
    const eng::vec2 from(540, 700);
    eng::Input::Feed(eng::InputEvent::MouseDown(from));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::MouseMove(from + eng::vec2(dx, dy)));
    Frames(1);
    eng::Input::Feed(eng::InputEvent::MouseUp(from + eng::vec2(dx, dy)));
    Frames(1);
  }
  void Die(bool tanker = false) { gm().playerController->Die(tanker); }

  UIManager& ui() { return *world.FindObjectOfType<UIManager>(); }
  GameManager& gm() { return *GameManager::Instance(); }
  std::vector<std::string> Showing() {
    std::vector<const char*> names;
    ui().ShowingScreens(names);
    return {names.begin(), names.end()};
  }
  bool Shows(const char* name) {
    const auto s = Showing();
    return std::find(s.begin(), s.end(), name) != s.end();
  }
  // Any object by name, showing or not: World::Find sees only active ones.
  bool Active(const char* name) { return world.Find(name) != nullptr; }
  float PanelHeight() {
    return ui().PauseMenu->transform().GetChild(0)->gameObject()->GetComponent<eng::RectTransform>()->sizeDelta.y;
  }
  bool Played(const char* sound) { return std::find(sounds.begin(), sounds.end(), sound) != sounds.end(); }

  bool returning = true;
  eng::World world;
  std::vector<std::string> sounds;
  eng::EventToken soundToken_ = 0;
};

// The very first run of the game: no "firstTime" stored yet.
class FirstRunTest : public ScreensTest {
 protected:
  void SetUp() override {
    returning = false;
    ScreensTest::SetUp();
  }
};
