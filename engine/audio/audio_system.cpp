#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/audio/audio_source.h"
#include "engine/time/time.h"

namespace eng {
namespace {
// The sound library under SDL on Linux prints its own lines on stderr while it looks
// for a card, even when there is none to find; the game says that once in its own
// words. Its error hook is set through the loaded library itself, when it is there.
void IgnoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibrary() {
#ifdef __EMSCRIPTEN__
  return;  // the page's sound is Web Audio: no library of its own to quiet
#endif
  static const bool done = [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (!set) return false;
    set(&IgnoreSoundLibraryError);
    return true;  // the library stays loaded: SDL opens the same one
  }();
  (void)done;
}

AudioBackend gPreferred = AudioBackend::Live;
bool gToldNoDevice = false;

// Once per run of the program, however many worlds it makes.
void TellNoDevice(const std::string& why) {
  if (gToldNoDevice) return;
  LogWarning("audio: no sound device (%s); the game plays silently", why.c_str());
  gToldNoDevice = true;
}
constexpr int kSlotBits = 6;  // kMaxVoices = 64 slots; the rest of an id is a serial
static_assert((1 << kSlotBits) == audio::kMaxVoices);
}  // namespace

void AudioSystem::SetPreferredBackend(AudioBackend backend) { gPreferred = backend; }
AudioBackend AudioSystem::PreferredBackend() { return gPreferred; }

AudioSystem::AudioSystem() {
  if (gPreferred == AudioBackend::Live) {
    QuietSoundLibrary();
    opening_ = std::make_unique<Opening>();
#ifdef __EMSCRIPTEN__
    OpenDevice();  // no threads in the page; Web Audio opens at once and plays from the first touch
#else
    opening_->thread = std::thread([this] { OpenDevice(); });
#endif
  } else {
    LogDebug("audio: silent backend at %d Hz", outRate_);
  }
}

AudioSystem::~AudioSystem() {
  if (opening_ && opening_->thread.joinable()) opening_->thread.join();
  // A run that ended before the opening was taken up still says there is no device.
  if (opening_ && !opening_->takenUp && !opening_->device) TellNoDevice(opening_->failure);
  if (opening_ && !device_) {
    // Opened after the last frame: nothing was taken up, close what the opener made.
    if (opening_->device) SDL_CloseAudioDevice(opening_->device);
    if (opening_->sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Closing waits for a callback in progress, so nothing reads the clips after this.
  if (device_) SDL_CloseAudioDevice(device_);
  if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioBackend AudioSystem::Backend() const {
  const_cast<AudioSystem*>(this)->TakeUpDevice(true);
  return backend_;
}

int AudioSystem::OutputRate() const {
  const_cast<AudioSystem*>(this)->TakeUpDevice(true);
  return outRate_;
}

void AudioSystem::OpenDevice() {
  Opening& o = *opening_;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    o.failure = SDL_GetError();
    SDL_TLSCleanup();
    o.done.store(true, std::memory_order_release);
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = audio::kOutputChannels;
  want.samples = 512;
  want.callback = [](void* self, Uint8* stream, int len) { Callback(self, stream, len); };
  want.userdata = this;
  // SDL converts format and channel count for us; rate and block size we take as given.
  // The device opens paused: the game thread starts it when it takes it up.
  o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!o.device) {
    o.failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    o.sdlAudio = true;
    o.rate = have.freq > 0 ? have.freq : want.freq;
    o.block = int(have.samples);
  }
  // SDL keeps per-thread state (its error text); this thread ends here.
  SDL_TLSCleanup();
  o.done.store(true, std::memory_order_release);
}

void AudioSystem::TakeUpDevice(bool wait) {
  if (!opening_ || opening_->takenUp) return;
  Opening& o = *opening_;
  if (!o.done.load(std::memory_order_acquire)) {
    if (!wait) return;
    o.thread.join();
  }
  if (o.thread.joinable()) o.thread.join();
  if (!o.device) {
    TellNoDevice(o.failure);
    LogDebug("audio: silent backend at %d Hz", outRate_);
    o.takenUp = true;
    return;
  }
  o.takenUp = true;
  {
    // The rate changes what the next table says; the mixer reads it under the lock.
    std::lock_guard<std::mutex> lock(mixMutex_);
    device_ = o.device;
    sdlAudio_ = o.sdlAudio;
    outRate_ = o.rate;
    backend_ = AudioBackend::Live;
  }
  LogInfo("audio: %s device at %d Hz, %d-frame blocks", SDL_GetCurrentAudioDriver(), outRate_, o.block);
  SDL_PauseAudioDevice(device_, 0);
}

void AudioSystem::Callback(void* self, uint8_t* stream, int len) {
  auto* sys = static_cast<AudioSystem*>(self);
  const int frames = len / int(sizeof(float) * audio::kOutputChannels);
  std::lock_guard<std::mutex> lock(sys->mixMutex_);
  audio::MixVoices(sys->mix_, reinterpret_cast<float*>(stream), frames);
  sys->mixedFrames_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

void AudioSystem::SetMasterVolume(float volume) { master_ = volume >= 0 ? std::min(volume, 1.0f) : 0.0f; }

// --- voices ------------------------------------------------------------------------------

AudioSystem::Voice* AudioSystem::Find(uint32_t id) {
  if (!id) return nullptr;
  Voice& v = voices_[id & (audio::kMaxVoices - 1)];
  return v.id == id ? &v : nullptr;
}

const AudioSystem::Voice* AudioSystem::Find(uint32_t id) const {
  return const_cast<AudioSystem*>(this)->Find(id);
}

double AudioSystem::Position(const Voice& v) const {
  if (v.paused) return v.basePos;
  return v.basePos + (Time::RealTime() - v.baseTime) * v.rate;
}

bool AudioSystem::Ended(const Voice& v) const {
  const double frames = double(v.clip->Frames());
  if (frames <= 0) return true;
  return !v.loop && Position(v) >= frames;
}

// Takes the current position as the new base, so that a change of speed or looping
// only affects time from now on.
void AudioSystem::Rebase(Voice& v) {
  double p = Position(v);
  const double frames = double(v.clip->Frames());
  if (v.loop && frames > 0 && p >= frames) p = std::fmod(p, frames);
  v.basePos = p;
  v.baseTime = Time::RealTime();
}

void AudioSystem::Free(Voice& v) {
  // The mix table may still point at the clip; published_ holds it until the next table.
  v.id = 0;
  v.clip.reset();
  v.source.Reset();
  v.releasing = false;
}

void AudioSystem::Release(Voice& v) {
  if (!v.id || v.releasing) return;
  if (Ended(v)) {
    Free(v);
    return;
  }
  v.source.Reset();
  v.releasing = true;
  v.releasedAt = Time::RealTime();
}

uint32_t AudioSystem::Start(AudioSource& source, AudioClipPtr clip, float scale, bool oneShot) {
  // An empty or finished slot first, then one that is only fading out.
  Voice* slot = nullptr;
  for (Voice& v : voices_)
    if (!v.id || (!v.releasing && (!v.source || Ended(v)))) {
      slot = &v;
      break;
    }
  if (!slot)
    for (Voice& v : voices_)
      if (v.releasing) {
        slot = &v;
        break;
      }
  if (!slot && !oneShot) {
    // A main clip (music) is worth more than the oldest one-shot.
    for (Voice& v : voices_)
      if (v.oneShot && (!slot || v.baseTime < slot->baseTime)) slot = &v;
  }
  if (!slot) {
    static double lastWarn = -10;
    if (Time::RealTime() - lastWarn > 5 || Time::RealTime() < lastWarn) {
      LogWarning("audio: all %d voices busy; '%s' not played", audio::kMaxVoices, clip->Name().c_str());
      lastWarn = Time::RealTime();
    }
    return 0;
  }
  if (slot->id) Free(*slot);
  const uint32_t index = uint32_t(slot - voices_.data());
  if (++serial_ >= (1u << (32 - kSlotBits))) serial_ = 1;
  Voice& v = *slot;
  v.id = (serial_ << kSlotBits) | index;
  v.source = &source;
  v.clip = std::move(clip);
  v.basePos = 0;
  v.baseTime = Time::RealTime();
  v.rate = double(v.clip->SampleRate()) * source.Pitch();
  v.scale = scale;
  v.oneShot = oneShot;
  v.loop = !oneShot && source.IsLooping();
  v.paused = false;
  v.releasing = false;
  ++v.sync;
  return v.id;
}

void AudioSystem::StopAll(const AudioSource& source) {
  for (Voice& v : voices_)
    if (v.id && v.source.Get() == &source) Release(v);
}

void AudioSystem::SetPaused(const AudioSource& source, bool paused) {
  for (Voice& v : voices_) {
    if (!v.id || v.source.Get() != &source || v.paused == paused || Ended(v)) continue;
    Rebase(v);
    v.paused = paused;
  }
}

void AudioSystem::SetPitch(const AudioSource& source, float pitch) {
  for (Voice& v : voices_) {
    if (!v.id || v.source.Get() != &source) continue;
    Rebase(v);
    v.rate = double(v.clip->SampleRate()) * pitch;
  }
}

int AudioSystem::OneShotCount(const AudioSource& source) const {
  int n = 0;
  for (const Voice& v : voices_)
    if (v.id && v.oneShot && v.source.Get() == &source && !Ended(v)) ++n;
  return n;
}

int AudioSystem::VoiceCount() const {
  int n = 0;
  for (const Voice& v : voices_)
    if (v.id && v.source && !Ended(v)) ++n;
  return n;
}

// --- frame -------------------------------------------------------------------------------

void AudioSystem::Frame(float) {
  const double now = Time::RealTime();
  for (Voice& v : voices_) {
    if (!v.id) continue;
    if (v.releasing ? now - v.releasedAt >= kReleaseSeconds || now < v.releasedAt || Ended(v)
                    : !v.source || Ended(v))
      Free(v);
  }
}

void AudioSystem::LateFrame() {
  TakeUpDevice(false);
  Publish(publishMissed_);
}

// Writes this frame's voice table for the mixer. The lock is held only for the copy.
void AudioSystem::Publish(bool wait) {
  std::array<audio::VoiceCommand, audio::kMaxVoices> cmds{};
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    const AudioSource* src = v.source.Get();
    if (!v.id || (!src && !v.releasing) || Ended(v)) continue;
    audio::VoiceCommand& c = cmds[i];
    const double frames = double(v.clip->Frames());
    double pos = Position(v);
    if (v.loop && pos >= frames) pos = std::fmod(pos, frames);
    c.id = v.id;
    c.sync = v.sync;
    c.samples = v.clip->Samples().data();
    c.frames = int64_t(v.clip->Frames());
    c.channels = v.clip->Channels();
    c.position = pos;
    c.step = v.rate / double(outRate_);
    c.gain = !src || src->IsMuted() ? 0.0f : master_ * src->Volume() * v.scale;
    c.loop = v.loop;
    c.paused = v.paused;
  }
  std::array<AudioClipPtr, audio::kMaxVoices> old;
  {
    std::unique_lock<std::mutex> lock(mixMutex_, std::defer_lock);
    if (wait) lock.lock();
    else if (!lock.try_lock()) {
      // The device is mixing a block; the frame loop does not wait for it.
      publishMissed_ = true;
      return;
    }
    publishMissed_ = false;
    mix_.commands = cmds;
    // Swapping inside the lock: the mixer can never see a table whose clips are gone.
    for (size_t i = 0; i < voices_.size(); ++i) {
      old[i] = std::move(published_[i]);
      published_[i] = cmds[i].id ? voices_[i].clip : nullptr;
    }
  }
  // `old` frees clips nobody plays any more, outside the lock.
}

void AudioSystem::Mix(float* out, int frames) {
  if (!out || frames <= 0) return;
  Publish();
  std::lock_guard<std::mutex> lock(mixMutex_);
  if (backend_ == AudioBackend::Silent && Time::RealTime() != lastMixTime_) {
    // No device stream to keep continuous: a new frame's mix starts where the clock is.
    mix_.resyncAll = true;
    lastMixTime_ = Time::RealTime();
  }
  audio::MixVoices(mix_, out, frames);
  mixedFrames_.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

}  // namespace eng
