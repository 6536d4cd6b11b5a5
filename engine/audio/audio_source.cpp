/*
 * Turns calls on a scene object's source into work on the world's AudioSystem, which owns the
 * voices. The source holds its settings and one voice id for the main clip; the id is looked up
 * afresh on each use, so a stale or zero id just finds nothing. One-shots are not remembered here
 * and are reached through the system by their owner. Starting a sound gets the system from the
 * world, while the other calls only look for an existing one.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace eng {

// voice_ keeps its default of 0: a copied id would let the copy stop or seek the original's sound.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      mute_(o.mute_),
      playOnAwake_(o.playOnAwake_) {}

AudioSystem* AudioSource::System() const {
  World* w = World::CurrentOrNull();
  return w ? w->FindSystem<AudioSystem>() : nullptr;
}

bool AudioSource::CanPlay(const char* what) const {
  const GameObject* go = gameObject();
  if (go && go->ActiveInHierarchy() && Enabled() && !go->IsDestroying()) return true;
  if (toldInactive_) return false;
  toldInactive_ = true;
  LogWarning("audio: %s on '%s' ignored: the source is not active and enabled", what, go ? Name().c_str() : "?");
  return false;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  if (AudioSystem* s = System())
    if (auto* v = s->Find(voice_)) s->Release(*v);
  voice_ = 0;
  clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  loop_ = loop;
  if (AudioSystem* s = System())
    if (auto* v = s->Find(voice_); v && !s->Ended(*v)) {
      // Must come before the flag changes, while the position is still wrapped as a loop. At 250
      // frames into a looping clip of 100, playback goes on from 50; without this it would count
      // as ended at once.
      s->Rebase(*v);
      v->loop = loop;
    }
}

void AudioSource::SetVolume(float volume) { volume_ = volume >= 0 ? std::min(volume, 1.0f) : 0.0f; }

void AudioSource::SetPitch(float pitch) {
  // Written as a negation so that NaN lands here too; the clamp below would let it through.
  if (!(pitch > 0)) pitch = 0.05f;
  pitch = std::clamp(pitch, 0.05f, 4.0f);
  if (pitch == pitch_) return;
  pitch_ = pitch;
  if (AudioSystem* s = System()) s->SetPitch(*this, pitch);
}

void AudioSource::Play() {
  if (!clip_ || !CanPlay("Play")) return;
  AudioSystem& s = GetWorld().GetSystem<AudioSystem>();
  if (auto* v = s.Find(voice_)) s.Release(*v);
  voice_ = s.Start(*this, clip_, 1.0f, false);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
  if (!clip || !CanPlay("PlayOneShot")) return;
  if (!(volumeScale > 0)) return;  // silent or not a number: nothing to hear
  GetWorld().GetSystem<AudioSystem>().Start(*this, std::move(clip), volumeScale, true);
}

void AudioSource::Pause() {
  if (AudioSystem* s = System()) s->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* s = System()) s->SetPaused(*this, false);
}

void AudioSource::Stop() {
  if (AudioSystem* s = System()) s->StopAll(*this);
  // A voice that is fading out can still be found by its id, so keeping it would make IsPlaying
  // report true after the stop.
  voice_ = 0;
}

bool AudioSource::IsPlaying() const {
  const AudioSystem* s = System();
  const auto* v = s ? s->Find(voice_) : nullptr;
  return v && !v->paused && !s->Ended(*v);
}

bool AudioSource::IsPaused() const {
  const AudioSystem* s = System();
  const auto* v = s ? s->Find(voice_) : nullptr;
  return v && v->paused;
}

float AudioSource::Time() const {
  const AudioSystem* s = System();
  const auto* v = s ? s->Find(voice_) : nullptr;
  if (!v || s->Ended(*v)) return 0;
  double pos = s->Position(*v);
  const double frames = double(v->clip->Frames());
  if (v->loop) pos = std::fmod(pos, frames);
  return float(pos / v->clip->SampleRate());
}

void AudioSource::SetTime(float seconds) {
  AudioSystem* s = System();
  auto* v = s ? s->Find(voice_) : nullptr;
  if (!v || s->Ended(*v)) return;
  const double frames = double(v->clip->Frames());
  double pos = std::isfinite(seconds) ? double(seconds) * v->clip->SampleRate() : 0.0;
  // Stops at the last frame, not the end: 5 s into a 2 s clip at 44100 Hz gives frame 88199, so
  // the voice is not ended by the seek itself.
  pos = std::clamp(pos, 0.0, std::max(0.0, frames - 1));
  v->basePos = pos;
  v->baseTime = eng::Time::RealTime();
  // The mixer follows its own playhead and only jumps when this number changes.
  ++v->sync;
}

int AudioSource::OneShotCount() const {
  const AudioSystem* s = System();
  return s ? s->OneShotCount(*this) : 0;
}

// The mixer comes up with the first source rather than with the first sound, so
// that it is not made halfway through another system's work of a frame.
void AudioSource::OnCreate() { GetWorld().GetSystem<AudioSystem>(); }

void AudioSource::OnEnable() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace eng
