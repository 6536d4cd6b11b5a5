/*
 * Drives an AudioSource through playback, one-shots, mixing, lifecycle and the choice of backend.
 * Run moves game time in 60 fps frames, and Time, the playing state and the voice counts follow
 * that clock; Mix renders samples for the current moment without moving it. Constant clips turn
 * the output into a plain sum of gains, and ramp clips reveal the playhead. Gain changes on a
 * sound already mixed are ramped, so a test mixes a block first to see a fade, or looks past the
 * ramp for the settled level.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "audio_fixture.h"

using namespace eng;
using audiotest::AudioTest;
using audiotest::Dc;
using audiotest::kRate;
using audiotest::LogCapture;

// --- timing ------------------------------------------------------------------------------

TEST_F(AudioTest, PlayPauseResumeStopFollowTheFrameClock) {
  source->SetClip(Dc(0.5f, 1.0f));
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Time(), 0);

  Run(0.25);
  EXPECT_NEAR(source->Time(), 0.25, 1e-4);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_TRUE(source->IsPaused());

  Run(2.0);  // paused far past the clip's end: nothing moves, nothing ends
  EXPECT_TRUE(source->IsPaused());
  EXPECT_NEAR(source->Time(), 0.25, 1e-4);
  EXPECT_TRUE(audiotest::Block(Mix()).Silent());

  source->UnPause();
  EXPECT_TRUE(source->IsPlaying());
  Run(0.5);
  EXPECT_NEAR(source->Time(), 0.75, 1e-4);
  // 0.25 + 0.5 + 0.2 = 0.95 s of play, just short of the clip's end; the 2 s spent paused must not
  // count.
  Run(0.2);
  EXPECT_TRUE(source->IsPlaying());
  Run(0.1);  // 1.05 s of play
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FALSE(source->IsPaused());
  EXPECT_FLOAT_EQ(source->Time(), 0);
  EXPECT_EQ(Audio().VoiceCount(), 0);

  source->Play();
  Run(0.5);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Time(), 0);
  // No block was mixed since this Play, so silence is expected from the first sample, unlike a
  // stop after the sound has been heard, which fades.
  EXPECT_TRUE(Mix().Silent());
}

TEST_F(AudioTest, TimeScaleDoesNotStopSound) {
  source->SetClip(Dc(0.5f, 1.0f));
  source->Play();
  Time::SetTimeScale(0);  // a pause menu stops the game, not the music
  Run(0.5);
  // The scale is set through a static call and not on this test's world, so it is put back for the
  // tests that follow.
  Time::SetTimeScale(1);
  EXPECT_NEAR(source->Time(), 0.5, 1e-4);
}

TEST_F(AudioTest, PlayRestartsAndSetTimeSeeks) {
  // A ramp clip: sample n holds n / kRate, so the mix shows where the playhead is.
  std::vector<float> ramp(kRate);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / kRate;
  source->SetClip(AudioClip::Create("ramp", ramp, 1, kRate));

  source->Play();
  Run(0.5);
  source->SetTime(0.25f);
  EXPECT_NEAR(source->Time(), 0.25, 1e-4);
  // At 0.25 s the playhead is on sample kRate / 4, which holds 0.25, so the mixed level can be
  // compared directly with Time.
  EXPECT_NEAR(Mix(4).L(0), 0.25, 1e-4);
  Run(0.25);
  EXPECT_NEAR(source->Time(), 0.5, 1e-4);
  EXPECT_NEAR(Mix(4).L(0), 0.5, 1e-4);

  source->Pause();
  source->Play();  // restarts a paused clip from the top
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->Time(), 0);
  // Once the old pass has faded out, only the new one from the top is heard.
  EXPECT_NEAR(Mix(128).L(100), 100.0 / kRate, 1e-6);

  source->SetTime(50.0f);  // past the end: clamped into the clip
  EXPECT_LT(source->Time(), 1.0f);
  EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioTest, LoopKeepsPlayingAndWrapsTime) {
  source->SetClip(Dc(0.5f, 0.1f));
  source->SetLoop(true);
  source->Play();
  Run(1.05);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_GE(source->Time(), 0);
  EXPECT_LT(source->Time(), 0.1f);
  // 1.05 s is ten whole passes of 0.1 s and half of another, which leaves the playhead at 0.05 s.
  EXPECT_NEAR(source->Time(), 0.05, 1e-3);
  const auto b = Mix(kRate / 5);  // longer than the clip: wraps without a gap
  for (size_t f = 0; f < b.Frames(); ++f) ASSERT_FLOAT_EQ(b.L(f), 0.5f) << "frame " << f;

  source->SetLoop(false);  // plays out the current pass, then ends
  // Run rounds to whole frames: 0.04 s becomes 2 frames and takes the playhead from 0.05 to about
  // 0.083 s, still inside the pass. The next 0.03 s is also 2 frames and reaches about 0.117 s,
  // past the end.
  Run(0.04);
  EXPECT_TRUE(source->IsPlaying());
  Run(0.03);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, PitchChangesSpeedFromNowOn) {
  source->SetClip(Dc(0.5f, 1.0f));
  source->Play();
  Run(0.5);
  source->SetPitch(2);
  Run(0.2);
  // 0.5 s at normal pitch plus 0.2 s at double gives 0.9. Applying the new pitch to the time
  // already played would put the playhead past the end.
  EXPECT_NEAR(source->Time(), 0.9, 1e-3);
  // Rounds to 4 frames, or about 0.133 s of clip at double pitch, enough to pass 1.0.
  Run(0.06);
  EXPECT_FALSE(source->IsPlaying());
}

// --- one-shots ---------------------------------------------------------------------------

TEST_F(AudioTest, OneShotsOverlapAndEachEndsAtItsOwnTime) {
  auto shortClip = Dc(0.1f, 0.5f, "short"), longClip = Dc(0.1f, 1.0f, "long");
  source->SetClip(Dc(0.1f, 3.0f, "music"));
  source->Play();
  source->PlayOneShot(longClip);   // ends at 1.0
  source->PlayOneShot(shortClip);  // ends at 0.5
  EXPECT_EQ(source->OneShotCount(), 2);
  Run(0.3);
  source->PlayOneShot(shortClip);  // ends at 0.8
  source->PlayOneShot(shortClip);  // the same clip twice at once
  EXPECT_EQ(source->OneShotCount(), 4);
  EXPECT_NEAR(Mix(16).L(0), 0.5f, 1e-6) << "main clip and four one-shots summed";

  // Each entry gives a moment since the start and the one-shots still alive then. The first short
  // clip is gone by 0.55; the two started at 0.3 are gone by 0.85, leaving the long one, which is
  // gone by 1.05.
  const struct {
    double until;
    int count;
  } timeline[] = {{0.45, 4}, {0.55, 3}, {0.75, 3}, {0.85, 1}, {0.95, 1}, {1.05, 0}};
  double now = 0.3;
  for (auto [until, count] : timeline) {
    Run(until - now);
    now = until;
    EXPECT_EQ(source->OneShotCount(), count) << "at " << until << " s";
    EXPECT_TRUE(source->IsPlaying()) << "one-shots never touch the main clip";
    // The extra 1 is the 3 s main clip, which outlasts the whole timeline.
    EXPECT_NEAR(Mix(16).L(0), 0.1f * (count + 1), 1e-5) << "at " << until << " s";
  }
  EXPECT_EQ(Audio().VoiceCount(), 1);
}

TEST_F(AudioTest, OneShotWithoutAClipOrVolumePlaysNothing) {
  source->PlayOneShot(nullptr);
  // A volume of zero must not take up a voice at all, rather than play one that cannot be heard.
  source->PlayOneShot(Dc(0.5f, 1.0f), 0.0f);
  EXPECT_EQ(source->OneShotCount(), 0);
  EXPECT_FALSE(source->IsPlaying()) << "a one-shot is not the main clip";
  source->PlayOneShot(Dc(0.5f, 1.0f));
  EXPECT_EQ(source->OneShotCount(), 1);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, PauseHoldsOneShotsTooAndStopEndsThem) {
  auto clip = Dc(0.2f, 0.5f);
  source->PlayOneShot(clip);
  Run(0.25);
  source->Pause();
  Run(1.0);
  EXPECT_EQ(source->OneShotCount(), 1);
  EXPECT_TRUE(Mix(16).Silent());
  source->UnPause();
  // Brings the one-shot to 0.45 s of its 0.5 s. Had the paused second counted, it would have ended
  // long before.
  Run(0.2);
  EXPECT_EQ(source->OneShotCount(), 1);
  source->PlayOneShot(clip);
  source->Stop();
  EXPECT_EQ(source->OneShotCount(), 0);
  EXPECT_TRUE(Mix(16).Silent());
}

TEST_F(AudioTest, FullVoiceTableDropsOneShotsButMakesRoomForAClip) {
  auto clip = Dc(0.0f, 1.0f);
  for (int i = 0; i < audio::kMaxVoices; ++i) source->PlayOneShot(clip);
  EXPECT_EQ(source->OneShotCount(), audio::kMaxVoices);
  {
    LogCapture log;
    // With the table full of one-shots, another is refused with a warning and the ones already
    // playing stay.
    source->PlayOneShot(clip);
    EXPECT_EQ(source->OneShotCount(), audio::kMaxVoices);
    EXPECT_TRUE(log.Has("voices busy"));
  }
  source->SetClip(Dc(0.0f, 1.0f, "music"));
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  // Play took its voice from one of the one-shots, so the count falls by one: the main clip
  // outranks them.
  EXPECT_EQ(source->OneShotCount(), audio::kMaxVoices - 1);
}

// --- the mix -----------------------------------------------------------------------------

TEST_F(AudioTest, MuteKeepsTimeButTheMixIsSilent) {
  source->SetClip(Dc(0.25f, 2.0f));
  source->SetMute(true);
  source->Play();
  source->PlayOneShot(Dc(0.25f, 2.0f));
  Run(0.5);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 0.5, 1e-4);
  EXPECT_TRUE(Mix().Silent());
  EXPECT_EQ(source->OneShotCount(), 1);

  source->SetMute(false);
  Run(0.5);
  EXPECT_NEAR(source->Time(), 1.0, 1e-4) << "muted time counted";
  auto b = Mix();
  // The last frame of the block is read because unmuting ramps the gain up. By then the main clip
  // and the one-shot add up to 0.25 + 0.25.
  EXPECT_FLOAT_EQ(b.L(b.Frames() - 1), 0.5f);
  EXPECT_FLOAT_EQ(b.R(b.Frames() - 1), 0.5f);

  source->SetMute(true);  // glides down over one short ramp, then nothing
  Mix();
  EXPECT_TRUE(Mix().Silent());
  // Takes the playhead from 1.0 to 2.1 s, past the end of the 2 s clip.
  Run(1.1);
  EXPECT_FALSE(source->IsPlaying()) << "a muted clip still ends on time";
}

TEST_F(AudioTest, VolumesMultiplyInTheMix) {
  // A one-shot's level is 0.25 * volume * master * its own scale. In the fourth case that is 0.25
  // * 1.0 * 0.5 * (1.0 + 0.5) = 0.1875, on top of the main clip's 0.125.
  const struct {
    float volume, master;
    std::vector<float> oneShotScales;
    float expected;  // per channel, on top of the main clip's 0.25 * volume * master
  } cases[] = {
      {1.0f, 1.0f, {}, 0.0f},
      {0.5f, 1.0f, {1.0f}, 0.125f},
      {0.8f, 1.0f, {0.5f}, 0.1f},
      {1.0f, 0.5f, {1.0f, 0.5f}, 0.1875f},
      {1.0f, 1.0f, {1.0f, 0.5f, 1.0f / 3}, 0.4583333f},  // 1 + 1/2 + 1/3 of 0.25
      {0.0f, 1.0f, {1.0f}, 0.0f},
      {2.0f, 1.0f, {}, 0.0f},  // volume clamps to 1
  };
  for (const auto& c : cases) {
    source->Stop();
    source->SetClip(Dc(0.25f, 1.0f));
    source->SetVolume(c.volume);
    Audio().SetMasterVolume(c.master);
    source->Play();
    for (float s : c.oneShotScales) source->PlayOneShot(Dc(0.25f, 1.0f), s);
    Run(1.0 / 60);
    // Reads the volume back from the source instead of the table, so the case that asks for 2.0 is
    // reckoned with the clamped 1.0 and expects 0.25.
    const float main = 0.25f * source->Volume() * c.master;
    // A tenth of a second on: the last case's voices have faded and the limiter's
    // hold of their peaks has passed.
    const auto b = Mix(4800);
    EXPECT_NEAR(b.L(4799), main + c.expected, 1e-6) << "volume " << c.volume << ", master " << c.master;
    EXPECT_NEAR(b.R(4799), main + c.expected, 1e-6);
  }
}

TEST_F(AudioTest, StereoKeepsChannelsMonoFeedsBoth) {
  std::vector<float> lr;
  for (int i = 0; i < kRate / 10; ++i) lr.insert(lr.end(), {0.25f, -0.5f});
  source->SetClip(AudioClip::Create("lr", lr, 2, kRate));
  source->Play();
  source->PlayOneShot(Dc(0.125f, 0.1f));
  const auto b = Mix(64);
  // The mono one-shot adds 0.125 to both sides: 0.25 + 0.125 on the left, -0.5 + 0.125 on the
  // right.
  EXPECT_FLOAT_EQ(b.L(10), 0.375f);
  EXPECT_FLOAT_EQ(b.R(10), -0.375f);
}

TEST_F(AudioTest, StopAndPauseFadeInsteadOfClicking) {
  // A proper fade starts below the old level but above zero, does not rise during the ramp, and is
  // exactly zero from kGainRampFrames on. Both the pause and the stop are held to this shape.
  auto expectFade = [&](const audiotest::Block& b, float from, const char* what) {
    EXPECT_GT(b.L(0), 0.0f) << what;
    EXPECT_LT(b.L(0), from) << what;
    for (size_t f = 1; f < size_t(audio::kGainRampFrames); ++f) ASSERT_LE(b.L(f), b.L(f - 1)) << what;
    for (size_t f = audio::kGainRampFrames; f < b.Frames(); ++f) ASSERT_EQ(b.L(f), 0.0f) << what;
  };
  source->SetClip(Dc(0.5f, 2.0f));
  source->Play();
  // The voice has to be heard at full gain first, or there would be no level to fade from.
  Mix(128);
  source->Pause();
  expectFade(Mix(128), 0.5f, "pause");
  EXPECT_TRUE(Mix(128).Silent());
  source->UnPause();
  const auto up = Mix(128);
  EXPECT_LT(up.L(0), 0.5f) << "resuming glides back up";
  EXPECT_FLOAT_EQ(up.L(127), 0.5f);

  source->Stop();
  // The game sees the voice gone at once, in the playing state and in the count, while the mixer
  // still plays its tail in the next block.
  EXPECT_FALSE(source->IsPlaying()) << "stopped at once for the game";
  EXPECT_EQ(Audio().VoiceCount(), 0);
  expectFade(Mix(128), 0.5f, "stop");
  EXPECT_TRUE(Mix(128).Silent());

  // A fading voice gives up its slot after a moment, and at once when every slot is wanted.
  for (int i = 0; i < audio::kMaxVoices; ++i) source->PlayOneShot(Dc(0.0f, 1.0f));
  EXPECT_EQ(source->OneShotCount(), audio::kMaxVoices);
}

TEST_F(AudioTest, LoudMixesAreLimitedUnderTheCeilingAndRecover) {
  // 4 x 0.9 - 4 x 0.4 = 2.0 for a tenth of a second, then 0.25 alone.
  source->SetClip(Dc(0.25f, 2.0f));
  source->Play();
  for (int i = 0; i < 4; ++i) source->PlayOneShot(Dc(0.9f, 0.1f));
  for (int i = 0; i < 4; ++i) source->PlayOneShot(Dc(-0.4f, 0.1f));
  // 2400 frames are 0.05 s, so the 0.1 s one-shots last through the block and the input stays
  // level. With the main clip's 0.25 the raw sum is 2.25, far over the ceiling.
  const auto loud = Mix(2400);
  EXPECT_LE(loud.L(0), audio::kLimiterCeiling) << "the first loud sample already";
  EXPECT_GT(loud.L(0), audio::kLimiterKnee) << "bent toward the ceiling, not silenced";
  EXPECT_FLOAT_EQ(loud.L(2399), loud.L(0)) << "a held level is not pumped";
  EXPECT_FLOAT_EQ(loud.R(2399), loud.L(2399)) << "both channels take the same gain";

  // Mixing does not move game time, so the one-shots end only when frames are run.
  Run(0.2);  // the loud one-shots end
  const auto after = Mix(24000);
  EXPECT_LT(after.L(0), 0.25f) << "the gain comes back gradually";
  EXPECT_FLOAT_EQ(after.L(23999), 0.25f) << "a quiet mix passes untouched once the peaks are gone";
}

TEST(Mixer, TheLimiterKeepsTheOrderOfLevelsUpToTheCeiling) {
  float last = 0;
  for (float level : {0.3f, 0.75f, 0.8f, 0.85f, 0.9f, 1.0f, 1.2f}) {
    std::vector<float> clip(256, level);
    // A fresh state for each level keeps the limiter's gain from one level out of the next, so the
    // first samples compare fairly.
    audio::MixState state;
    auto& c = state.commands[0];
    c.id = 1;
    c.samples = clip.data();
    c.frames = int64_t(clip.size());
    c.gain = 1;
    std::vector<float> out(2 * 128);
    audio::MixVoices(state, out.data(), 128);
    if (level <= audio::kLimiterKnee) {
      EXPECT_FLOAT_EQ(out[0], level) << "under the knee, untouched";
    }
    // Strictly greater even above the knee: 1.2 must still come out louder than 1.0, which a hard
    // clip at the ceiling would not give.
    EXPECT_GT(out[0], last) << level;
    EXPECT_LE(out[0], audio::kLimiterCeiling) << level;
    last = out[0];
  }
}

TEST(Mixer, NaNsAreSilencedAndDoNotStickInTheLimiter) {
  // Both buffers have the same length, so the frame count set for the first voice also fits the
  // second.
  std::vector<float> bad(64, NAN), good(64, 0.5f);
  audio::MixState state;
  auto& c = state.commands[0];
  c.id = 1;
  c.samples = bad.data();
  c.frames = int64_t(bad.size());
  c.gain = 1;
  std::vector<float> out(128);
  audio::MixVoices(state, out.data(), 32);
  for (float v : out) EXPECT_EQ(v, 0.0f);
  // A new id in the same slot starts another voice while the MixState is kept. A NaN caught in the
  // limiter's gain would carry over and spoil these good samples.
  c.id = 2;
  c.samples = good.data();
  audio::MixVoices(state, out.data(), 32);
  // Index 62 is the left channel of frame 31, the last of the 32 stereo frames mixed.
  EXPECT_FLOAT_EQ(out[62], 0.5f);
}

TEST_F(AudioTest, MixerResamplesClipsOfOtherRates) {
  // 24 kHz clip on the 48 kHz mix: each clip sample spans two output frames, the
  // one between interpolated.
  std::vector<float> ramp(2400);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 2400;
  source->SetClip(AudioClip::Create("half", ramp, 1, kRate / 2));
  source->Play();
  const auto b = Mix(8);
  // Frame 1 falls halfway between samples 0 and 1, so it expects 0.5 / 2400; frame 2 lands on
  // sample 1 exactly.
  for (size_t f = 0; f < 8; ++f) EXPECT_NEAR(b.L(f), float(f) / 2 / 2400, 1e-6) << "frame " << f;
  // The clip's length must come from its own rate. Counted at the mix rate, 2400 samples would
  // last 0.05 s and the clip would already be over here.
  Run(0.05);
  EXPECT_NEAR(source->Time(), 0.05, 1e-4);
  Run(0.06);
  EXPECT_FALSE(source->IsPlaying()) << "a 2400-sample clip at 24 kHz lasts 0.1 s";
}

// --- lifecycle ---------------------------------------------------------------------------

TEST_F(AudioTest, DisablingOrDestroyingTheSourceSilencesIt) {
  source->SetClip(Dc(0.5f, 1.0f));
  source->Play();
  source->PlayOneShot(Dc(0.5f, 1.0f));
  object->SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  // Deactivating the object ends the main clip and the one-shot together, and both give up their
  // voices.
  EXPECT_EQ(Audio().VoiceCount(), 0);
  {
    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Has("not active")) << "an inactive source says why it stays quiet";
    source->PlayOneShot(Dc(0.5f, 1.0f));
    EXPECT_EQ(source->OneShotCount(), 0);
    EXPECT_EQ(log.lines.size(), 1u) << "once, not on every call";
  }
  object->SetActive(true);
  source->Play();
  auto* other = world->CreateObject("other")->AddComponent<AudioSource>();
  other->PlayOneShot(Dc(0.5f, 1.0f));
  // The source is active and playing again, so this removes a live voice. The other object's
  // one-shot must be the only one left, at its full 0.5.
  world->DestroyImmediate(object);
  EXPECT_EQ(Audio().VoiceCount(), 1);
  EXPECT_NEAR(Mix(16).L(0), 0.5f, 1e-6);
}

TEST_F(AudioTest, InstancesCopySettingsButNotPlayback) {
  GameObject* tmpl = world->CreateTemplate("horn");
  auto* ts = tmpl->AddComponent<AudioSource>();
  ts->SetClip(Dc(0.5f, 1.0f));
  ts->SetLoop(true);
  ts->SetVolume(0.5f);
  ts->SetPitch(1.5f);
  ts->SetMute(true);

  source->SetClip(Dc(0.5f, 1.0f));
  source->Play();
  // The copy takes the clip but not the playing state, although its original is in the middle of
  // playing.
  auto* copyOfPlaying = world->Instantiate(object)->GetComponent<AudioSource>();
  EXPECT_FALSE(copyOfPlaying->IsPlaying()) << "an instance starts silent";
  EXPECT_EQ(copyOfPlaying->Clip(), source->Clip());

  auto* inst = world->Instantiate(tmpl)->GetComponent<AudioSource>();
  EXPECT_EQ(inst->Clip(), ts->Clip());
  EXPECT_TRUE(inst->IsLooping());
  EXPECT_FLOAT_EQ(inst->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(inst->Pitch(), 1.5f);
  EXPECT_TRUE(inst->IsMuted());
  EXPECT_FALSE(inst->IsPlaying());

  // Set only after the first instance was made, so the two instances differ in this one setting:
  // the first stayed silent and the next starts by itself.
  ts->SetPlayOnAwake(true);
  auto* awake = world->Instantiate(tmpl)->GetComponent<AudioSource>();
  EXPECT_TRUE(awake->IsPlaying()) << "play-on-awake starts when the instance comes alive";
  EXPECT_FALSE(ts->IsPlaying()) << "the template itself never plays";
}

TEST_F(AudioTest, ChangingTheClipStopsTheOldOne) {
  source->SetClip(Dc(0.5f, 1.0f));
  source->Play();
  // A different clip stops playback and does not start by itself; the game has to call Play again.
  source->SetClip(Dc(0.5f, 1.0f, "other"));
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
}

// --- the live backend --------------------------------------------------------------------

// SDL's dummy driver gives a real device thread that plays to nowhere; game-side
// timing must match the silent backend exactly.
class LiveAudioTest : public AudioTest {
 protected:
  static eng::AudioBackend Prepare() {
    // The last argument of 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return eng::AudioBackend::Live;
  }
  // Prepare is evaluated as the base constructor's argument, so the driver is set before that
  // constructor makes the world. It is static because the object does not exist yet.
  LiveAudioTest() : AudioTest(Prepare()) {}
};

TEST_F(LiveAudioTest, DummyDeviceOpensAndKeepsTheSameTiming) {
  ASSERT_EQ(Audio().Backend(), AudioBackend::Live);
  EXPECT_GT(Audio().OutputRate(), 0);
  source->SetClip(Dc(0.1f, 1.0f));
  source->Play();
  source->PlayOneShot(Dc(0.1f, 0.5f));
  // The frames run on the virtual clock as fast as they can, so these end times hold however much
  // the device has pulled.
  Run(0.45);
  EXPECT_EQ(source->OneShotCount(), 1);
  Run(0.1);
  EXPECT_EQ(source->OneShotCount(), 0);
  EXPECT_TRUE(source->IsPlaying());
  Run(0.5);
  EXPECT_FALSE(source->IsPlaying());
  // Many short clips come and go while the device thread mixes.
  for (int i = 0; i < 200; ++i) {
    // A 0.02 s clip is longer than one frame of about 0.017 s, so neighbouring one-shots overlap
    // while voices keep starting and ending.
    source->PlayOneShot(Dc(0.1f, 0.02f));
    Run(1.0 / 60);
  }
  Run(0.1);
  EXPECT_EQ(Audio().VoiceCount(), 0);
}

TEST_F(LiveAudioTest, DeviceThreadMixesWhileTheGameRuns) {
  ASSERT_EQ(Audio().Backend(), AudioBackend::Live);
  source->SetClip(Dc(0.2f, 0.5f));
  // The clip is only 0.5 s long and the wait may last longer, so it must loop to be playing still
  // at the end.
  source->SetLoop(true);
  source->Play();
  // The device pulls blocks in real time, so this test cannot use the fixture's virtual clock.
  eng::RealClock real;
  // The device may have pulled blocks already, so progress is measured from this count and not
  // from zero.
  const uint64_t before = Audio().MixedFrames();
  // Real frames for up to two seconds, until the device has pulled a few blocks.
  for (int i = 0; i < 2000 && Audio().MixedFrames() < before + 4096; ++i) {
    world->Frame(real.Tick());
    SDL_Delay(1);
  }
  // The loop is bounded, so a device that pulls nothing fails here instead of hanging the test.
  EXPECT_GE(Audio().MixedFrames(), before + 4096);
  EXPECT_TRUE(source->IsPlaying());
}

TEST(AudioBackendChoice, SilentWhenAskedEvenWithADevice) {
  // With the dummy driver a device can be opened, so only the preference explains a silent
  // backend.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  AudioSystem::SetPreferredBackend(AudioBackend::Silent);
  World w;
  EXPECT_EQ(w.GetSystem<AudioSystem>().Backend(), AudioBackend::Silent);
  EXPECT_EQ(w.GetSystem<AudioSystem>().OutputRate(), AudioSystem::kSilentRate);
}

TEST(AudioBackendChoice, NoDeviceFallsBackToSilentAndSaysSoOnce) {
  const char* saved = getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the text getenv returned; afterwards the pointer only
  // tells whether the variable was set.
  const std::string keep = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  AudioSystem::SetPreferredBackend(AudioBackend::Live);
  // Declared before the worlds, so it outlives them and also catches what is logged while one is
  // torn down.
  LogCapture log;
  auto told = [&] {
    int n = 0;
    for (auto& l : log.lines) n += l.find("no sound device") != std::string::npos;
    return n;
  };
  {
    // Ends before any frame has taken up the opening.
    World w;
    w.GetSystem<AudioSystem>();
  }
  EXPECT_EQ(told(), 1) << "a run that ends before the opening is taken up still says so";
  for (int run = 0; run < 2; ++run) {
    World w;
    auto* s = w.CreateObject("speaker")->AddComponent<AudioSource>();
    // Live was asked for, but the unknown driver cannot be opened, so the system reports the
    // backend it fell back to.
    EXPECT_EQ(w.GetSystem<AudioSystem>().Backend(), AudioBackend::Silent);
    s->PlayOneShot(Dc(0.5f, 0.5f));
    VirtualClock clock(60);
    // 20 frames are about 0.33 s, so the 0.5 s one-shot must still be counted.
    w.RunFrames(20, clock);
    EXPECT_EQ(s->OneShotCount(), 1) << "the silent fallback keeps time";
  }
  EXPECT_EQ(told(), 1) << "once per run of the program";
  AudioSystem::SetPreferredBackend(AudioBackend::Silent);
  // A variable that was unset is removed again instead of being left empty, so later tests find
  // the environment as it was.
  if (saved) setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
}
