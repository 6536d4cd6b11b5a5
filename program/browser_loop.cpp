#include "program/browser_loop.h"

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/rect_transform.h"
#include "program/game_program.h"

namespace {

GameProgram* gProgram = nullptr;
double gNextStep = 0;
// What the frames cost, for the page's figures (stompede_frame_costs).
double gStepMs = 0, gStepMax = 0;
int gSteps = 0;

void BrowserFrame() {
  eng::Window* window = gProgram->Window();
  // The game's rate (its period), unless the page asks for a frame every refresh.
  const bool everyRefresh = EM_ASM_INT({ return Module.stepEveryRefresh ? 1 : 0; }) != 0;
  const double period = window && !everyRefresh ? window->FramePeriod() : 0.0;
  const double now = emscripten_get_now() / 1000.0;
  // A quarter of a 60 Hz refresh early still counts: refreshes jitter.
  if (period > 0 && now < gNextStep - 0.004) return;
  gNextStep = now - gNextStep > period ? now + period : gNextStep + period;
  const double t0 = emscripten_get_now();
  const bool more = gProgram->Step();
  const double ms = emscripten_get_now() - t0;
  gStepMs += ms;
  gStepMax = ms > gStepMax ? ms : gStepMax;
  ++gSteps;
  // The first picture is up (for the page's start-up figure: milliseconds since the
  // navigation began).
  if (gProgram->Frames() == 1) EM_ASM({ Module.firstFrameAt = performance.now(); });
  if (!more) {
    // The game was quit: the page says so.
    emscripten_cancel_main_loop();
    gProgram->Finish();
    EM_ASM({ if (Module.onQuit) Module.onQuit(); });
  }
}

}  // namespace

// The page calls these (web/index.html, web/test/).
extern "C" {

// The tab is put away or closed: the last changes are written (and copied to the
// browser's storage) now.
EMSCRIPTEN_KEEPALIVE void stompede_flush() { eng::Store::Flush(); }

// "x,y" of the centre of a named element of the interface, in the canvas's CSS pixels
// from its top-left; empty when there is no such element in view.
EMSCRIPTEN_KEEPALIVE const char* stompede_ui_center(const char* name) {
  static std::string out;
  out.clear();
  eng::Window* window = gProgram ? gProgram->Window() : nullptr;
  eng::GameObject* go = gProgram ? gProgram->World().Find(name) : nullptr;
  eng::RectTransform* rt = go && go->ActiveInHierarchy() ? go->GetComponent<eng::RectTransform>() : nullptr;
  if (!rt || !window) return out.c_str();
  eng::vec2 c(0.0f);
  for (const eng::vec2& p : rt->ScreenCorners()) c += p * 0.25f;
  const double ratio = window->Width() / EM_ASM_DOUBLE({ return Module.canvas.clientWidth || 1; });
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f,%.1f", c.x / ratio, (window->Height() - 1 - c.y) / ratio);
  out = buf;
  return out.c_str();
}

// "steps,mean ms,max ms,heap bytes in use,heap bytes reserved" since the last call.
EMSCRIPTEN_KEEPALIVE const char* stompede_frame_costs() {
  static char buf[128];
  const struct mallinfo mi = mallinfo();
  std::snprintf(buf, sizeof buf, "%d,%.3f,%.3f,%zu,%zu", gSteps, gSteps ? gStepMs / gSteps : 0.0, gStepMax,
                size_t(mi.uordblks), size_t(EM_ASM_DOUBLE({ return HEAP8.length; })));
  gStepMs = gStepMax = 0;
  gSteps = 0;
  return buf;
}

}  // extern "C"

int RunInBrowser(RunOptions opt) {
  // Progress lives in the page's saved folder (IndexedDB, mounted by the page); a
  // finger makes finger events only, for the swipes that act during the move.
  if (opt.dataDir.empty()) opt.dataDir = "/save";
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  ProgramSettings settings;
  settings.pace = false;  // the browser paces the loop
  gProgram = new GameProgram(std::move(opt), settings);
  std::string error;
  if (!gProgram->Open(error)) {
    std::fprintf(stderr, "stompede: %s\n", error.c_str());
    return 2;
  }
  emscripten_set_main_loop(BrowserFrame, 0, false);
  return 0;
}
#endif
