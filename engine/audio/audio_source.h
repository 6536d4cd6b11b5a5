#pragma once
// Plays clips on a scene object. One main clip (Play / Pause / UnPause / Stop, a
// playback position, looping) plus any number of fire-and-forget one-shots that
// overlap whatever already plays. Volume, mute and pitch apply to all of them; a
// muted source stays silent but its clips keep moving on in time.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace eng {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // Copies the settings only: an instance starts silent.
  AudioSource(const AudioSource& o);
  AudioSource& operator=(const AudioSource&) = delete;

  const AudioClipPtr& Clip() const { return clip_; }
  // A different clip stops the one playing.
  void SetClip(AudioClipPtr clip);
  bool IsLooping() const { return loop_; }
  void SetLoop(bool loop);
  bool IsMuted() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0-1
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // playback speed, clamped to 0.05-4
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // Starts the clip from the beginning (restarting it if it plays or is paused).
  // Needs the object active and the source enabled.
  void Play();
  // Pause and UnPause hold and release everything the source plays, one-shots too.
  void Pause();
  void UnPause();
  // Silences the source: the clip and its one-shots end, the position goes back to 0.
  void Stop();
  // The main clip is playing (not paused, not finished); one-shots do not count.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Position of the main clip in seconds (0 when it is not playing or paused).
  float Time() const;
  // Seeks the playing or paused clip; clamped into the clip.
  void SetTime(float seconds);

  // Plays `clip` once at `volumeScale` times the source's volume, alongside whatever
  // the source already plays. A null clip plays nothing.
  void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
  // One-shots of this source still sounding (paused ones included).
  int OneShotCount() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  AudioSystem* System() const;  // null while no system exists
  bool CanPlay(const char* what) const;

  AudioClipPtr clip_;
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, mute_ = false, playOnAwake_ = false;
  uint32_t voice_ = 0;  // the main clip's voice
  mutable bool toldInactive_ = false;  // the "not active" warning comes once per source
};

}  // namespace eng
