// The game program: windowed play, or a headless run on a virtual clock driven by a
// timed input file, with a per-frame trace and a one-line summary. The loop itself
// is GameProgram's, which the benchmarks and tests run too.
#include <cstdio>
#include <string>

#include "player/run_script.h"
#include "program/browser_loop.h"
#include "program/game_program.h"

namespace {

int Fail(const std::string& msg) {
  std::fprintf(stderr, "stompede: %s\n", msg.c_str());
  return 2;
}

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
  return RunInBrowser(std::move(opt));  // the browser drives the frames from here
#else
  GameProgram program(opt);
  if (!program.Open(error)) return Fail(error);
  return program.Run();
#endif
}
