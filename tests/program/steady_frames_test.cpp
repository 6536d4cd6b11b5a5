// The running game allocates nothing in its steady frames: the shipped scene through
// the program's own loop, headless with the built-in player, as `stompede --headless
// --autoplay` runs it. Every allocation counts: operator new and the malloc family, so
// Bullet's and the libraries' own too. Steady means playing, past the first minute (the
// lists that keep their room are still growing to their size), two seconds or more
// after the last start, death or restart (those may build screens and load the scene),
// and not within a few frames of making or activating scene objects (a segment laid
// ahead, a follower joining or coming back).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "game/game_manager.h"
#include "program/game_program.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/files.h"

namespace {

struct SteadyResult {
  int64_t frames = 0;
  int steady = 0;
  long driverAllocs = 0, libraryAllocs = 0;  // in the steady frames
  std::string allocating;  // the game's own, frame by frame
};

// Runs the program to its end and looks at the game's own allocations of each steady
// frame: every allocation on this thread, less those the GL driver's code made.
SteadyResult RunCountingSteadyFrames(RunOptions opt, const ProgramSettings& settings, int warmUpFrames) {
  SteadyResult out;
  test_support::ScratchFolder scratch("steady");
  opt.autoplay = true;
  opt.dataDir = scratch.Path();
  GameProgram program(opt, settings);
  std::string error;
  if (!program.Open(error)) {
    ADD_FAILURE() << error;
    return out;
  }

  constexpr int kSettle = 120, kAfterMaking = 3;
  int settled = 0, sinceMaking = 0, deaths = 0, restarts = 0, lastPath = -1, mostHeld = 0;
  int64_t holder = 0;
  uint64_t lastMade = 0;
  while (true) {
    const long before = tAllocs, driverBefore = tDriverAllocs, libraryBefore = tLibraryAllocs;
    if (!program.Step()) break;
    const long driver = tDriverAllocs - driverBefore, library = tLibraryAllocs - libraryBefore;
    const long allocs = tAllocs - before - driver - library;
    const GameManager* gm = GameManager::Instance();
    if (!gm) continue;
    // Making scene objects and activating them allocate: laying a segment ahead
    // builds its buses and tankers, a follower joins the crowd, a pooled one comes
    // back. Their bodies join the physics world and their animators bind in the next
    // few frames.
    const int path = gm->ListPathIndex();
    const uint64_t made = program.World().ObjectsMade() + program.World().ComponentsEnabled();
    if (path != lastPath || made != lastMade) sinceMaking = 0;
    lastPath = path;
    lastMade = made;
    ++sinceMaking;
    // The inactive-vehicle holder keeps each kind for reuse, so its list of children
    // grows now and then to a size it never had (more buses at once than ever): frames
    // at its highest so far are not steady. A restart brings a new holder.
    const eng::GameObject* pool = gm->unactiveCarManager.Get();
    if (pool && pool->InstanceId() != holder) holder = pool->InstanceId(), mostHeld = 0;
    const int held = pool ? pool->transform().ChildCount() : 0;
    const bool atMost = held >= mostHeld;
    mostHeld = std::max(mostHeld, held);
    if (gm->GameState() != GameState::Playing || program.Events().deaths != deaths ||
        program.Events().restarts != restarts) {
      deaths = program.Events().deaths;
      restarts = program.Events().restarts;
      settled = 0;
      continue;
    }
    if (++settled < kSettle || sinceMaking <= kAfterMaking || atMost || program.Frames() <= warmUpFrames) continue;
    ++out.steady;
    out.driverAllocs += driver;
    out.libraryAllocs += library;
    if (allocs && out.allocating.size() < 600)
      out.allocating += " frame " + std::to_string(program.Frames()) + ": " + std::to_string(allocs) +
                        (gSplitDriver ? " (the last from " + CallerName(tLastOwnCaller) + ")" : std::string()) + ";";
  }
  out.frames = program.Frames();
  return out;
}

TEST(ProgramFrames, SteadyFramesOfThePlayingGameAllocateNothing) {
  RunOptions opt;
  opt.headless = true;
  opt.seed = 11;
  opt.seconds = 360;
  const SteadyResult r = RunCountingSteadyFrames(opt, ProgramSettings{}, 60 * 60);
  EXPECT_EQ(r.frames, 360 * 60);
  EXPECT_GT(r.steady, 8000) << "too few steady frames to say anything";
  EXPECT_TRUE(r.allocating.empty()) << "allocations in steady frames:" << r.allocating;
}

// Drawn, in a small hidden window: the renderer, the interface's draw list, the clip
// recorder's read-back and the window's frame fences add nothing of the game's own.
// The driver's share (Mesa sets up storage for each instanced draw) and the system
// libraries' (SDL's, now and then on a busy machine) are theirs.
TEST(ProgramFrames, SteadyDrawnFramesAllocateNothingOfTheGamesOwn) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  RunOptions opt;
  opt.seed = 11;
  opt.frames = 130 * 60;
  opt.screenW = 180;
  opt.screenH = 320;
  // A fixed scale below 1: the scene through its own smaller picture and the stretch,
  // every frame. (The rule's scale follows the machine's load, and a new scale makes
  // a new picture: not a steady frame's work.)
  opt.renderScale = 0.75f;
  ProgramSettings settings;
  settings.pace = false;
  settings.hiddenWindow = true;
  gSplitDriver = true;
  const SteadyResult r = RunCountingSteadyFrames(opt, settings, 60 * 60);
  gSplitDriver = false;
  EXPECT_EQ(r.frames, 130 * 60);
  EXPECT_GT(r.steady, 2000) << "too few steady frames to say anything";
  EXPECT_TRUE(r.allocating.empty()) << "the game's own allocations in steady drawn frames:" << r.allocating;
  std::printf("drawn: %d steady frames, the driver's allocations %.1f a frame, the other libraries' %ld in all\n",
              r.steady, r.steady ? double(r.driverAllocs) / r.steady : 0.0, r.libraryAllocs);
}

}  // namespace
