// The game program: windowed play, or a headless run on a virtual clock driven by a
// timed input file, with a per-frame trace and a one-line summary. The loop itself
// is GameProgram's, which the benchmarks and tests run too.
#include <cstdio>
#include <string>

#include "player/run_script.h"
#include "program/game_program.h"

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#include <emscripten.h>

#include "engine/render/window.h"
#include "engine/store/store.h"

// The page calls this when the tab is put away or closed: the last changes are written
// (and copied to the browser's storage) at once.
extern "C" EMSCRIPTEN_KEEPALIVE void stompede_flush() { eng::Store::Flush(); }
#endif

namespace {

int Fail(const std::string& msg) {
  std::fprintf(stderr, "stompede: %s\n", msg.c_str());
  return 2;
}

#ifdef __EMSCRIPTEN__
// In the page the browser calls the loop, once per display refresh; the game's own
// frame (Step) runs when its period is due, so a 30 fps game on a 60 Hz screen steps
// every other call.
GameProgram* gProgram = nullptr;
double gNextStep = 0;

void BrowserFrame() {
  eng::Window* window = gProgram->Window();
  const double period = window ? window->FramePeriod() : 0.0;
  const double now = emscripten_get_now() / 1000.0;
  // A quarter of a 60 Hz refresh early still counts: refreshes jitter.
  if (period > 0 && now < gNextStep - 0.004) return;
  gNextStep = now - gNextStep > period ? now + period : gNextStep + period;
  if (!gProgram->Step()) {
    emscripten_cancel_main_loop();
    gProgram->Finish();
    EM_ASM({ if (Module.onGameOver) Module.onGameOver(); });
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  RunOptions opt;
  std::string error;
  if (!ParseRunOptions(argc, argv, opt, error)) return Fail(error);
  if (opt.help) {
    std::fputs(RunOptionsHelp(), stdout);
    return 0;
  }
  if (opt.version) {
    std::puts(kProgramVersion);
    return 0;
  }
#ifdef __EMSCRIPTEN__
  // Progress lives in the page's saved folder (IndexedDB, mounted by the page); a
  // finger makes finger events only, for the swipes that act during the move.
  if (opt.dataDir.empty()) opt.dataDir = "/save";
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  ProgramSettings settings;
  settings.pace = false;  // the browser paces the loop
  gProgram = new GameProgram(opt, settings);  // lives as long as the page
  if (!gProgram->Open(error)) return Fail(error);
  emscripten_set_main_loop(BrowserFrame, 0, false);
  return 0;
#else
  GameProgram program(opt);
  if (!program.Open(error)) return Fail(error);
  return program.Run();
#endif
}
