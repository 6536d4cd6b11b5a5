#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::audio {
namespace {

// Moves a playhead `frames` output frames on without producing sound (muted voices
// keep their place).
void Skip(const VoiceCommand& c, Playhead& h, int frames) {
  h.position += c.step * frames;
  const double len = double(c.frames);
  if (h.position >= len) {
    if (c.loop) h.position = std::fmod(h.position, len);
    else h.done = true;
  }
}

// Adds `frames` frames of the voice into `out`, its gain gliding from the last
// block's level to `target`.
template <int Channels>
void Render(const VoiceCommand& c, Playhead& h, float* out, int frames, float target) {
  const float* s = c.samples;
  const int64_t n = c.frames;
  const double len = double(n);
  const float g0 = h.gain, g1 = target;
  // A block shorter than the ramp squeezes the whole glide into itself, so the target is reached
  // by its end. From 1 to 0 over 64 frames, the first frame has gain 63/64 and the last 0.
  const int ramp = g0 == g1 ? 0 : std::min(frames, kGainRampFrames);
  double pos = h.position;
  for (int f = 0; f < frames; ++f) {
    const float g = f < ramp ? g0 + (g1 - g0) * float(f + 1) / float(ramp) : g1;
    const int64_t i0 = int64_t(pos);
    int64_t i1 = i0 + 1;
    // Past the last frame a loop blends into its first one, and other clips hold the last; either
    // way the read stays inside the clip.
    if (i1 >= n) i1 = c.loop ? 0 : i0;
    const float t = float(pos - double(i0));
    if constexpr (Channels == 1) {
      const float v = s[i0] + (s[i1] - s[i0]) * t;
      out[2 * f] += g * v;
      out[2 * f + 1] += g * v;
    } else {
      const float l = s[2 * i0] + (s[2 * i1] - s[2 * i0]) * t;
      const float r = s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * t;
      out[2 * f] += g * l;
      out[2 * f + 1] += g * r;
    }
    pos += c.step;
    if (pos >= len) {
      if (!c.loop) {
        h.done = true;
        break;
      }
      pos = std::fmod(pos, len);
    }
  }
  h.position = pos;
}

// Both channels share one gain, so the stereo picture stays put. The held peak jumps
// up at once (no sample gets past the ceiling) and falls back slowly (no pumping).
void Limit(float& held, float* out, int frames) {
  constexpr float kRange = kLimiterCeiling - kLimiterKnee;
  float peak = held;
  for (int f = 0; f < frames; ++f) {
    float& l = out[2 * f];
    float& r = out[2 * f + 1];
    // A sample that is not a number would poison the held peak for good.
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
    peak = std::max(std::max(std::abs(l), std::abs(r)), peak * kLimiterRelease);
    if (peak > kLimiterKnee) {
      const float g = (kLimiterKnee + kRange * std::tanh((peak - kLimiterKnee) / kRange)) / peak;
      l *= g;
      r *= g;
    }
  }
  held = peak > 1e-6f ? peak : 0.0f;  // no denormals after a long silence
}

}  // namespace

void MixVoices(MixState& state, float* out, int frames) {
  if (frames <= 0) return;
  std::memset(out, 0, sizeof(float) * size_t(frames) * kOutputChannels);
  const bool resync = state.resyncAll;
  state.resyncAll = false;

  for (int i = 0; i < kMaxVoices; ++i) {
    const VoiceCommand& c = state.commands[size_t(i)];
    Playhead& h = state.heads[size_t(i)];
    if (!c.id || !c.samples || c.frames <= 0 || !(c.step > 0)) {
      h.id = 0;
      continue;
    }
    if (h.id != c.id || h.sync != c.sync || resync) {
      if (h.id != c.id) h.gain = c.paused ? 0.0f : c.gain;  // a new voice starts at its level
      h.id = c.id;
      h.sync = c.sync;
      h.position = c.position;
      h.done = false;
    }
    if (h.done || (c.paused && h.gain == 0)) continue;
    const double len = double(c.frames);
    if (!(h.position >= 0)) h.position = 0;
    if (h.position >= len) {
      if (!c.loop) {
        h.done = true;
        continue;
      }
      h.position = std::fmod(h.position, len);
    }
    // A pause fades out over one short ramp and then holds its place.
    const float target = c.paused ? 0.0f : c.gain;
    const int n = c.paused ? std::min(frames, kGainRampFrames) : frames;
    if (h.gain == 0 && target == 0) {
      Skip(c, h, n);
    } else if (c.channels == 2) {
      Render<2>(c, h, out, n, target);
    } else {
      Render<1>(c, h, out, n, target);
    }
    h.gain = target;
  }

  Limit(state.limiterPeak, out, frames);
}

}  // namespace eng::audio
