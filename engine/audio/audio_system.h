#pragma once
// Mixes every AudioSource of the world. One per World (world.GetSystem<AudioSystem>()).
//
// Game-side timing never depends on the sound card: a voice's position is worked out
// from the frame clock's real time, so "is it still playing", seeks and one-shot
// counts behave the same with a device, with SDL's dummy driver and with no sound at
// all. The device callback renders from a per-frame table of voice commands under a
// mutex that the main thread holds only to copy that table.
//
// The backend is chosen when the system is made: live when a device opens, silent
// when asked (headless runs) or when no device opens.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace eng {

class AudioSource;

enum class AudioBackend { Live, Silent };

class AudioSystem final : public System {
 public:
  AudioSystem();
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Which backend systems made from now on try for: Live opens the sound device when
  // one is there (falling back to Silent), Silent never touches it.
  static void SetPreferredBackend(AudioBackend backend);
  static AudioBackend PreferredBackend();
  // Output rate of the silent backend (the live one takes whatever the device gives).
  static constexpr int kSilentRate = 48000;

  // The sound device opens on a thread of its own, off the way to the first frame;
  // until it is there the system runs as the silent backend (game timing never
  // depends on the device). These two wait for the opening to finish.
  AudioBackend Backend() const;
  int OutputRate() const;

  void SetMasterVolume(float volume);  // 0-1
  float MasterVolume() const { return master_; }

  // Voices in flight (main clips and one-shots, paused ones included).
  int VoiceCount() const;

  // Renders the next `frames` interleaved stereo frames of the mix into `out`, from
  // what the sources play at this moment. On the silent backend this is how tests
  // and tools listen; on the live backend the device callback does the same.
  void Mix(float* out, int frames);

  // Output frames rendered so far (device callback and Mix): shows sound is flowing.
  uint64_t MixedFrames() const { return mixedFrames_.load(std::memory_order_relaxed); }

  void Frame(float dt) override;
  void LateFrame() override;

 private:
  friend class AudioSource;

  struct Voice {
    uint32_t id = 0;  // 0 = free
    Ref<AudioSource> source;
    AudioClipPtr clip;
    double basePos = 0;   // clip frames at baseTime
    double baseTime = 0;  // real time when basePos was taken
    double rate = 0;      // clip frames per real second (sample rate times pitch)
    float scale = 1;      // one-shot volume scale
    uint32_t sync = 1;
    double releasedAt = 0;  // real time of the stop, while `releasing`
    bool oneShot = false, loop = false, paused = false;
    // Stopped, but kept in the mix table for a moment so the mixer can fade it out
    // instead of cutting it mid-wave. Belongs to no source any more.
    bool releasing = false;
  };
  // How long a stopped voice keeps its slot for the fade (longer than any device block).
  static constexpr double kReleaseSeconds = 0.1;

  // For AudioSource.
  uint32_t Start(AudioSource& source, AudioClipPtr clip, float scale, bool oneShot);
  Voice* Find(uint32_t id);
  const Voice* Find(uint32_t id) const;
  void Free(Voice& v);     // at once: the slot is empty
  void Release(Voice& v);  // stop with a fade
  double Position(const Voice& v) const;  // clip frames, loops unwrapped
  bool Ended(const Voice& v) const;
  void Rebase(Voice& v);
  void StopAll(const AudioSource& source);
  void SetPaused(const AudioSource& source, bool paused);
  void SetPitch(const AudioSource& source, float pitch);
  int OneShotCount(const AudioSource& source) const;

  // Hands this frame's voice table to the mixer. With `wait` false it never waits for
  // a device block being mixed; the table then goes out on the next frame.
  void Publish(bool wait = true);
  // On the opener thread: SDL's sound start and the device, left paused. Its results
  // go into `opening_` for the game thread to take up at a frame's end.
  void OpenDevice();
  // On the game thread: takes up the opened device (or the reason there is none)
  // once the opener is done; with `wait`, waits for it.
  void TakeUpDevice(bool wait);
  static void Callback(void* self, uint8_t* stream, int len);

  std::array<Voice, audio::kMaxVoices> voices_{};
  // Keeps alive every clip the mix table points at until the next table replaces it.
  std::array<AudioClipPtr, audio::kMaxVoices> published_{};
  std::mutex mixMutex_;
  audio::MixState mix_;  // guarded by mixMutex_
  uint32_t device_ = 0;
  AudioBackend backend_ = AudioBackend::Silent;
  int outRate_ = kSilentRate;
  float master_ = 1;
  uint32_t serial_ = 0;
  double lastMixTime_ = -1;
  bool publishMissed_ = false;
  std::atomic<uint64_t> mixedFrames_{0};
  bool sdlAudio_ = false;
  struct Opening {
    std::thread thread;
    std::atomic<bool> done{false};
    uint32_t device = 0;  // written by the opener before `done`
    int rate = 0, block = 0;
    bool sdlAudio = false;
    bool takenUp = false;  // by the game thread
    std::string failure;   // why no device opened
  };
  std::unique_ptr<Opening> opening_;
};

}  // namespace eng
