// Drawing the UI draw list with GL: one vertex buffer, one shader, one draw call per
// run of quads sharing a texture.
#include "engine/app/log.h"
#include "engine/render/gl.h"
#include "engine/time/frame_phases.h"
#include "engine/ui/ui_gl_state.h"
#include "engine/ui/ui_system.h"

namespace eng {


namespace {

// Positions arrive in window pixels and become clip coordinates: in a window 800 wide, x = 0 gives
// -1, 400 gives 0 and 800 gives 1. Y is not flipped, so it grows upward. The three locations must
// match the attribute indices that Draw sets up.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
})";

const char* kFragment = R"(#version 330 core
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = texture(uTex, vUv) * vColor; })";

}  // namespace

void UiSystem::Draw(int width, int height) {
  if (width <= 0 || height <= 0) return;
  PhaseScope timed(FramePhase::Interface);
  // ScreenSize() prefers override_, so lending it the pass's size makes Layout fit the canvases to
  // what is drawn. A size set through SetScreenSize is put back afterwards.
  const glm::ivec2 keep = override_;
  override_ = {width, height};
  // Layout clears layoutDue_, so the LayoutIfDue inside BuildDrawList does not lay out a second
  // time. Both run before the GL checks, which keeps the list current even without a context.
  Layout();
  BuildDrawList();
  override_ = keep;
  drawCalls_ = 0;
  if (list_.vertices.empty() || !HasGlContext()) return;

  if (!gl_) gl_ = std::make_unique<Gl>();
  Gl& g = *gl_;
  if (g.context != GlContextGeneration()) g = Gl{};  // objects of an old context are gone with it
  if (g.failed) return;
  if (!g.program) {
    // Set before linking, so a failure belongs to this context: later frames stop at `failed`, and
    // a new generation resets the struct and tries again.
    g.context = GlContextGeneration();
    g.program = LinkProgram(kVertex, kFragment, "UI");
    if (!g.program) {
      LogError("the UI is not drawn");
      g.failed = true;
      return;
    }
    g.screenLoc = glGetUniformLocation(g.program, "uScreen");
    g.texLoc = glGetUniformLocation(g.program, "uTex");
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
#ifdef __EMSCRIPTEN__
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
#else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);  // as the pictures are kept
#endif
    // The default minifying filter reads mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  // Read before they are changed, so the end of the draw can put these three switches back.
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE), blend = glIsEnabled(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that an opaque target stays opaque: alpha 0.5 over 1 gives
  // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  glUseProgram(g.program);
  glUniform2f(g.screenLoc, float(width), float(height));
  glUniform1i(g.texLoc, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const size_t bytes = list_.vertices.size() * sizeof(UiVertex);
  // Storage grows to twice the need: 1000 bytes allocate 2000, and later lists up to 2000 reuse
  // them.
  if (bytes > g.capacity) {
    g.capacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list_.vertices.data());
  for (const UiBatch& b : list_.batches) {
    // A batch without a texture, or whose texture has no GL name, samples the white texel, so its
    // vertex colour comes out unchanged.
    GLuint tex = b.texture ? b.texture->GlId() : g.white;
    if (!tex) tex = g.white;
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
    ++drawCalls_;
  }
  glBindVertexArray(0);
  glUseProgram(0);
  if (depth) glEnable(GL_DEPTH_TEST);
  if (cull) glEnable(GL_CULL_FACE);
  if (!blend) glDisable(GL_BLEND);
  CheckGlError("UI overlay");
}

}  // namespace eng
