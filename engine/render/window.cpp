#include "engine/render/window.h"

#include <algorithm>
#include <cstring>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/render/driver_preload.h"
#include "engine/render/gl.h"
#include "engine/render/window_manager.h"
#include "engine/time/frame_phases.h"
#include "engine/time/time.h"

namespace eng {

namespace {
Window* gWindow = nullptr;
}

Window* Window::Current() { return gWindow; }

PaceClock& PaceClock::Wall() {
  struct WallClock final : PaceClock {
    double Now() override { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }
    void WaitUntil(double t) override {
      // Sleep most of it, then spin the last millisecond: sleeps overshoot.
      const double left = t - Now();
      if (left > 0.002) SDL_Delay(Uint32((left - 0.001) * 1000.0));
      while (Now() < t) {
      }
    }
  };
  static WallClock wall;
  return wall;
}

Window::Window(const WindowOptions& o) {
  WaitForGlDriverPreload();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    LogError("window: video start failed: %s", SDL_GetError());
    return;
  }
  // Hold the GL library for the whole run: SDL would unload it with the last window,
  // and reloading the driver for every window (tests open many) is slow; it also
  // lets the leak checker name the driver's own start-up allocations.
  static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
  if (!glLoaded) LogWarning("window: GL library not preloaded: %s", SDL_GetError());
#ifdef __EMSCRIPTEN__
  // WebGL 2 is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the 3-D picture is drawn in a render target of its own and put on
  // the window in 2-D, with the interface. (A software rasterizer takes its fast 2-D
  // paths only on a window without one.)
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int w = o.width > 0 ? o.width : 540, h = o.height > 0 ? o.height : 960;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    LogError("window: cannot open a %dx%d window: %s", w, h, SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  context_ = SDL_GL_CreateContext(window_);
  GlContextChanged();
  if (!context_) {
    LogError("window: no OpenGL 3.3 core context: %s", SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GlContextChanged();
    return;
  }
  SDL_GL_MakeCurrent(window_, context_);
  GlContextChanged();
  BumpGlContextGeneration();
  fullscreen_ = o.fullscreen;
  // Adaptive vsync first, then plain; the offscreen driver has no display to sync to.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
#ifdef __EMSCRIPTEN__
  // The browser paces the page's main loop to the display; SDL's swap interval would
  // retime a loop that does not exist yet.
  (void)offscreen;
  vsync_ = true;
#else
  if (o.vsync && !offscreen) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  else SDL_GL_SetSwapInterval(0);
#endif
  UpdateSize();
  if (gWindow) LogWarning("window: a second window was opened; it becomes the one presented");
  gWindow = this;
  LogInfo("window: %dx%d pixels, %s, %s, vsync %s", width_, height_, driver ? driver : "?",
          reinterpret_cast<const char*>(glGetString(GL_RENDERER)), vsync_ ? "on" : "off");
}

Window::~Window() {
  if (gWindow == this) gWindow = nullptr;
  if (context_) {
    if (lastFrame_ && SDL_GL_MakeCurrent(window_, context_) == 0) glDeleteSync(static_cast<GLsync>(lastFrame_));
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
  }
  // The video subsystem stays up: shutting it unloads the GL driver, and a later
  // window (tests open many) would load it again for nothing.
  if (window_) SDL_DestroyWindow(window_);
  GlContextChanged();
}

void Window::UpdateSize() {
  if (!window_) return;
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
  Application::SetScreenSize(width_, height_);
}

bool Window::PollEvents() {
  presented_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        Application::NotifyQuit();
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            // SDL_QUIT follows for the last window; flushing twice is harmless.
            Application::NotifyQuit();
            Application::Quit();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Application::NotifyFocusLost();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED:
            UpdateSize();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen_);
        break;
      default:
        break;
    }
    SdlEvent.Raise(e);
  }
  return !Application::QuitRequested();
}

void Window::Present() {
  if (!window_) return;
  PhaseScope timed(FramePhase::Present);
  SDL_GL_SwapWindow(window_);
  presented_ = true;
#ifndef __EMSCRIPTEN__  // the browser shows the frame when the loop's turn ends; WebGL waits on no fence
  // This frame goes to be drawn first, then the one before it is waited for.
  GLsync now = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  if (lastFrame_) {
    GLsync last = static_cast<GLsync>(lastFrame_);
    glClientWaitSync(last, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(1'000'000'000));
    glDeleteSync(last);
  }
  lastFrame_ = now;
#endif
}

double Window::FramePeriod() const {
  const int target = Time::TargetFrameRate();
  if (target > 0) return 1.0 / target;
  return vsync_ ? 0.0 : 1.0 / 60.0;
}

void Window::WaitForNextFrame() {
  const double period = FramePeriod();
  if (paced_ && period > 0) {
    frameStart_ += period;
    pace_->WaitUntil(frameStart_);
    // After a stall, start afresh rather than rushing frames to catch up.
    const double now = pace_->Now();
    if (now - frameStart_ > period) frameStart_ = now;
  } else {
    frameStart_ = pace_->Now();
    paced_ = true;
  }
}

void Window::Run(World& world) {
  double last = pace_->Now();
  while (PollEvents()) {
    const double now = pace_->Now();
    world.Frame(now - last);
    last = now;
    if (!presented_ && world.DrewLastFrame()) Present();
    WaitForNextFrame();
  }
}

void Window::SetFullscreen(bool on) {
  if (!window_) return;
  if (filling_ || (on && !HasWindowManager(window_))) {
    FillDisplay(on);
    UpdateSize();
    return;
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogWarning("window: full screen switch failed: %s", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  UpdateSize();
}

void Window::FillDisplay(bool on) {
  if (on) {
    SDL_Rect d;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &d) != 0) {
      LogWarning("window: full screen switch failed: %s", SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, d.x, d.y);
    SDL_SetWindowSize(window_, d.w, d.h);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  filling_ = fullscreen_ = on;
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::SetIcon(const std::vector<uint8_t>& rgba, int width, int height) {
  if (!window_ || width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
  // SDL copies the pixels; the surface only borrows ours for the call.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                         width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return false;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
  return true;
}

}  // namespace eng
