/*
 * Checks AudioClip::Create: the frame count and length it derives, the layouts it refuses with a
 * null pointer, and the repair of samples that are not finite numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio_fixture.h"

using namespace eng;
using audiotest::LogCapture;

TEST(AudioClip, LengthFollowsFramesAndRate) {
  struct Case {
    size_t samples;
    int channels, rate;
    size_t frames;
    float seconds;
  } cases[] = {
      {48000, 1, 48000, 48000, 1.0f},
      {96000, 2, 48000, 48000, 1.0f},  // stereo: two samples a frame
      {22050, 1, 44100, 22050, 0.5f},
      {6615, 1, 44100, 6615, 0.15f},
      {0, 1, 44100, 0, 0.0f},
  };
  for (const Case& c : cases) {
    auto clip = AudioClip::Create("c", std::vector<float>(c.samples, 0.1f), c.channels, c.rate);
    ASSERT_TRUE(clip) << c.samples << " samples, " << c.channels << " ch";
    // A frame is one sample per channel: 96000 stereo samples make 48000 frames, and at 48000 Hz
    // that lasts 1 s.
    EXPECT_EQ(clip->Frames(), c.frames);
    EXPECT_NEAR(clip->Length(), c.seconds, 1e-6);
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->SampleRate(), c.rate);
  }
}

TEST(AudioClip, ImpossibleLayoutsAreRefusedWithAnError) {
  struct Case {
    size_t samples;
    // The last case has a valid channel count and rate, but 101 samples leave half a stereo frame
    // over.
    int channels, rate;
  } cases[] = {{100, 0, 44100}, {100, 3, 44100}, {100, 1, 0}, {100, 1, -8000}, {101, 2, 44100}};
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_EQ(AudioClip::Create("bad", std::vector<float>(c.samples, 0), c.channels, c.rate), nullptr)
        << c.samples << " samples, " << c.channels << " ch, " << c.rate << " Hz";
    EXPECT_TRUE(log.Has("bad")) << "the error names the clip";
  }
}

TEST(AudioClip, NonFiniteSamplesAreSilenced) {
  LogCapture log;
  const float inf = std::numeric_limits<float>::infinity();
  auto clip = AudioClip::Create("n", {0.5f, std::nanf(""), inf, -inf, -0.25f}, 1, 8000);
  ASSERT_TRUE(clip);
  const auto s = clip->Samples();
  // NaN never equals anything, itself included, so one left in the clip would fail this
  // comparison. The finite samples must come through unchanged.
  EXPECT_EQ(std::vector<float>(s.begin(), s.end()), (std::vector<float>{0.5f, 0, 0, 0, -0.25f}));
  EXPECT_TRUE(log.Has("not finite"));
}
