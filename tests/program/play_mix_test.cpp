// A minute of play through the mixer, as the sound card would get it: the shipped
// scene with the built-in player, headless, every frame's 1/30 s of sound mixed at
// 48 kHz. The mix is centred, never clips, keeps its headroom and sits at a phone
// game's loudness, with the music well under the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "program/game_program.h"
#include "services/sound/sound_manager.h"
#include "tests/support/files.h"

namespace {

constexpr int kRate = eng::AudioSystem::kSilentRate;
constexpr int kFps = 30;

struct Figures {
  double dc[2] = {0, 0};
  double peak = 0, rmsDb = -INFINITY, lufs = -INFINITY;
  int clipped = 0;
};

double Db(double v) { return 20 * std::log10(v); }

// Loudness as the broadcast meters read it: K-weighted (a high shelf and a high-pass,
// the 48 kHz coefficients), 400 ms blocks a quarter apart, gated at -70 LUFS and then
// at 10 LU under the ungated level.
double IntegratedLoudness(const std::vector<float>& s) {
  struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    double operator()(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  const Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
  const Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  Biquad f[2][2] = {{shelf, highPass}, {shelf, highPass}};
  const size_t frames = s.size() / 2;
  std::vector<double> energy(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double l = f[0][1](f[0][0](s[2 * i])), r = f[1][1](f[1][0](s[2 * i + 1]));
    energy[i] = l * l + r * r;
  }
  const size_t block = kRate * 4 / 10, hop = block / 4;
  std::vector<double> blocks;
  for (size_t at = 0; at + block <= frames; at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + block; ++i) sum += energy[i];
    blocks.push_back(sum / double(block));
  }
  auto lufs = [](double meanSquare) { return -0.691 + 10 * std::log10(meanSquare); };
  auto gatedMean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double b : blocks)
      if (b > 0 && lufs(b) > -70 && lufs(b) > gate) sum += b, ++n;
    return n ? sum / n : 0.0;
  };
  const double ungated = gatedMean(-70);
  if (ungated <= 0) return -INFINITY;
  return lufs(gatedMean(lufs(ungated) - 10));
}

Figures Measure(const std::vector<float>& s) {
  Figures f;
  double square = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    f.dc[i % 2] += s[i];
    square += double(s[i]) * s[i];
    f.peak = std::max(f.peak, double(std::abs(s[i])));
    f.clipped += std::abs(s[i]) >= 0.999f;
  }
  const double frames = double(s.size() / 2);
  f.dc[0] /= frames;
  f.dc[1] /= frames;
  f.rmsDb = 10 * std::log10(square / double(s.size()));
  f.lufs = IntegratedLoudness(s);
  return f;
}

// Seed 4's autoplay, `seconds` of it, with the music and the effects on or off.
std::vector<float> RenderPlay(const char* name, bool music, bool effects, int seconds) {
  const std::string data = test_support::ScratchDir("mix") + name;
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  std::vector<float> out;
  {
  RunOptions opt;
  opt.headless = true;
  opt.autoplay = true;
  opt.seed = 4;
  opt.fps = kFps;
  opt.seconds = seconds;
  opt.dataDir = data;
  GameProgram program(opt);
  std::string error;
  EXPECT_TRUE(program.Open(error)) << error;
  // Stored as the player's choices, so every restart of the scene keeps them.
  if (Korvo::SoundManager* sm = Korvo::SoundManager::Instance()) {
    sm->SetMusicOn(music);
    sm->SetSoundOn(effects);
  }
  eng::AudioSystem& audio = program.World().GetSystem<eng::AudioSystem>();
  EXPECT_EQ(audio.OutputRate(), kRate);
  constexpr int kPerFrame = kRate / kFps;
  out.reserve(size_t(seconds) * kRate * 2);
  std::vector<float> block(kPerFrame * 2);
  for (bool more = true; more;) {  // the last step says it was the last
    more = program.Step();
    audio.Mix(block.data(), kPerFrame);
    out.insert(out.end(), block.begin(), block.end());
  }
  }
  std::filesystem::remove_all(data);
  return out;
}

std::string Describe(const Figures& f) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "DC %.4f/%.4f, peak %.2f dBFS, RMS %.1f dBFS, %.1f LUFS, %d clipped", f.dc[0], f.dc[1],
                Db(f.peak), f.rmsDb, f.lufs, f.clipped);
  return buf;
}

TEST(PlayMix, AMinuteOfPlayIsCentredUnclippedAndBalanced) {
  const std::vector<float> whole = RenderPlay("whole", true, true, 60);
  const std::vector<float> music = RenderPlay("music", true, false, 60);
  const std::vector<float> effects = RenderPlay("effects", false, true, 60);
  ASSERT_EQ(whole.size(), size_t(60) * kRate * 2);
  const Figures w = Measure(whole), m = Measure(music), e = Measure(effects);
  std::printf("whole:   %s\nmusic:   %s\neffects: %s\n", Describe(w).c_str(), Describe(m).c_str(), Describe(e).c_str());

  for (const auto& [what, f] : {std::pair{"whole", w}, {"music", m}, {"effects", e}}) {
    EXPECT_LT(std::abs(f.dc[0]), 1e-3) << what << ": " << Describe(f);
    EXPECT_LT(std::abs(f.dc[1]), 1e-3) << what << ": " << Describe(f);
    EXPECT_LE(Db(f.peak), -1.0) << what << ": " << Describe(f);
    EXPECT_EQ(f.clipped, 0) << what << ": " << Describe(f);
  }
  EXPECT_NEAR(m.rmsDb, -20, 2.5) << "music: " << Describe(m);
  EXPECT_NEAR(w.lufs, -16, 2.5) << "whole: " << Describe(w);
  // The effects carry the play: the music alone is well under them.
  EXPECT_GT(e.lufs - m.lufs, 4) << "music " << Describe(m) << "; effects " << Describe(e);
}

}  // namespace
