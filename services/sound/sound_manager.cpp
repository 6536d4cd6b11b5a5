/*
 * Plays effects and music through three audio sources and keeps the player's on/off choices in the
 * store. An effect runs as a routine that takes one overlap count of its Sound, plays, and gives
 * the count back after part of the clip's length; music goes straight to its source, with
 * musicState recording what was asked for. The preferences only mute sources, so effects and music
 * are still started while they are off. OnStart must run on the surviving instance before the
 * stored choices reach the sources.
 */
#include "services/sound/sound_manager.h"

#include "engine/app/log.h"
#include "engine/store/store.h"
#include "services/singleton.h"
#include "game/core/store_keys.h"

namespace Korvo {

eng::Event<bool> SoundManager::MusicStatusChanged;
eng::Event<const Sound&> SoundManager::SoundStarted;
eng::Event<bool> SoundManager::SoundStatusChanged;

namespace {
// Index i here must name the Sound that Slot(i) returns: the two tables are matched by position
// only.
constexpr const char* kSlotNames[SoundManager::kSlotCount] = {
    "background", "button", "coin",    "gameOver", "tick",    "rewarded", "unlock", "hitCar",
    "hitGold",    "nitro",  "nitroReverse", "jump", "squeeze", "Wiuw",    "Turn",   "Rocket"};

// Gives the overlap count back however the routine ends: run out, or stopped with
// its owner.
struct PlayHold {
  Sound* sound;
  ~PlayHold() { --sound->simultaneousPlayCount; }
};
}  // namespace

// The fields are listed by hand, so a new slot or source needs its line here. musicState and
// isInstance_ are left out on purpose: the copy begins Stopped and has claimed nothing.
SoundManager::SoundManager(const SoundManager& o)
    : eng::Component(o),
      maxSimultaneousSounds(o.maxSimultaneousSounds),
      background(o.background),
      button(o.button),
      coin(o.coin),
      gameOver(o.gameOver),
      tick(o.tick),
      rewarded(o.rewarded),
      unlock(o.unlock),
      hitCar(o.hitCar),
      hitGold(o.hitGold),
      nitro(o.nitro),
      nitroReverse(o.nitroReverse),
      jump(o.jump),
      squeeze(o.squeeze),
      Wiuw(o.Wiuw),
      Turn(o.Turn),
      Rocket(o.Rocket),
      bgmSource(o.bgmSource),
      sfxSource(o.sfxSource),
      specialSfxSource(o.specialSfxSource) {
  // Copying a Sound copies its count too. The routines that would lower it belong to the original,
  // so an inherited count would use up the copy's limit for good.
  for (int i = 0; i < kSlotCount; ++i) Slot(i)->simultaneousPlayCount = 0;
}

void SoundManager::OnCreate() {
  isInstance_ = ClaimSingleton<SoundManager, core::SoundService>(this, DuplicateRemoval::AtOnce);
}

void SoundManager::OnStart() {
  if (!isInstance_) return;
  // Writes the stored choice back to itself to set the mute on the sources; with 0 or 1 stored, or
  // nothing, no event is raised.
  SetMusicOn(!IsMusicOff());
  SetSoundOn(!IsSoundOff());
}

void SoundManager::OnDestroy() {
  ReleaseSingleton<SoundManager, core::SoundService>(this);
}

void SoundManager::Play(core::Sound sound) {
  Sound* s = nullptr;
  switch (sound) {
    case core::Sound::Jump: s = &jump; break;
    case core::Sound::Turn: s = &Turn; break;
    case core::Sound::Gold: s = &hitGold; break;
    case core::Sound::Nitro: s = &nitro; break;
    case core::Sound::Rocket: s = &Rocket; break;
    case core::Sound::NitroReverse: s = &nitroReverse; break;
    case core::Sound::Squeeze: s = &squeeze; break;
    case core::Sound::Hurtle: s = &Wiuw; break;
    case core::Sound::GameOver: s = &gameOver; break;
  }
  // A value outside the cases leaves s null and plays nothing.
  if (s) PlaySound(*s, false, true, 1.0f);
}

Sound* SoundManager::Slot(int i) {
  Sound* slots[kSlotCount] = {&background, &button, &coin,   &gameOver,     &tick, &rewarded, &unlock, &hitCar,
                              &hitGold,    &nitro,  &nitroReverse, &jump, &squeeze, &Wiuw,  &Turn,   &Rocket};
  return i >= 0 && i < kSlotCount ? slots[i] : nullptr;
}

const char* SoundManager::SlotName(int i) { return i >= 0 && i < kSlotCount ? kSlotNames[i] : ""; }

// --- effects ---------------------------------------------------------------------------

void SoundManager::PlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume, float maxVolumeScale) {
  StartRoutine(CRPlaySound(sound, isSpecialSound, autoScaleVolume, maxVolumeScale));
}

// The Sound is held by reference across the wait, so it must outlive the routine.
eng::Routine SoundManager::CRPlaySound(Sound& sound, bool isSpecialSound, bool autoScaleVolume,
                                       float maxVolumeScale) {
  // Leaves before the count is raised and before PlayHold exists, so a dropped play gives nothing
  // back. A limit of 0 drops every play.
  if (sound.simultaneousPlayCount >= maxSimultaneousSounds) co_return;
  ++sound.simultaneousPlayCount;
  PlayHold hold{&sound};

  float volumeScale = maxVolumeScale;
  // The count already includes this play, so it is at least 1: the first plays at full scale, a
  // second overlapping one at 1/2, a third at 1/3.
  if (autoScaleVolume) volumeScale /= float(sound.simultaneousPlayCount);
  eng::AudioSource* source = isSpecialSound && specialSfxSource ? specialSfxSource.Get() : sfxSource.Get();
  if (source && sound.clip) source->PlayOneShot(sound.clip, volumeScale);
  SoundStarted.Raise(sound);

  // A 2 s clip holds its count for 1.4 s, so a play started in its last 0.6 s no longer counts it
  // as overlapping.
  co_await eng::WaitSeconds{sound.clip ? 0.7f * sound.clip->Length() : 1.0f};
}

// --- music -----------------------------------------------------------------------------

void SoundManager::PlayMusic(Sound& music, bool loop) {
  if (eng::AudioSource* bgm = bgmSource.Get()) {
    bgm->SetClip(music.clip);
    bgm->SetLoop(loop);
    bgm->Play();
  } else {
    eng::LogWarning("SoundManager has no music source; the music stays silent");
  }
  // Set even without a source, so pausing, resuming and toggling follow the same states either
  // way.
  musicState = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
  if (musicState != PlayingState::Playing) return;
  if (bgmSource) bgmSource->Pause();
  musicState = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
  if (musicState != PlayingState::Paused) return;
  if (bgmSource) bgmSource->UnPause();
  musicState = PlayingState::Playing;
}

void SoundManager::StopMusic() {
  if (bgmSource) bgmSource->Stop();
  musicState = PlayingState::Stopped;
}

// --- preferences -----------------------------------------------------------------------

bool SoundManager::IsMusicOff() const { return eng::Store::GetInt(Keys::kMusicPreference, 1) == 0; }
bool SoundManager::IsSoundOff() const { return eng::Store::GetInt(Keys::kSoundPreference, 1) == 0; }

void SoundManager::SetMusicOn(bool isOn) {
  // Read before the write below, so that listeners hear only of a real change.
  const int before = eng::Store::GetInt(Keys::kMusicPreference, 1);
  const int now = isOn ? 1 : 0;
  eng::Store::SetInt(Keys::kMusicPreference, now);
  if (bgmSource) bgmSource->SetMute(!isOn);
  if (before != now) MusicStatusChanged.Raise(isOn);
}

void SoundManager::SetSoundOn(bool isOn) {
  const int before = eng::Store::GetInt(Keys::kSoundPreference, 1);
  const int now = isOn ? 1 : 0;
  eng::Store::SetInt(Keys::kSoundPreference, now);
  if (sfxSource) sfxSource->SetMute(!isOn);
  if (specialSfxSource) specialSfxSource->SetMute(!isOn);
  if (before != now) SoundStatusChanged.Raise(isOn);
}

// Switching off pauses as well as mutes, so the track goes on from where it was. Music that was
// stopped stays stopped, and music started while off is already Playing and only needs the unmute.
void SoundManager::ToggleMusic() {
  if (IsMusicOff()) {
    SetMusicOn(true);
    if (musicState == PlayingState::Paused) ResumeMusic();
  } else {
    SetMusicOn(false);
    if (musicState == PlayingState::Playing) PauseMusic();
  }
}

void SoundManager::ToggleSound() { SetSoundOn(IsSoundOff()); }

}  // namespace Korvo
