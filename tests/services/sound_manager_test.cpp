/*
 * Drives a SoundManager through simulated frames and checks play counts, music state and stored
 * preferences. Build() wires the manager to its audio sources and runs one frame; a test then
 * calls the manager, advances game time at 50 frames a second and reads the result from the slot's
 * count, the sources or the mixed output. A play is a routine that holds one count of its slot for
 * a while, so most timing checks are frame counts on either side of the moment of release. The two
 * preferences live in the store, so they outlast the world and are applied again by the next
 * manager.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "content/services_content.h"
#include "engine/audio/audio_source.h"
#include "tests/services/fixture.h"

using Korvo::PlayingState;
using Korvo::Sound;
using Korvo::SoundManager;

namespace {
// A clip that holds one value: the mix then reads back the gain it was played at.
eng::AudioClipPtr Flat(float seconds, float value = 0.2f) {
  // One channel at 1000 samples a second, so the sample count follows from the length: Flat(0.5f)
  // holds 500 samples.
  return eng::AudioClip::Create("flat", std::vector<float>(size_t(seconds * 1000), value), 1, 1000);
}
}  // namespace

// The pointers below refer to components owned by the world. After a new world they are stale
// until Build() runs again.
class SoundTest : public ServicesTest {
 protected:
  // The object stays inactive until the sources are assigned, because the manager mutes them from
  // the stored preferences as it starts. Without withSpecial the third source is null, which the
  // manager has to accept.
  void Build(bool withSpecial = true) {
    eng::GameObject* go = world->CreateObject("SoundManager");
    go->SetActive(false);
    sm = go->AddComponent<SoundManager>();
    SoundTuning().Apply(*sm);  // the shipped overlap limit
    auto source = [&](const char* name) { return world->CreateObject(name, go)->AddComponent<eng::AudioSource>(); };
    bgm = source("Music");
    sfx = source("Effects");
    special = withSpecial ? source("SpecialEffects") : nullptr;
    sm->bgmSource = bgm;
    sm->sfxSource = sfx;
    sm->specialSfxSource = special;
    go->SetActive(true);
    Frames(1);
  }
  // Level of the mix once every gain glide has settled.
  float Level() {
    // Room for 512 stereo frames, left and right interleaved. Index 1022 is then the left sample
    // of the last frame, where a gain glide has had the longest time to end.
    std::vector<float> out(2 * 512);
    world->GetSystem<eng::AudioSystem>().Mix(out.data(), 512);
    return out[out.size() - 2];
  }
  SoundManager* sm = nullptr;
  eng::AudioSource *bgm = nullptr, *sfx = nullptr, *special = nullptr;
};

TEST_F(SoundTest, OverlapLimitDropsPlaysBeyondItAndReleasesAfterSevenTenthsOfTheClip) {
  Build();
  sm->coin.clip = Flat(1.0f);
  // Eight plays against a limit of seven.
  for (int i = 0; i < 8; ++i) sm->PlaySound(sm->coin);
  EXPECT_EQ(sm->coin.simultaneousPlayCount, 7);
  EXPECT_EQ(sfx->OneShotCount(), 7);  // the eighth was dropped, not queued

  // A 1 s clip gives its count back at 0.7 s. 30 frames of 0.02 s stop just short of that, so
  // another play is still refused; six more reach 0.72 s and free all seven at once.
  Frames(30);  // 0.6 s
  EXPECT_EQ(sm->coin.simultaneousPlayCount, 7);
  sm->PlaySound(sm->coin);
  EXPECT_EQ(sfx->OneShotCount(), 7);
  Frames(6);  // 0.72 s: released
  EXPECT_EQ(sm->coin.simultaneousPlayCount, 0);
  sm->PlaySound(sm->coin);
  EXPECT_EQ(sm->coin.simultaneousPlayCount, 1);

  // The limit is per slot: another sound is not held back by this one.
  sm->hitGold.clip = Flat(0.5f);
  sm->PlaySound(sm->hitGold);
  EXPECT_EQ(sm->hitGold.simultaneousPlayCount, 1);
}

TEST_F(SoundTest, OverlappingPlaysAreScaledDownByTheirCount) {
  Build();
  // Long enough that no play is released or ends during the three frames of this test.
  sm->coin.clip = Flat(2.0f);
  sm->PlaySound(sm->coin);
  Frames(1);
  const float one = Level();
  // A silent mix would let the comparisons below pass as 0 against 0, so the test stops here if
  // nothing is heard.
  ASSERT_GT(one, 0.05f);
  sm->PlaySound(sm->coin);  // second overlapping play: half of maxVolumeScale
  Frames(1);
  // The first play at full level plus the second at half makes 1.5 times the single level.
  EXPECT_NEAR(Level(), 1.5f * one, 0.01f);
  // The 0.5 is used as it stands, so the sum rises from 1.5 to 2.0 times the single level.
  sm->StartRoutine(sm->CRPlaySound(sm->coin, false, false, 0.5f));  // no auto scaling
  Frames(1);
  EXPECT_NEAR(Level(), 2.0f * one, 0.01f);
}

TEST_F(SoundTest, SoundWithoutClipHoldsOneCountForASecondOfGameTime) {
  Build();
  sm->StartRoutine(sm->CRPlaySound(sm->tick));
  EXPECT_EQ(sm->tick.simultaneousPlayCount, 1);
  EXPECT_EQ(sfx->OneShotCount(), 0);
  eng::Time::SetTimeScale(0);  // paused game: the count stays
  // Two seconds' worth of frames, but at time scale 0 no game time passes.
  Frames(100);
  EXPECT_EQ(sm->tick.simultaneousPlayCount, 1);
  eng::Time::SetTimeScale(1);
  // 45 frames make 0.9 s, so the count is still held. The ten after them bring it to 1.1 s, past
  // the one second.
  Frames(45);
  EXPECT_EQ(sm->tick.simultaneousPlayCount, 1);
  Frames(10);
  EXPECT_EQ(sm->tick.simultaneousPlayCount, 0);
}

TEST_F(SoundTest, SpecialPlaysUseTheSecondSourceWhenThereIsOne) {
  Build(true);
  sm->nitro.clip = Flat(1.0f);
  sm->PlaySound(sm->nitro, true, true, 1);
  EXPECT_EQ(special->OneShotCount(), 1);
  EXPECT_EQ(sfx->OneShotCount(), 0);

  // A fresh world is needed because a second SoundManager beside the first would be removed as a
  // duplicate.
  NewWorld();
  Build(false);
  sm->nitro.clip = Flat(1.0f);
  sm->PlaySound(sm->nitro, true, true, 1);
  EXPECT_EQ(sfx->OneShotCount(), 1);
}

TEST_F(SoundTest, AStoppedPlayGivesItsCountBack) {
  Build();
  sm->coin.clip = Flat(1.0f);
  sm->PlaySound(sm->coin);
  sm->PlaySound(sm->coin);
  // The routine that would give the count back later is ended here, so the count has to return
  // with it. Otherwise the slot would stay partly used up and in the end refuse plays.
  sm->StopAllRoutines();
  EXPECT_EQ(sm->coin.simultaneousPlayCount, 0);
}

TEST_F(SoundTest, MusicStates) {
  Build();
  sm->background.clip = Flat(10.0f);
  enum Op { Play, Pause, Resume, Stop };
  // The rows form one sequence: each step starts from the state the one before it left, so moving
  // or removing a row changes what the later ones test.
  struct Step {
    Op op;
    PlayingState state;
    bool playing, paused;
  } steps[] = {
      {Pause, PlayingState::Stopped, false, false},   // nothing to pause
      {Resume, PlayingState::Stopped, false, false},  // nothing to resume
      {Play, PlayingState::Playing, true, false},
      {Pause, PlayingState::Paused, false, true},
      {Pause, PlayingState::Paused, false, true},
      {Resume, PlayingState::Playing, true, false},
      {Play, PlayingState::Playing, true, false},  // restarts the track
      {Stop, PlayingState::Stopped, false, false},
      {Play, PlayingState::Playing, true, false},
      {Pause, PlayingState::Paused, false, true},
      {Stop, PlayingState::Stopped, false, false},  // from any state
  };
  int i = 0;
  for (const Step& s : steps) {
    // Moves the track on by 0.1 s before each step. Without it, a Play that failed to restart the
    // music could still show time 0.
    Frames(5);
    switch (s.op) {
      case Play: sm->PlayMusic(sm->background, true); break;
      case Pause: sm->PauseMusic(); break;
      case Resume: sm->ResumeMusic(); break;
      case Stop: sm->StopMusic(); break;
    }
    EXPECT_EQ(sm->musicState, s.state) << "step " << i;
    EXPECT_EQ(bgm->IsPlaying(), s.playing) << "step " << i;
    EXPECT_EQ(bgm->IsPaused(), s.paused) << "step " << i;
    if (s.op == Play) {
      EXPECT_TRUE(bgm->IsLooping());
      EXPECT_EQ(bgm->Time(), 0.0f) << "step " << i;
    }
    ++i;
  }
}

TEST_F(SoundTest, ToggleMusicPausesWithTheMuteAndResumesWhereItWas) {
  Build();
  sm->background.clip = Flat(10.0f);

  sm->ToggleMusic();  // stopped: only the preference and the mute change
  EXPECT_TRUE(sm->IsMusicOff());
  EXPECT_TRUE(bgm->IsMuted());
  EXPECT_EQ(sm->musicState, PlayingState::Stopped);
  EXPECT_FALSE(bgm->IsPlaying());
  sm->ToggleMusic();
  EXPECT_FALSE(sm->IsMusicOff());
  EXPECT_FALSE(bgm->IsMuted());
  EXPECT_EQ(sm->musicState, PlayingState::Stopped);

  sm->PlayMusic(sm->background, true);
  // One second of music, so the position saved below is well past 0.5 s.
  Frames(50);
  sm->ToggleMusic();
  EXPECT_EQ(sm->musicState, PlayingState::Paused);
  EXPECT_TRUE(bgm->IsMuted());
  const float at = bgm->Time();
  EXPECT_GT(at, 0.5f);
  // Another second while paused. Had the toggle only muted the source, the position would now be
  // near 2 s and fail the check at the end.
  Frames(50);
  sm->ToggleMusic();
  EXPECT_EQ(sm->musicState, PlayingState::Playing);
  EXPECT_FALSE(bgm->IsMuted());
  EXPECT_NEAR(bgm->Time(), at, 0.05f);
}

TEST_F(SoundTest, PreferencesRaiseEventsOnlyWhenTheStoredNumberChanges) {
  Build();
  std::vector<bool> music, sound;
  SoundManager::MusicStatusChanged.Subscribe([&](bool on) { music.push_back(on); });
  SoundManager::SoundStatusChanged.Subscribe([&](bool on) { sound.push_back(on); });

  sm->SetSoundOn(true);  // already on (absent key reads as on)
  EXPECT_TRUE(sound.empty());
  sm->SetSoundOn(false);
  // The event carries the new state, so false means switched off.
  EXPECT_EQ(sound, std::vector<bool>{false});
  EXPECT_EQ(eng::Store::GetInt("SoundPreference", -1), 0);
  EXPECT_TRUE(sfx->IsMuted());
  EXPECT_TRUE(special->IsMuted());
  // Each preference mutes only its own sources: sound covers effects and special effects, music
  // only the music source.
  EXPECT_FALSE(bgm->IsMuted());
  sm->ToggleSound();
  EXPECT_EQ(sound, (std::vector<bool>{false, true}));
  EXPECT_FALSE(sfx->IsMuted());
  EXPECT_FALSE(special->IsMuted());

  sm->SetMusicOn(false);
  // The second call stores the same number and so raises no second event.
  sm->SetMusicOn(false);
  EXPECT_EQ(music, std::vector<bool>{false});
  EXPECT_TRUE(bgm->IsMuted());
  EXPECT_FALSE(sfx->IsMuted());
}

TEST_F(SoundTest, StoredPreferencesAreAppliedBeforeTheFirstFrame) {
  struct Case {
    const char* name;
    int music, sound;     // stored values; -1 = absent, -2 = stored as text
    bool musicMuted, soundMuted;
    int musicEvents;      // a value other than 0 and 1 is rewritten once
  } cases[] = {
      {"empty store", -1, -1, false, false, 0},
      {"both off", 0, 0, true, true, 0},
      {"music off", 0, 1, true, false, 0},
      {"odd number counts as on", 5, 1, false, false, 1},
      {"text counts as on", -2, -2, false, false, 0},
  };
  for (const Case& c : cases) {
    // The old manager goes before the store is cleared, and the new one starts only after the
    // case's values are in.
    NewWorld();
    eng::Store::DeleteAll();
    // Any other negative value, here -1, writes nothing and leaves the key absent.
    auto put = [](const char* key, int v) {
      if (v == -2) eng::Store::SetString(key, "yes");
      else if (v >= 0) eng::Store::SetInt(key, v);
    };
    put("MusicPreference", c.music);
    put("SoundPreference", c.sound);
    int events = 0;
    // Subscribed before Build(), since the event for an odd number is raised while the manager
    // starts. It is dropped right after, because the callback refers to a counter local to this
    // pass.
    const auto token = SoundManager::MusicStatusChanged.Subscribe([&](bool) { ++events; });
    Build();
    SoundManager::MusicStatusChanged.Unsubscribe(token);
    EXPECT_EQ(bgm->IsMuted(), c.musicMuted) << c.name;
    EXPECT_EQ(sfx->IsMuted(), c.soundMuted) << c.name;
    EXPECT_EQ(special->IsMuted(), c.soundMuted) << c.name;
    EXPECT_EQ(events, c.musicEvents) << c.name;
    EXPECT_EQ(sm->musicState, PlayingState::Stopped) << c.name;
  }
}

TEST_F(SoundTest, PreferencesPersistAcrossARestart) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("stompede-sound-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(eng::Store::Open(dir.string()));
  Build();
  sm->ToggleMusic();
  sm->ToggleSound();
  // The world goes first, so the manager is gone before the store it uses closes.
  world.reset();
  eng::Store::Close();  // the application ends

  ASSERT_TRUE(eng::Store::Open(dir.string()));
  NewWorld();
  Build();
  EXPECT_TRUE(sm->IsMusicOff());
  EXPECT_TRUE(sm->IsSoundOff());
  EXPECT_TRUE(bgm->IsMuted());
  EXPECT_TRUE(sfx->IsMuted());
  // World, store, directory, in this order: the files are deleted only once nothing has them open.
  world.reset();
  eng::Store::Close();
  std::filesystem::remove_all(dir);
}
