#pragma once
// GL objects of the UI overlay (shared by the system's two source files).
#include "engine/render/gl.h"
#include "engine/ui/ui_system.h"

namespace eng {

struct UiSystem::Gl {
  GLuint program = 0, vao = 0, vbo = 0, white = 0;
  GLint screenLoc = -1, texLoc = -1;
  uint32_t context = 0;
  size_t capacity = 0;
  bool failed = false;
};

}  // namespace eng
