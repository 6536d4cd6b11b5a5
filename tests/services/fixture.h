#pragma once
// A fresh world and an empty in-memory store per test, with the silent audio backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "services/coins/coin_manager.h"
#include "services/clock/date_time.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Store::Close();
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    world = std::make_unique<eng::World>();
  }
  void TearDown() override {
    world.reset();
    eng::Store::Close();
    eng::SetLogSink({});
    Korvo::SetUtcNowSource({});
    Korvo::ScoreManager::ScoreUpdated.Clear();
    Korvo::ScoreManager::HighscoreUpdated.Clear();
    Korvo::CoinManager::CoinsUpdated.Clear();
    Korvo::SoundManager::MusicStatusChanged.Clear();
    Korvo::SoundManager::SoundStatusChanged.Clear();
  }

  // The next run or scene set: the old world goes first, as only one exists at a time.
  void NewWorld() {
    world.reset();
    world = std::make_unique<eng::World>();
  }
  template <class T>
  T* Make(const char* name = "Service") {
    return world->CreateObject(name)->AddComponent<T>();
  }
  void Frames(int n, double fps = 50) {
    eng::VirtualClock clock(fps);
    world->RunFrames(n, clock);
  }
  // Collects warnings and errors from the log.
  std::vector<std::string>& CaptureLog() {
    eng::SetLogSink([this](eng::LogLevel level, const std::string& line) {
      if (level >= eng::LogLevel::Warning) log.push_back(line);
    });
    return log;
  }

  std::unique_ptr<eng::World> world;
  std::vector<std::string> log;
};
