#include "engine/render/driver_preload.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace eng {

namespace {

std::mutex gMutex;
// Joined at exit at the latest: a run that stops before its window opens still
// waits for the loading it began.
struct Loader {
  std::thread thread;
  ~Loader() {
    if (thread.joinable()) thread.join();
  }
} gLoader;
std::thread& gThread = gLoader.thread;
[[maybe_unused]] bool gStarted = false;
bool gLoaded = false;

}  // namespace

void PreloadGlDriver() {
#if defined(STOMPEDE_GL_DRIVER_FILE) && !defined(__EMSCRIPTEN__)  // the browser has its WebGL
  std::lock_guard<std::mutex> lock(gMutex);
  if (gStarted) return;
  gStarted = true;
  if (std::getenv("LIBGL_DRIVERS_PATH")) return;
  gThread = std::thread([] {
    // As the GL library opens it, so that its later open finds this one. The handle
    // is kept: the driver stays for the run, as it would anyway.
    gLoaded = dlopen(STOMPEDE_GL_DRIVER_FILE, RTLD_NOW | RTLD_GLOBAL) != nullptr;
  });
#endif
}

bool WaitForGlDriverPreload() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gThread.joinable()) gThread.join();
  return gLoaded;
}

}  // namespace eng
