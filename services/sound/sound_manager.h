#pragma once
// Music and sound effects with their stored on/off preferences. Each Sound slot
// counts its own plays in progress, so a burst of the same effect is capped at
// maxSimultaneousSounds and the overlapping plays get quieter instead of clipping.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/routine/routine.h"
#include "engine/core/service_registry.h"
#include "game/core/services.h"

namespace Korvo {

// One effect or music track. The count is shared by every caller of the slot.
struct Sound {
  eng::AudioClipPtr clip;  // may be empty
  int simultaneousPlayCount = 0;
};

enum class PlayingState : int32_t { Playing = 0, Paused = 1, Stopped = 2 };

class SoundManager : public eng::Component, public core::SoundService {
 public:
  static SoundManager* Instance() { return eng::Services::Get<SoundManager>(); }
  static eng::Event<bool> MusicStatusChanged;  // isOn
  static eng::Event<bool> SoundStatusChanged;  // isOn
  // A play of an effect got through the overlap limit and started.
  static eng::Event<const Sound&> SoundStarted;

  // How many plays of one Sound may overlap; a play over the limit is dropped.
  int maxSimultaneousSounds = 0;

  Sound background;  // the music
  Sound button, coin, gameOver, tick, rewarded, unlock, hitCar, hitGold, nitro, nitroReverse, jump, squeeze,
      Wiuw, Turn, Rocket;

  eng::Ref<eng::AudioSource> bgmSource;
  eng::Ref<eng::AudioSource> sfxSource;
  eng::Ref<eng::AudioSource> specialSfxSource;  // optional

  PlayingState musicState = PlayingState::Stopped;

  SoundManager() = default;
  // A copy starts with no plays in progress.
  SoundManager(const SoundManager& o);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // The road's effects, played as game code plays them (sound, false, true, 1).
  void Play(core::Sound sound) override;
  void PlayBackgroundMusic() override { PlayMusic(background, true); }
  void StopBackgroundMusic() override {
    if (background.clip) StopMusic();
  }

  // Starts CRPlaySound on this service. Game code passes (sound, false, true, 1).
  void PlaySound(Sound& sound, bool isSpecialSound = false, bool autoScaleVolume = true,
                 float maxVolumeScale = 1.0f);
  // The play routine: plays once, holds one overlap count for 0.7 x the clip's
  // length (1 s without a clip) in game time, then lets it go. Start it on this
  // service (StartRoutine), as PlaySound does.
  eng::Routine CRPlaySound(Sound& sound, bool isSpecialSound = false, bool autoScaleVolume = true,
                           float maxVolumeScale = 1.0f);

  void PlayMusic(Sound& music, bool loop = true);
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();

  bool IsMusicOff() const;
  void SetMusicOn(bool isOn);
  void ToggleMusic();
  bool IsSoundOff() const;
  void SetSoundOn(bool isOn);
  void ToggleSound();

  // The sixteen slots in their scene order, background first.
  static constexpr int kSlotCount = 16;
  Sound* Slot(int index);
  static const char* SlotName(int index);

 private:
  bool isInstance_ = false;
};

}  // namespace Korvo
