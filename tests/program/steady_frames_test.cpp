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
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "game/game_manager.h"
#include "program/game_program.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/files.h"

namespace {

TEST(ProgramFrames, SteadyFramesOfThePlayingGameAllocateNothing) {
  test_support::ScratchFolder scratch("steady");
  const std::string data = scratch.Path();
  RunOptions opt;
  opt.headless = true;
  opt.autoplay = true;
  opt.seed = 11;
  opt.seconds = 360;
  opt.dataDir = data;
  GameProgram program(opt);
  std::string error;
  ASSERT_TRUE(program.Open(error)) << error;

  constexpr int kSettle = 120, kAfterMaking = 3, kWarmUp = 60 * 60;
  int settled = 0, sinceMaking = 0, steady = 0, deaths = 0, restarts = 0, lastPath = -1, mostHeld = 0;
  int64_t holder = 0;
  uint64_t lastMade = 0;
  std::string allocating;
  while (true) {
    const long before = tAllocs;
    if (!program.Step()) break;
    const long allocs = tAllocs - before;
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
    if (++settled < kSettle || sinceMaking <= kAfterMaking || atMost || program.Frames() <= kWarmUp) continue;
    ++steady;
    if (allocs && allocating.size() < 400)
      allocating += " frame " + std::to_string(program.Frames()) + ": " + std::to_string(allocs) + ";";
  }
  EXPECT_EQ(program.Frames(), 360 * 60);
  EXPECT_GT(steady, 8000) << "too few steady frames to say anything";
  EXPECT_TRUE(allocating.empty()) << "allocations in steady frames:" << allocating;
}

}  // namespace
