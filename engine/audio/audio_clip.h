#pragma once
// A sound in memory: float PCM, mono or stereo (interleaved), at its own sample rate.
// Clips are immutable once made and shared by every source that plays them.
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  // Null (and an error in the log) when the layout is impossible: channels other
  // than 1 or 2, a rate that is not positive, or a sample count that does not fill
  // whole frames. Samples that are not finite are stored as 0 so one bad value
  // cannot poison the whole mix.
  static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                           int sampleRate);

  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  // Sample frames (one sample per channel each).
  size_t Frames() const { return frames_; }
  // Seconds.
  float Length() const { return float(double(frames_) / sampleRate_); }
  std::span<const float> Samples() const { return samples_; }

 private:
  AudioClip() = default;
  std::string name_;
  std::vector<float> samples_;
  size_t frames_ = 0;
  int channels_ = 1;
  int sampleRate_ = 44100;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
