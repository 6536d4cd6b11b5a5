#pragma once
// The desktop window: SDL2 with a GL 3.3 core context. Portrait 540 x 960 by
// default, resizable, high-DPI aware, F11 toggles full screen. Under SDL's offscreen
// driver (SDL_VIDEODRIVER=offscreen) it opens with no display at all, which is how
// tests and screenshots render.
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/event/event.h"

namespace eng {

class World;

// What the frame pacing reads and waits on: the wall clock, unless a test puts in a
// clock of its own to see exactly which moments the loop waits for.
class PaceClock {
 public:
  virtual ~PaceClock() = default;
  virtual double Now() = 0;              // seconds, from any fixed origin
  virtual void WaitUntil(double t) = 0;  // returns at t or later
  // SDL's performance counter, sleeping most of a wait and spinning the last bit.
  static PaceClock& Wall();
};

struct WindowOptions {
  std::string title = "Stompede";
  int width = 540, height = 960;  // in screen units; the drawable may be larger on high-DPI
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;
};

class Window {
 public:
  // Opens the window; check IsOpen() (the reason is logged when it fails).
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The open window, if any (the renderer presents through it).
  static Window* Current();
  bool IsOpen() const { return context_ != nullptr; }

  // Handles window events itself (close -> quit with the store flushed, focus lost,
  // resize, F11) and passes every event to SdlEvent. Returns false once quitting.
  bool PollEvents();
  // Every SDL event, for input and UI.
  static inline Event<const SDL_Event&> SdlEvent;

  // Shows the frame. At most one frame is left drawing behind the one being built:
  // the frame before this one is waited for here, and this one is sent on its way
  // (a swap that does not flush, as with an offscreen surface, would otherwise let
  // frames pile up in the driver, with their memory and their delay).
  void Present();
  bool PresentedThisFrame() const { return presented_; }

  // Waits out the rest of the frame begun at the previous call: to
  // Time::TargetFrameRate() when > 0, else nothing with vsync on (the swap waited)
  // or to 60 per second without it. Call once per frame after Present().
  void WaitForNextFrame();
  // Seconds a frame should last now (0 = the swap paces it).
  double FramePeriod() const;

  // Polls, runs a world frame on the pace clock and presents (when the renderer did
  // not), until Application::Quit().
  void Run(World& world);
  // The clock WaitForNextFrame() and Run() keep to; nullptr puts the wall clock back.
  // The window does not own it.
  void SetPaceClock(PaceClock* clock) { pace_ = clock ? clock : &PaceClock::Wall(); }

  // Covers the display (F11 toggles it). Under a window manager that asks it; on a
  // bare X server the window itself becomes a borderless one over the display, and
  // goes back to where and how big it was.
  void SetFullscreen(bool on);
  bool IsFullscreen() const { return fullscreen_; }
  void SetTitle(const std::string& title);
  // The window's icon from RGBA pixels, rows from the top; false when they do not fit.
  bool SetIcon(const std::vector<uint8_t>& rgba, int width, int height);
  // Drawable size in pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool VsyncOn() const { return vsync_; }
  SDL_Window* Handle() const { return window_; }

 private:
  void UpdateSize();
  void FillDisplay(bool on);
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool fullscreen_ = false, vsync_ = false, presented_ = false;
  bool filling_ = false;  // full screen by FillDisplay
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
  PaceClock* pace_ = &PaceClock::Wall();
  void* lastFrame_ = nullptr;  // GLsync of the last presented frame
  bool paced_ = false;  // frameStart_ holds the start of the frame in progress
  double frameStart_ = 0;
};

}  // namespace eng
