#pragma once
// The last few seconds of the window as a clip: while recording, a frame is read
// back a few times a second (through a ReadbackRing, never waiting for the GPU),
// reduced to its own 256 colours with dithering, packed as the GIF's own image block
// (its compressed pixels and palette) and kept in a fixed store, newest over oldest;
// Hold() keeps what is there (a death) and Encode() joins those frames into an
// animated GIF. The colour reduction runs on a worker thread below the game's
// priority (it takes the time the frame leaves); once a clip is asked for, a second
// worker at the game's own priority finishes the frames still waiting and encodes, so
// the player does not wait on a busy machine. With threaded = false (a build without
// threads) Pump() does all of it a slice at a time.
//
//   ClipRecorder clips;                              // 270 x 480, 15 fps, 3 s
//   each frame, picture complete: clips.Capture(w, h, now);  then clips.Pump();
//   at a death: clips.Hold();   later: clips.Encode([](ClipResult r) { ... });
//   a new run: clips.Release();
//
// Memory is fixed at the start: the store of packed frames (half the frames' pixels,
// 2.9 MB: a game's frames pack to about a quarter of their pixels, a screen of dithered
// gradients to 0.42), a few raw pictures between the read-back and the reduction, and
// the read-back buffers.
#include <condition_variable>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/clip/colour_reduction.h"
#include "engine/clip/gif_writer.h"

namespace eng {

class ReadbackRing;

struct ClipSettings {
  int width = 270, height = 480;
  float fps = 15;
  float seconds = 3;
  int readbackSlots = 3;  // reads in flight
  int rawPictures = 2;    // read back, waiting for their colours
#ifdef __EMSCRIPTEN__
  bool threaded = false;  // the web build has no threads
#else
  bool threaded = true;
#endif
  double sliceSeconds = 0.003;  // work per Pump without a thread
  // Bytes for the packed frames; 0: half the frames' pixels. When they fill it
  // the oldest frames go (the clip is shorter rather than the frame waiting).
  size_t storeBytes = 0;
};

struct ClipResult {
  bool ok = false;
  std::vector<uint8_t> gif;
  std::string error;
  int frames = 0;
  int width = 0, height = 0;
  double seconds = 0;        // what the clip shows
  double encodeSeconds = 0;  // from Encode to the file in memory
};

class ClipRecorder {
 public:
  explicit ClipRecorder(ClipSettings settings = {});
  ~ClipRecorder();
  ClipRecorder(const ClipRecorder&) = delete;
  ClipRecorder& operator=(const ClipRecorder&) = delete;

  const ClipSettings& Settings() const { return settings_; }
  void SetRecording(bool on) { recording_ = on; }
  bool Recording() const { return recording_; }

  // The window's picture is complete (GL's framebuffer 0, `width` x `height`), at
  // `now` seconds: reads a frame back when one is due, and takes in finished reads.
  // The first call also makes a read of its own that no clip keeps (the driver's
  // set-up for reading back, done then rather than in the first kept frame).
  void Capture(int width, int height, double now);
  // A picture of the test's own instead of the window's (rows from the top).
  void AddPicture(const uint8_t* rgba, int width, int height, double now);

  // Keeps the frames taken so far as the clip; none are taken until Release.
  void Hold();
  void Release();
  bool Held() const { return held_; }
  // Frames in the ring, reduced and ready.
  int FramesKept() const;

  // Writes the held frames (the last `seconds` of them) as a GIF; `done` runs in a
  // later Pump on this thread. False when not held, nothing kept, or already encoding.
  bool Encode(std::function<void(ClipResult)> done);
  bool Encoding() const { return encoding_; }
  // Each frame on the game's thread: hands over finished clips; without a worker,
  // does a slice of the waiting work.
  void Pump();
  // Waits for all queued work (tests; the end of the program).
  void Drain();

  // Memory the recorder holds, read-back buffers included.
  size_t MemoryBytes() const;

 private:
  struct Frame {
    size_t offset = 0, size = 0;  // the packed frame in store_
    double time = 0;
    bool ready = false;
  };
  // A reducing thread's own: its reducer, the picture in its colours, the packed frame
  // on its way to the store.
  struct Worksite {
    ColourReducer reducer;
    IndexedPicture picture;
    std::vector<uint8_t> packed;
  };
  struct Raw {
    std::vector<uint8_t> rgba;
    double time = 0;
    bool bottomUp = true;
    bool busy = false;
  };
  struct Job {
    int raw = -1;   // reduce this raw picture into frame `slot`; -1: encode the clip
    int slot = -1;
  };
  void Take(const uint8_t* rgba, int width, int height, double time, bool bottomUp);
  void Reduce(const Job& job, Worksite& site);
  // Room for `size` bytes at the store's head, the frames there let go; under mu_.
  size_t Place(size_t size);
  // One step of the encoding; true when the clip is done.
  bool EncodeStep(bool all);
  // The next queued job (or a part of it); false when there is none this caller may
  // run now. `urgent`: the encoding worker (or Pump), which also encodes.
  bool RunOne(bool all, bool urgent, Worksite& site);
  bool Runnable(bool urgent) const;  // under mu_
  void Worker(bool urgent);

  ClipSettings settings_;
  int capacity_;
  std::unique_ptr<ReadbackRing> readback_;
  Worksite site_, urgentSite_;  // one each: a reducer's scratch is its thread's
  std::vector<Frame> frames_;
  std::vector<uint8_t> store_;
  size_t storeHead_ = 0;
  std::vector<Raw> raws_;
  int head_ = 0;  // next frame slot to fill
  bool recording_ = true, held_ = false;
  bool warmedUp_ = false;
  static constexpr int64_t kWarmUpStamp = -1;  // the read no clip keeps (real stamps are times, >= 0)
  double nextCapture_ = -1;

  // Encoding state (worker's while encoding).
  bool encoding_ = false;
  std::vector<int> order_;
  size_t encoded_ = 0;
  GifWriter gif_;
  ClipResult result_;
  double encodeStart_ = 0;
  std::function<void(ClipResult)> done_;
  bool finished_ = false;  // a result waits for Pump

  mutable std::mutex mu_;  // guards the queue, frames' ready flags, raws' busy flags, finished_
  std::condition_variable cv_;
  // The jobs in order, in a ring sized once: at most one a raw picture and the
  // encoding's, so the frames that hand pictures over never allocate.
  class JobQueue {
   public:
    void Reserve(size_t n) { ring_.assign(std::max<size_t>(n, 1), Job{}); }
    bool empty() const { return count_ == 0; }
    const Job& front() const { return ring_[first_]; }
    void pop_front() {
      first_ = (first_ + 1) % ring_.size();
      --count_;
    }
    void push_back(const Job& j) {
      if (count_ == ring_.size()) {  // more than it was sized for: keep the order, grow
        std::vector<Job> wider(ring_.size() * 2);
        for (size_t i = 0; i < count_; ++i) wider[i] = ring_[(first_ + i) % ring_.size()];
        ring_.swap(wider);
        first_ = 0;
      }
      ring_[(first_ + count_++) % ring_.size()] = j;
    }
    bool AnyPicture() const {
      for (size_t i = 0; i < count_; ++i)
        if (ring_[(first_ + i) % ring_.size()].raw >= 0) return true;
      return false;
    }

   private:
    std::vector<Job> ring_ = std::vector<Job>(1);
    size_t first_ = 0, count_ = 0;
  };
  JobQueue jobs_;
  bool stop_ = false;
  int running_ = 0, reducing_ = 0;
  std::thread worker_, urgent_;
};

}  // namespace eng
