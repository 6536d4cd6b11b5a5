/*
 * Checks that a component's frame hook runs once for each World::Frame call, here twice.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"

using namespace eng;

struct Counter : Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};

TEST(Smoke, FrameRuns) {
  World w;
  auto* go = w.CreateObject("a");
  auto* c = go->AddComponent<Counter>();
  w.Frame(1.0 / 60);
  w.Frame(1.0 / 60);
  EXPECT_EQ(c->frames, 2);
}
