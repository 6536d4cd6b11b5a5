#pragma once
// The `stompede` program as an object: everything main() does between reading the
// command line and exiting, so that the benchmarks and the tests run the very loop a
// player runs.
//
//   GameProgram program(options);
//   std::string error;
//   if (!program.Open(error)) { print error; exit(2); }
//   return program.Run();   // or: while (program.Step()) {}  then program.Finish()
//
// Clocks: a headless run, and a windowed one with --frames or --screenshot, runs on
// the virtual clock (frame N is N / fps seconds of play, so a picture is the same
// every time for the same seed and input); windowed play runs on the wall clock,
// paced to the scene's frame rate, and --seconds counts wall seconds. A replay runs
// headless on the recorded time steps.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/core/object.h"
#include "engine/core/service_registry.h"
#include "engine/event/event.h"
#include "engine/input/scripted_input.h"
#include "engine/render/window.h"
#include "engine/time/time.h"
#include "program/run_script.h"
#include "program/session_file.h"
#include "engine/render/render_scale.h"
#include "program/frame_stats.h"
#include "program/trace.h"

namespace eng {
class Window;
class World;
}  // namespace eng
class UIManager;
namespace platform {
class AnalyticsService;
class LocalAnalytics;
class ShareSheet;
class LocalSocialSdk;
class SocialSdk;
}  // namespace platform

inline constexpr const char* kProgramVersion = "stompede 0.1.0";

// What the benchmarks and tests change beyond the command line.
struct ProgramSettings {
  bool pace = true;           // windowed: wait out each frame; off runs as fast as it can
  bool hiddenWindow = false;  // benchmarks draw into a window nobody sees
  bool finishFrames = false;  // wait for the GPU at the end of each frame (always on with --stats)
};

class GameProgram {
 public:
  explicit GameProgram(RunOptions options, ProgramSettings settings = {});
  ~GameProgram();
  GameProgram(const GameProgram&) = delete;
  GameProgram& operator=(const GameProgram&) = delete;

  // Content, settings store, window (unless headless), sound and the game scene.
  // False with a message when the run cannot start.
  bool Open(std::string& error);
  // One turn of the loop: events, the world's frame, present, pace, trace. False once
  // the run is over (its length reached, the window closed, the game quit).
  bool Step();
  // Steps to the end, then Finish().
  int Run();
  // The screenshot, the headless summary on stdout and the stats file. Returns the exit code.
  int Finish();

  eng::World& World() { return *world_; }
  eng::Window* Window() { return window_.get(); }
  const RunOptions& Options() const { return opt_; }
  int64_t Frames() const { return frames_; }
  uint64_t Seed() const { return seed_; }
  const Recorder& Events() const { return rec_; }
  const FrameStats& Stats() const { return stats_; }
  bool VirtualTime() const { return virtualTime_; }
  nlohmann::json Summary() const;

 private:
  bool Over() const;
  // The steps of Open, in order.
  bool CheckOptions(std::string& error);
  bool LoadReplay(std::string& error);
  bool OpenFiles(std::string& error);
  bool SeedAndPlatform(eng::Platform& platform, std::string& error);
  bool WirePlatformServices(std::string& error);
  bool PrepareContentAndSettings(std::string& tuningPath, int64_t& startUtc, std::string& error);
  eng::WindowOptions SizeTheScreen();
  bool BeginRecording(SessionStart& start, const std::string& tuningPath, int64_t startUtc, std::string& error);
  void MakeWorld(eng::Platform platform);
  void ListenForTrace(bool touch);
  bool OpenWindow(const eng::WindowOptions& wo, std::string& error);
  void SetRunLength();
  void NoteScreensShown();

  RunOptions opt_;
  ProgramSettings settings_;
  int64_t startNs_ = 0;
  uint64_t seed_ = 0;
  bool opened_ = false, storeOpen_ = false, virtualTime_ = true, timed_ = false;
  int64_t maxFrames_ = -1;
  int64_t frames_ = 0;
  // Shortly after a scene load or a change of game state (new screens drawn, a
  // scene dropped), the freed memory goes back to the system.
  int64_t returnMemoryAt_ = -1;
  int64_t pacedFrom_ = 0;
  std::unique_ptr<eng::Window> window_;
  std::unique_ptr<eng::World> world_;
  eng::ScriptedInput script_;
  std::vector<ScriptEvent> scriptEvents_;
  std::unique_ptr<FILE, int (*)(FILE*)> trace_{nullptr, &std::fclose};
  std::string traceError_;  // the first failed write of the trace
  std::unique_ptr<FILE, int (*)(FILE*)> statsOut_{nullptr, &std::fclose};  // opened at the start, written at the end
  // --record and --replay. The replay folder outlives the store (closed in the
  // destructor's body), as the store writes into it.
  Session replay_;
  ReplayFolder replayFolder_;
  SessionRecorder recorder_;
  bool replaying_ = false, recording_ = false;
  // Our own layers for the outside services; nothing leaves the machine.
  std::unique_ptr<platform::LocalAnalytics> analytics_;
  std::unique_ptr<platform::ShareSheet> shareSheet_;
  std::unique_ptr<platform::LocalSocialSdk> social_;
  // Provided to the game while the program runs (withdrawn before the stand-ins go).
  eng::Provision<platform::AnalyticsService> analyticsProvision_;
  eng::Provision<platform::ShareSheet> shareSheetProvision_;
  eng::Provision<platform::SocialSdk> socialProvision_;
  Recorder rec_;
  FrameStats stats_;
  // With --stats: the phase clock is on, and the screens shown are watched.
  bool phased_ = false, lookForScreens_ = true;
  eng::Ref<UIManager> screens_;
  std::vector<const char*> screensShown_, screensBefore_;
  eng::RenderScaleRule scaleRule_;
  bool dynamicScale_ = false;
  eng::VirtualClock virtualClock_;
  eng::RealClock realClock_;
  bool firstLoad_ = true, gamepads_ = false;
  // The program's listeners: the window's events and the trace's.
  std::vector<eng::Subscription> listeners_;
};
