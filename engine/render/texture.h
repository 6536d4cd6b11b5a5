#pragma once
// Textures keep their pixels on the CPU (so headless runs and read-backs work) and
// upload on first use; a painted one makes its pixels when first needed and lets them
// go once uploaded. A RenderTexture is a colour texture plus a depth buffer that a
// camera can draw into.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace eng {

// Coverage8: one byte a pixel, drawn as white with that coverage as its alpha (the
// font atlas: a quarter of the memory of the same picture in RGBA).
enum class TextureFormat { RGBA8, RGB8, Coverage8 };
enum class FilterMode { Point, Bilinear };

class Texture {
 public:
  // Pixels row by row from the top, `Channels()` bytes each. Wrong sizes are refused
  // (logged) and leave the texture blank.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8);
  Texture(int width, int height, std::vector<uint8_t> pixels, TextureFormat format = TextureFormat::RGBA8);
  // A picture painted on first need (drawn or its pixels read), for pictures that a
  // run may never show: a game-over title costs nothing until the game is over.
  // Once uploaded its pixels leave memory; a later read paints them again (so a
  // reference from Pixels() lasts until the texture is next drawn).
  using Painter = std::function<std::vector<uint8_t>()>;
  Texture(int width, int height, Painter painter, TextureFormat format = TextureFormat::RGBA8);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  int Channels() const { return format_ == TextureFormat::RGBA8 ? 4 : format_ == TextureFormat::RGB8 ? 3 : 1; }
  FilterMode Filter() const { return filter_; }
  void SetFilter(FilterMode f) {
    filter_ = f;
    ++version_;
  }

  const std::vector<uint8_t>& Pixels() const {
    PaintNow();
    return pixels_;
  }
  // False while a painted picture's pixels are not in memory (not needed yet, or
  // handed to the driver).
  bool PixelsInMemory() const { return !painter_ || painted_; }
  // Paints these pictures, in order, on a thread of its own, for a moment when the
  // program waits on something else (the first frame's shader builds): each one's
  // first need then takes what was painted, waiting if it is still being painted.
  // Painters must be safe to run on another thread (ours are: they only read what
  // they captured). Pictures painted already, or without a painter, are skipped.
  static void PaintAhead(const std::vector<Texture*>& textures);
  // Waits until the pictures handed to PaintAhead() are done (before the program
  // lets go of what painters may read).
  static void FinishPaintingAhead();
  // True while the painter thread is still at the pictures last handed to it.
  static bool PaintingAhead();
  // Pictures painted by their painter at the moment they were needed (not ahead), and
  // pictures sent to the driver, since the start: a screen whose pictures were made
  // ready before it shows adds to neither in its first frame.
  static uint64_t PaintedOnNeed();
  // True once the driver has the picture as it is now, in the current context: its
  // next draw sends nothing.
  bool Ready() const;
  // True while PaintAhead() is still painting it (its first need would wait).
  bool BeingPaintedAhead() const;
  static uint64_t Uploads();
  bool SetPixels(std::vector<uint8_t> pixels);
  // Resizes (pixels cleared to zero).
  void Reinitialize(int width, int height);
  // Copies the whole picture of `src` into this texture (resized to match).
  // False when the picture cannot be read (no GL context).
  bool CopyFrom(const class RenderTexture& src);

  // GL name, uploading first when the pixels changed. 0 with no GL context.
  uint32_t GlId();
  uint32_t Version() const { return version_; }

 private:
  friend class RenderTexture;
  void PaintNow() const;
  int width_, height_;
  TextureFormat format_;
  FilterMode filter_ = FilterMode::Bilinear;
  mutable std::vector<uint8_t> pixels_;
  mutable Painter painter_;
  mutable bool painted_ = false;
  mutable std::future<std::vector<uint8_t>> ahead_;  // being painted by PaintAhead()
  uint32_t version_ = 1, uploaded_ = 0, context_ = 0, id_ = 0;
  bool gpuOwned_ = false;  // pixels live on the GPU (a render target's colour)
};

using TexturePtr = std::shared_ptr<Texture>;

class RenderTexture {
 public:
  RenderTexture(int width, int height, int depthBits = 24);
  ~RenderTexture();
  RenderTexture(const RenderTexture&) = delete;
  RenderTexture& operator=(const RenderTexture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int DepthBits() const { return depthBits_; }
  // The colour picture, usable as a material or UI texture.
  const TexturePtr& ColorTexture() const { return color_; }

  // Makes (or remakes after a context change) the framebuffer and binds it. False
  // with no GL context or when the driver refuses the format.
  bool Bind();
  // Framebuffers made so far by every render target (the driver's storage with them).
  static uint64_t TargetsMade();
  // Its framebuffer's GL name, 0 when it has none in the current context (for
  // readers that read it their own way, as a ReadbackRing).
  uint32_t Framebuffer() const;
  // RGB bytes of the picture, rows from the top. Empty with no GL context.
  std::vector<uint8_t> ReadPixels() const;

 private:
  int width_, height_, depthBits_;
  TexturePtr color_;
  uint32_t fbo_ = 0, depth_ = 0, context_ = 0;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace eng
