#pragma once
// A world with one sound source on the silent backend, driven by a 60 fps clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace audiotest {

inline constexpr int kRate = eng::AudioSystem::kSilentRate;

// A constant level for `seconds`: whatever the mix reads is that level times the gains.
inline eng::AudioClipPtr Dc(float level, float seconds, std::string name = "dc") {
  return eng::AudioClip::Create(std::move(name), std::vector<float>(size_t(seconds * kRate), level), 1, kRate);
}

struct Block {
  std::vector<float> s;  // interleaved stereo
  float L(size_t f) const { return s[2 * f]; }
  float R(size_t f) const { return s[2 * f + 1]; }
  size_t Frames() const { return s.size() / 2; }
  bool Silent() const {
    for (float v : s)
      if (v != 0) return false;
    return true;
  }
};

class AudioTest : public ::testing::Test {
 protected:
  explicit AudioTest(eng::AudioBackend backend = eng::AudioBackend::Silent) {
    eng::AudioSystem::SetPreferredBackend(backend);
    world = std::make_unique<eng::World>();
    object = world->CreateObject("speaker");
    source = object->AddComponent<eng::AudioSource>();
  }
  ~AudioTest() override {
    world.reset();
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
  }

  // Advances whole frames covering `seconds`.
  void Run(double seconds) { world->RunFrames(int(std::lround(seconds * 60)), clock); }
  eng::AudioSystem& Audio() { return world->GetSystem<eng::AudioSystem>(); }
  Block Mix(int frames = 512) {
    Block b{std::vector<float>(size_t(frames) * 2, 7.0f)};  // garbage the mix must overwrite
    Audio().Mix(b.s.data(), frames);
    return b;
  }

  std::unique_ptr<eng::World> world;
  eng::VirtualClock clock{60};
  eng::GameObject* object = nullptr;
  eng::AudioSource* source = nullptr;
};

// Collects warnings and errors for the lifetime of the object.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    eng::SetLogSink([this](eng::LogLevel l, const std::string& m) {
      if (l >= eng::LogLevel::Warning) lines.push_back(m);
    });
  }
  ~LogCapture() { eng::SetLogSink({}); }
  bool Has(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace audiotest
