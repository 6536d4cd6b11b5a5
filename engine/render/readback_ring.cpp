#include "engine/render/readback_ring.h"

#include "engine/app/log.h"
#include "engine/render/gl.h"

#ifdef __EMSCRIPTEN__
// WebGL 2 maps no buffer for reading; it copies a pixel-pack buffer out with
// getBufferSubData, which Emscripten gives as the desktop GL call (GLES3's header lacks it).
extern "C" void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data);
#endif

namespace eng {

struct ReadbackRing::Slot {
  GLuint buffer = 0;
  GLsync fence = nullptr;
  int64_t stamp = 0;
  int64_t order = 0;  // when it was issued
};

ReadbackRing::ReadbackRing(int width, int height, int slots)
    : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1), slots_(size_t(slots > 0 ? slots : 1)) {}

ReadbackRing::~ReadbackRing() {
  // Objects of an older context went with it; only ours of the current one are freed.
  if (!HasGlContext() || generation_ != GlContextGeneration()) return;
  for (Slot& s : slots_) {
    if (s.fence) glDeleteSync(s.fence);
    if (s.buffer) glDeleteBuffers(1, &s.buffer);
  }
  if (scaledFbo_) glDeleteFramebuffers(1, &scaledFbo_);
  if (scaledColor_) glDeleteRenderbuffers(1, &scaledColor_);
}

size_t ReadbackRing::Bytes() const {
  const size_t picture = size_t(width_) * size_t(height_) * 4;
  return picture * (slots_.size() + 1);  // the scaling target, made at the first Blit
}

int ReadbackRing::Pending() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.fence != nullptr;
  return n;
}

bool ReadbackRing::Begin(int& slot) {
  if (!HasGlContext()) return false;
  if (generation_ != GlContextGeneration()) {
    // A new context: the old names mean nothing now.
    for (Slot& s : slots_) s = Slot{};
    scaledFbo_ = scaledColor_ = 0;
    generation_ = GlContextGeneration();
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (s.fence) continue;
    if (!s.buffer) {
      glGenBuffers(1, &s.buffer);
      glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
      glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(width_) * height_ * 4, nullptr, GL_STREAM_READ);
      glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    slot = int(i);
    return true;
  }
  return false;
}

void ReadbackRing::Issue(int slot, unsigned fbo, int x, int y, int64_t stamp) {
  Slot& s = slots_[size_t(slot)];
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, s.buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Into the buffer: the call returns before the pixels are there.
  glReadPixels(x, y, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  s.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  s.stamp = stamp;
  s.order = issued_++;
}

bool ReadbackRing::Read(unsigned fbo, int x, int y, int64_t stamp) {
  int slot;
  if (!Begin(slot)) return false;
  Issue(slot, fbo, x, y, stamp);
  return true;
}

bool ReadbackRing::Blit(unsigned fbo, int srcW, int srcH, int64_t stamp) {
  if (srcW <= 0 || srcH <= 0) return false;
  int slot;
  if (!Begin(slot)) return false;
  if (!scaledFbo_) {
    glGenRenderbuffers(1, &scaledColor_);
    glBindRenderbuffer(GL_RENDERBUFFER, scaledColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &scaledFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      LogWarning("readback: the scaling target is incomplete");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The middle of the source at the slot's aspect: a wider window loses its sides.
  int w = srcW, h = srcH;
  if (int64_t(srcW) * height_ > int64_t(srcH) * width_) w = int(int64_t(srcH) * width_ / height_);
  else h = int(int64_t(srcW) * height_ / width_);
  const int x = (srcW - w) / 2, y = (srcH - h) / 2;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaledFbo_);
  glBlitFramebuffer(x, y, x + w, y + h, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  Issue(slot, scaledFbo_, 0, 0, stamp);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  return true;
}

void ReadbackRing::Poll(const Sink& sink, bool wait) {
  if (!HasGlContext() || generation_ != GlContextGeneration()) return;
  for (;;) {
    Slot* oldest = nullptr;
    for (Slot& s : slots_)
      if (s.fence && (!oldest || s.order < oldest->order)) oldest = &s;
    if (!oldest) return;
#ifdef __EMSCRIPTEN__
    // WebGL allows no wait longer than 0 here; a read that must be had now is copied
    // anyway, and getBufferSubData finishes the GPU's work first.
    const GLenum r = glClientWaitSync(oldest->fence, 0, 0);
    if (!wait && r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED) return;
#else
    const GLenum r = glClientWaitSync(oldest->fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0,
                                      wait ? GLuint64(1000000000) : 0);
    if (r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED) return;  // later ones wait their turn
#endif
    glDeleteSync(oldest->fence);
    oldest->fence = nullptr;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, oldest->buffer);
#ifdef __EMSCRIPTEN__
    staging_.resize(size_t(width_) * size_t(height_) * 4);
    glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(staging_.size()), staging_.data());
    if (sink) sink(staging_.data(), width_, height_, oldest->stamp);
#else
    const void* p = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(width_) * height_ * 4, GL_MAP_READ_BIT);
    if (p && sink) sink(static_cast<const uint8_t*>(p), width_, height_, oldest->stamp);
    if (p) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
#endif
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
}

}  // namespace eng
