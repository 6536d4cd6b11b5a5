#include "engine/render/gl.h"

#include <SDL2/SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/app/log.h"
#include "engine/time/frame_phases.h"

namespace eng {

bool CheckGlError(const char* where) {
  if (!HasGlContext()) return true;
#ifdef __EMSCRIPTEN__
  // In a browser each glGetError waits for the GPU process: look at every 64th call
  // only. GL keeps an error until it is read, and WebGL names each one on the console.
  static unsigned calls = 0;
  if (calls++ % 64 != 0) return true;
#endif
  bool ok = true;
  for (int i = 0; i < 16; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    LogError("GL error 0x%04x at %s", unsigned(e), where ? where : "?");
    ok = false;
  }
  return ok;
}

namespace {
// SDL's answer is a thread-local look-up of its own, far dearer than a frame's many
// questions need: it is asked again only when a window makes or drops a context.
// -1: not asked yet on this thread.
thread_local int tHasContext = -1;
}  // namespace

bool HasGlContext() {
  if (tHasContext < 0) tHasContext = SDL_GL_GetCurrentContext() != nullptr;
  return tHasContext != 0;
}

void GlContextChanged() { tHasContext = SDL_GL_GetCurrentContext() != nullptr; }

namespace {
uint32_t gContextGeneration = 1;
}
uint32_t GlContextGeneration() { return gContextGeneration; }
void BumpGlContextGeneration() { ++gContextGeneration; }

namespace {
#ifdef __EMSCRIPTEN__
// WebGL 2 takes GLSL ES 3.00 only: the desktop's "#version 330 core" line becomes the
// ES header with the precision that desktop GL has by default.
std::string EsSource(const char* src) {
  constexpr std::string_view kDesktop = "#version 330 core\n";
  std::string_view body(src);
  if (body.substr(0, kDesktop.size()) == kDesktop) body.remove_prefix(kDesktop.size());
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n" +
         std::string(body);
}
#endif

GLuint CompileShader(GLenum type, const char* src, const char* what) {
  const GLuint s = glCreateShader(type);
#ifdef __EMSCRIPTEN__
  const std::string es = EsSource(src);
  src = es.c_str();
#endif
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    LogError("%s shader did not compile: %s", what, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

void ReadRgbPixels(int x, int y, int w, int h, uint8_t* out) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    out[i * 3] = rgba[i * 4];
    out[i * 3 + 1] = rgba[i * 4 + 1];
    out[i * 3 + 2] = rgba[i * 4 + 2];
  }
#else
  glReadPixels(x, y, w, h, GL_RGB, GL_UNSIGNED_BYTE, out);
#endif
}

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
  PhaseScope timed(FramePhase::Shaders);
  FramePhases::Note("shader built");
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, what);
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, what);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    LogError("%s shader did not link: %s", what, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace eng
