// The game program: windowed play, or a headless run on a virtual clock driven by a
// timed input file, with a per-frame trace and a one-line summary. The loop itself
// is GameProgram's, which the benchmarks and tests run too.
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/tuning_schema.h"
#include "engine/app/log_file.h"
#include "engine/store/store.h"
#include "program/browser_loop.h"
#include "program/run_script.h"
#include "program/game_program.h"

namespace {

int Fail(const std::string& msg) {
  std::fprintf(stderr, "stompede: %s\n", msg.c_str());
  return 2;
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions opt;
  std::string error;
  if (!ParseRunOptions(argc, argv, opt, error)) return Fail(error);
  if (opt.help) {
    std::fputs(RunOptionsHelp(Absolute(DefaultTuningPath()), eng::Store::DefaultDirectory()).c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::puts(kProgramVersion);
    return 0;
  }
#ifdef __EMSCRIPTEN__
  return RunInBrowser(std::move(opt));  // the browser drives the frames from here
#else
  // The terminal shows warnings and errors; the rest goes to the data folder's log.
  eng::LogFile log(opt.verbose);
  GameProgram program(opt);
  if (!program.Open(error)) return Fail(error);
  // A replay's folder is a private one, and a second copy of the game writes nothing
  // into the folder of the first.
  if (opt.replayFile.empty() && eng::Store::IsSaving())
    log.Open((std::filesystem::path(eng::Store::FilePath()).parent_path() / "stompede.log").string());
  else
    log.Discard();
  return program.Run();
#endif
}
