/*
 * Keeps pictures as top-first bytes in CPU memory and sends them to GL when they are first drawn,
 * and gives cameras framebuffers to draw into. A change to a picture raises version_, and GlId()
 * uploads when uploaded_ differs from it, so a draw goes through GlId(), then PaintNow() for a
 * painted picture, then the upload. A painter's pixels can come from a worker thread started by
 * PaintAhead(), handed over through a future. GL names are tied to the context generation they
 * were made under and are made again once it changes. A render target's colour texture gets its
 * storage in Bind() instead of from CPU bytes.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>

#include "engine/app/log.h"
#include "engine/render/gl.h"
#include "engine/time/frame_phases.h"

namespace eng {

namespace {
// Zero and negative sizes become 1, so the buffers and row lengths computed from a size are not
// zero.
int ClampSize(int v) { return std::clamp(v, 1, 16384); }
// A name from a dead context may belong to another object in the new one, so names are used or
// deleted only when this holds.
bool Current(uint32_t context) { return context == GlContextGeneration() && HasGlContext(); }
// Turns a picture upside down, row for row, in place.
void FlipRows(std::vector<uint8_t>& pixels, size_t row, int rows) {
  // A buffer too short for the given rows is left as it is, which keeps the swaps in range.
  if (pixels.size() < row * size_t(rows)) return;
  // The two indexes meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
  for (int y = 0, other = rows - 1; y < other; ++y, --other)
    std::swap_ranges(pixels.begin() + ptrdiff_t(size_t(y) * row), pixels.begin() + ptrdiff_t(size_t(y + 1) * row),
                     pixels.begin() + ptrdiff_t(size_t(other) * row));
}
}  // namespace

Texture::Texture(int width, int height, TextureFormat format)
    : width_(ClampSize(width)), height_(ClampSize(height)), format_(format) {
  if (width != width_ || height != height_) LogWarning("texture size %dx%d clamped to %dx%d", width, height, width_, height_);
  pixels_.assign(size_t(width_) * size_t(height_) * size_t(Channels()), 0);
}

// The blank picture is allocated first, so pixels that SetPixels() refuses leave zeros of the
// right size.
Texture::Texture(int width, int height, std::vector<uint8_t> pixels, TextureFormat format)
    : Texture(width, height, format) {
  SetPixels(std::move(pixels));
}

// Allocates no pixels: pixels_ stays empty until PaintNow() runs the painter.
Texture::Texture(int width, int height, Painter painter, TextureFormat format)
    : width_(ClampSize(width)), height_(ClampSize(height)), format_(format), painter_(std::move(painter)) {
  if (width != width_ || height != height_) LogWarning("texture size %dx%d clamped to %dx%d", width, height, width_, height_);
}

namespace {
// Plain totals that order no other memory, so relaxed atomics are enough.
std::atomic<uint64_t> gPaintedOnNeed{0}, gUploads{0}, gTargetsMade{0};
std::mutex gAheadMutex;
std::future<void> gAheadWork;
}  // namespace

void Texture::PaintAhead(const std::vector<Texture*>& textures) {
#ifdef __EMSCRIPTEN__
  // No threads in the page: each picture is painted when it is first drawn.
  (void)textures;
#else
  struct Job {
    Painter painter;
    std::promise<std::vector<uint8_t>> done;
  };
  // Shared with the worker, which keeps the jobs alive after this call returns.
  auto jobs = std::make_shared<std::vector<Job>>();
  for (Texture* t : textures) {
    // A texture listed twice is queued once, since the first pass leaves its ahead_ valid.
    if (!t || !t->painter_ || t->painted_ || t->ahead_.valid()) continue;
    // The job holds its own copy of the painter, so the worker does not touch the Texture.
    Job job{t->painter_, {}};
    t->ahead_ = job.done.get_future();
    jobs->push_back(std::move(job));
  }
  if (jobs->empty()) return;
  std::lock_guard<std::mutex> lock(gAheadMutex);
  if (gAheadWork.valid()) gAheadWork.wait();  // one painter thread at a time
  gAheadWork = std::async(std::launch::async, [jobs] {
    for (Job& job : *jobs) {
      // One promise per picture lets a texture be taken as soon as its own is painted, and a
      // painter that throws does not stop those after it.
      try {
        job.done.set_value(job.painter());
      } catch (...) {
        job.done.set_exception(std::current_exception());
      }
    }
  });
#endif
}

uint64_t Texture::PaintedOnNeed() { return gPaintedOnNeed.load(std::memory_order_relaxed); }
uint64_t Texture::Uploads() { return gUploads.load(std::memory_order_relaxed); }

// version_ starts at 1 and uploaded_ at 0, so a new texture is not ready until GlId() has run.
bool Texture::Ready() const { return id_ && uploaded_ == version_ && Current(context_); }

bool Texture::BeingPaintedAhead() const {
  return !painted_ && ahead_.valid() && ahead_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool Texture::PaintingAhead() {
  std::lock_guard<std::mutex> lock(gAheadMutex);
  return gAheadWork.valid() && gAheadWork.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// get() empties the future, so a second call returns at once. Painter exceptions travel in the
// jobs' promises and do not surface here.
void Texture::FinishPaintingAhead() {
  std::lock_guard<std::mutex> lock(gAheadMutex);
  if (gAheadWork.valid()) gAheadWork.get();
}

void Texture::PaintNow() const {
  if (!painter_ || painted_) return;
  painted_ = true;
  PhaseScope timed(FramePhase::Paint);
  std::vector<uint8_t> px;
  if (ahead_.valid()) {
    FramePhases::Note("picture painted ahead taken");
    try {
      // Blocks if the worker is still on this picture, and leaves ahead_ invalid, so a later
      // repaint runs the painter here unless it is queued again.
      px = ahead_.get();
    } catch (...) {
      px = painter_();  // the painter failed on the other thread: once more here
    }
  } else {
    FramePhases::Note("picture painted");
    gPaintedOnNeed.fetch_add(1, std::memory_order_relaxed);
    px = painter_();
  }
  const size_t want = size_t(width_) * size_t(height_) * size_t(Channels());
  // The upload reads exactly this many bytes (4x2 in RGB8 is 24), so a wrong-sized result is
  // replaced by zeros.
  if (px.size() != want) {
    LogError("texture %dx%d: its painter gave %zu bytes, %zu expected", width_, height_, px.size(), want);
    px.assign(want, 0);
  }
  pixels_ = std::move(px);
}

Texture::~Texture() {
  if (id_ && Current(context_)) glDeleteTextures(1, &id_);
}

// On a size mismatch the old pixels and version stay. On success the painter is dropped, so the
// given pixels remain in memory after upload and are not painted over.
bool Texture::SetPixels(std::vector<uint8_t> pixels) {
  if (pixels.size() != size_t(width_) * size_t(height_) * size_t(Channels())) {
    LogError("texture %dx%d: %zu bytes of pixels given, %zu expected", width_, height_, pixels.size(),
             size_t(width_) * size_t(height_) * size_t(Channels()));
    return false;
  }
  pixels_ = std::move(pixels);
  painter_ = nullptr;
  gpuOwned_ = false;
  ++version_;
  return true;
}

void Texture::Reinitialize(int width, int height) {
  width_ = ClampSize(width);
  height_ = ClampSize(height);
  painter_ = nullptr;
  pixels_.assign(size_t(width_) * size_t(height_) * size_t(Channels()), 0);
  ++version_;
}

bool Texture::CopyFrom(const RenderTexture& src) {
  std::vector<uint8_t> rgb = src.ReadPixels();
  if (rgb.empty()) return false;
  // Resizing comes first because SetPixels() checks the byte count against the current size.
  if (width_ != src.Width() || height_ != src.Height()) Reinitialize(src.Width(), src.Height());
  if (format_ == TextureFormat::RGB8) return SetPixels(std::move(rgb));
  if (format_ == TextureFormat::Coverage8) {
    std::vector<uint8_t> red(size_t(width_) * size_t(height_));
    // Coverage is taken from the red byte of the RGB read-back.
    for (size_t i = 0; i < red.size(); ++i) red[i] = rgb[i * 3];
    return SetPixels(std::move(red));
  }
  std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
  for (size_t i = 0, n = size_t(width_) * size_t(height_); i < n; ++i) {
    std::memcpy(&rgba[i * 4], &rgb[i * 3], 3);
    rgba[i * 4 + 3] = 255;
  }
  return SetPixels(std::move(rgba));
}

uint32_t Texture::GlId() {
  if (!HasGlContext()) return 0;
  // Zero differs from version_, so the picture is uploaded again under the new name.
  if (context_ != GlContextGeneration()) id_ = 0, uploaded_ = 0;  // made under a dead context
  if (!id_) {
    glGenTextures(1, &id_);
    context_ = GlContextGeneration();
  }
  if (uploaded_ != version_) {
    glBindTexture(GL_TEXTURE_2D, id_);
    const GLint f = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // For a render target's colour just the sampling parameters are set; uploading here would
    // replace what was drawn.
    if (!gpuOwned_) {
      PhaseScope timed(FramePhase::Paint);
      FramePhases::Note("picture uploaded");
      gUploads.fetch_add(1, std::memory_order_relaxed);
      PaintNow();
      // Our rows run from the top; GL's from the bottom. Upload flipped so that uv
      // (0, 0) is the picture's bottom-left as everywhere else: turned over in place
      // and back (a copy of a big picture made every upload a second picture's memory).
      const size_t row = size_t(width_) * size_t(Channels());
      FlipRows(pixels_, row, height_);
      const std::vector<uint8_t>& flipped = pixels_;
      // Rows are packed tightly. GL's default alignment of 4 would read a 3-pixel RGB row of 9
      // bytes as 12.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const GLenum fmt = format_ == TextureFormat::RGBA8 ? GL_RGBA : format_ == TextureFormat::RGB8 ? GL_RGB : GL_RED;
      const GLint internal = format_ == TextureFormat::RGBA8 ? GL_RGBA8 : format_ == TextureFormat::RGB8 ? GL_RGB8 : GL_R8;
#ifdef __EMSCRIPTEN__
      // WebGL 2 has no swizzle: a coverage picture goes up as white with its byte as alpha.
      if (format_ == TextureFormat::Coverage8) {
        // Filled with 255, so white is already in place and the loop writes just the alpha.
        std::vector<uint8_t> rgba(flipped.size() * 4, 255);
        for (size_t i = 0; i < flipped.size(); ++i) rgba[i * 4 + 3] = flipped[i];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, fmt, GL_UNSIGNED_BYTE, flipped.data());
      }
#else
      if (format_ == TextureFormat::Coverage8) {
        // White, with the one byte as alpha.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
      }
      // Pictures stay in RGBA order: in BGRA the software rasterizer takes its 2-D path
      // for the interface's quads, and that path (Mesa 22.3) gets their vertex colour
      // wrong in play: they came out dark, or not at all once blended.
      glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, fmt, GL_UNSIGNED_BYTE, flipped.data());
#endif
      // Dropped while still upside down: clearing painted_ makes the next read paint a fresh
      // top-first picture.
      if (painter_) {
        // The driver has the picture; the painter can make it again if it is read.
        pixels_.clear();
        pixels_.shrink_to_fit();
        painted_ = false;
      } else {
        // Without a painter these bytes are the lasting copy, so they go back to top-first order
        // for Pixels() and the next upload.
        FlipRows(pixels_, row, height_);
      }
    }
    uploaded_ = version_;
  }
  return id_;
}

// --- render targets --------------------------------------------------------------------

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(ClampSize(width)), height_(ClampSize(height)), depthBits_(depthBits) {
  color_ = std::make_shared<Texture>(width_, height_, TextureFormat::RGBA8);
  color_->pixels_.clear();  // lives on the GPU
  color_->pixels_.shrink_to_fit();
  color_->gpuOwned_ = true;
}

RenderTexture::~RenderTexture() {
  if (fbo_ && Current(context_)) {
    glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
  }
}

bool RenderTexture::Bind() {
  if (!HasGlContext()) return false;
  // The old names went with their context, so they are forgotten, not deleted.
  if (context_ != GlContextGeneration()) fbo_ = depth_ = 0;
  if (!fbo_) {
    FramePhases::Note("render target made");
    gTargetsMade.fetch_add(1, std::memory_order_relaxed);
    context_ = GlContextGeneration();
    // Also sets the filters: GL's default minifying filter expects mipmaps, which this texture
    // lacks.
    const GLuint tex = color_->GlId();  // an empty GL name, storage made here
    glBindTexture(GL_TEXTURE_2D, tex);
#ifdef __EMSCRIPTEN__
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    // Kept in BGRA order, the software rasterizer's own: its 2-D fast paths read only that.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
#endif
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // 0 makes no depth buffer, 1 to 16 a 16-bit one, and more, such as the default 24, 24-bit
    // depth with stencil.
    if (depthBits_ > 0) {
      glGenRenderbuffers(1, &depth_);
      glBindRenderbuffer(GL_RENDERBUFFER, depth_);
      glRenderbufferStorage(GL_RENDERBUFFER, depthBits_ > 16 ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, width_,
                            height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthBits_ > 16 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, depth_);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      LogError("render target %dx%d is not usable on this driver", width_, height_);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &fbo_);
      // With no name kept, the next Bind() tries again.
      fbo_ = 0;
      return false;
    }
  }
  // Stays bound on return, for both drawing and reading.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return true;
}

uint64_t RenderTexture::TargetsMade() { return gTargetsMade.load(std::memory_order_relaxed); }

uint32_t RenderTexture::Framebuffer() const { return fbo_ && Current(context_) ? fbo_ : 0; }

std::vector<uint8_t> RenderTexture::ReadPixels() const {
  std::vector<uint8_t> out;
  if (!fbo_ || !Current(context_)) {
    // A target not yet bound in a live context also gives an empty result, without the warning.
    if (!HasGlContext()) LogWarning("no GL context: the picture of a render target cannot be read");
    return out;
  }
  GLint prev = 0;
  // The caller's read binding is put back afterwards, and the draw binding is not touched.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prev);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  std::vector<uint8_t> bottomUp(size_t(width_) * size_t(height_) * 3);
  ReadRgbPixels(0, 0, width_, height_, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prev));
  out.resize(bottomUp.size());
  const size_t row = size_t(width_) * 3;
  // GL returns the bottom row first: with height 3, output row 0 comes from row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out[size_t(y) * row], &bottomUp[size_t(height_ - 1 - y) * row], row);
  return out;
}

}  // namespace eng
