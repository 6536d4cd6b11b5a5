#pragma once
// OpenGL 3.3 core for every module that draws. Mesa's libGL exports the core entry
// points, so prototypes are enough; they dispatch to whichever context is current
// (GLX on a desktop, EGL under SDL's offscreen driver).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#ifdef __EMSCRIPTEN__
// The browser's WebGL 2: OpenGL ES 3.0's calls (the shaders get their ES header at load).
#include <GLES3/gl3.h>
#else
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <cstdint>

namespace eng {

// Logs and clears pending GL errors; returns true when there were none. `where`
// names the call site in the log line.
bool CheckGlError(const char* where);

// True while a GL context made by eng::Window (or a test's offscreen window) is current.
bool HasGlContext();
// Every SDL call that makes a context current, or stops one being current, is followed
// by this (the answer above is kept between them).
void GlContextChanged();

// Bumped each time a new context is made: GPU objects made under an older one are
// stale and must be made again, never freed.
uint32_t GlContextGeneration();
void BumpGlContextGeneration();

// Reads w x h pixels of the bound read framebuffer as RGB, 3 bytes each, rows from the
// bottom as GL has them. (WebGL reads only RGBA: the web build packs them.)
void ReadRgbPixels(int x, int y, int w, int h, uint8_t* out);

// Compiles and links a vertex + fragment shader pair; 0 (and a log line naming `what`)
// when either fails to compile or the program fails to link.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what);

}  // namespace eng
