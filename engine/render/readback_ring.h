#pragma once
// Pictures read back from the GPU without waiting for it: each read goes into one of
// a fixed ring of pixel buffer objects with a fence behind it, and Poll hands over the
// pixels of every read the GPU has finished, oldest first, a frame or two later. When
// every buffer is still in flight a new read is refused (the caller drops that
// picture) rather than stalling the frame.
//
//   ReadbackRing ring(270, 480, 4);             // RGBA8 slots of this size
//   ring.Blit(0, sw, sh, stamp);                // the window, scaled to the slot size
//   ring.Poll([](const uint8_t* rgba, int w, int h, int64_t stamp) { ... });
//
// Rows come bottom-up, as GL reads them. Needs a GL context; without one every read
// is refused.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class ReadbackRing {
 public:
  ReadbackRing(int width, int height, int slots);
  ~ReadbackRing();
  ReadbackRing(const ReadbackRing&) = delete;
  ReadbackRing& operator=(const ReadbackRing&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // GPU memory the ring holds once in use (its buffers and the scaling target).
  size_t Bytes() const;
  // Reads in flight.
  int Pending() const;

  // Scales framebuffer `fbo` (0: the window), `srcW` x `srcH`, into a slot: the middle
  // of the source at the slot's aspect, filtered. False when no slot is free.
  bool Blit(unsigned fbo, int srcW, int srcH, int64_t stamp);
  // Reads the slot-sized rectangle at (x, y) of framebuffer `fbo` as it is.
  bool Read(unsigned fbo, int x, int y, int64_t stamp);

  using Sink = std::function<void(const uint8_t* rgba, int width, int height, int64_t stamp)>;
  // Hands over every finished read, oldest first. `wait` blocks for them all (a last
  // read before the ring goes).
  void Poll(const Sink& sink, bool wait = false);

 private:
  struct Slot;
  bool Begin(int& slot);
  void Issue(int slot, unsigned fbo, int x, int y, int64_t stamp);
  int width_, height_;
  std::vector<Slot> slots_;
  unsigned scaledFbo_ = 0, scaledColor_ = 0;
  uint32_t generation_ = 0;
  int64_t issued_ = 0;  // reads started, to hand them over in order
#ifdef __EMSCRIPTEN__
  std::vector<uint8_t> staging_;  // WebGL copies a read out rather than mapping it
#endif
};

}  // namespace eng
