#include "engine/render/gl.h"

#include <SDL2/SDL.h>

#include "engine/app/log.h"

namespace eng {

bool CheckGlError(const char* where) {
  if (!HasGlContext()) return true;
  bool ok = true;
  for (int i = 0; i < 16; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    LogError("GL error 0x%04x at %s", unsigned(e), where ? where : "?");
    ok = false;
  }
  return ok;
}

bool HasGlContext() { return SDL_GL_GetCurrentContext() != nullptr; }

namespace {
uint32_t gContextGeneration = 1;
}
uint32_t GlContextGeneration() { return gContextGeneration; }
void BumpGlContextGeneration() { ++gContextGeneration; }

}  // namespace eng
