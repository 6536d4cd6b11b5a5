/*
 * Checks raw samples and wraps them in a shared clip. A bad layout or rate is logged and yields
 * null, so callers must test the result; non-finite samples are only silenced.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

#include "engine/app/log.h"

namespace eng {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int sampleRate) {
  if (channels != 1 && channels != 2) {
    LogError("audio clip '%s': %d channels; only mono and stereo are supported", name.c_str(), channels);
    return nullptr;
  }
  if (sampleRate <= 0) {
    LogError("audio clip '%s': sample rate %d is not positive", name.c_str(), sampleRate);
    return nullptr;
  }
  // Stereo samples are counted in pairs: 5 samples on 2 channels would leave half a frame.
  if (samples.size() % size_t(channels) != 0) {
    LogError("audio clip '%s': %zu samples do not make whole %d-channel frames", name.c_str(), samples.size(),
             channels);
    return nullptr;
  }
  size_t bad = 0;
  for (float& s : samples)
    if (!std::isfinite(s)) {
      s = 0;
      ++bad;
    }
  if (bad) LogWarning("audio clip '%s': %zu samples were not finite and were silenced", name.c_str(), bad);

  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  // Must come before the move below, which takes the samples away. 44100 stereo samples make 22050
  // frames.
  clip->frames_ = samples.size() / size_t(channels);
  clip->samples_ = std::move(samples);
  clip->channels_ = channels;
  clip->sampleRate_ = sampleRate;
  return clip;
}

}  // namespace eng
