#pragma once
// The mixing core shared by the device callback and the silent backend. The main
// thread fills one command per voice slot each frame; the mixer keeps its own
// playhead per slot and only jumps to the commanded position when the voice is new
// or was explicitly moved (play, seek), so the device stream stays continuous while
// the game clock and the sound card tick at slightly different rates.
//
// Plain data only: mixing never allocates, locks or logs.
#include <array>
#include <cstdint>

namespace eng::audio {

inline constexpr int kMaxVoices = 64;
inline constexpr int kOutputChannels = 2;
// Gain changes (volume, mute, pause, stop) glide over this many output frames
// instead of clicking.
inline constexpr int kGainRampFrames = 64;
// The master's limiter: the mix passes untouched while its peaks stay under the knee;
// louder peaks are bent smoothly toward the ceiling (-1.2 dBFS), never past it, and
// the gain comes back over about 150 ms (at 48 kHz) once they are gone.
inline constexpr float kLimiterKnee = 0.75f;
inline constexpr float kLimiterCeiling = 0.87f;
inline constexpr float kLimiterRelease = 0.99986f;  // per output frame

struct VoiceCommand {
  uint32_t id = 0;          // 0 = slot empty
  uint32_t sync = 0;        // a change makes the playhead jump to `position`
  const float* samples = nullptr;
  int64_t frames = 0;       // clip frames
  int channels = 1;
  double position = 0;      // clip frames
  double step = 1;          // clip frames per output frame (rate ratio times pitch)
  float gain = 0;           // everything folded in: master, source volume, mute, one-shot scale
  bool loop = false;
  bool paused = false;
};

struct Playhead {
  uint32_t id = 0, sync = 0;
  double position = 0;
  float gain = 0;
  bool done = false;
};

struct MixState {
  std::array<VoiceCommand, kMaxVoices> commands{};
  std::array<Playhead, kMaxVoices> heads{};
  // Every playhead takes its commanded position on the next mix (the silent backend
  // has no stream of its own to keep continuous).
  bool resyncAll = false;
  float limiterPeak = 0;  // the limiter's held peak, falling at kLimiterRelease
};

// Overwrites `out` with `frames` interleaved stereo frames and advances the playheads.
// The sum goes through the limiter: every sample ends within the ceiling.
void MixVoices(MixState& state, float* out, int frames);

}  // namespace eng::audio
