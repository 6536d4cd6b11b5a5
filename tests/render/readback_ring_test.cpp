// Pictures read back through the ring of pixel buffers: what was drawn comes back,
// scaled to the slot with the source's middle kept, oldest first, and a read with
// every buffer in flight is refused instead of waiting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/readback_ring.h"
#include "engine/render/window.h"

using namespace eng;

namespace {

struct Readback : ::testing::Test {
  std::unique_ptr<Window> window;
  static constexpr int W = 120, H = 160;
  void SetUp() override {
    WindowOptions o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    window = std::make_unique<Window>(o);
    ASSERT_TRUE(window->IsOpen()) << "the offscreen driver must give a GL 3.3 context";
  }
  // The window's picture: red left half, blue right half; green in a middle band.
  void Paint(float shade = 1.0f) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, W / 2, H);
    glClearColor(shade, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(W / 2, 0, W - W / 2, H);
    glClearColor(0, 0, shade, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
};

TEST_F(Readback, ScaledReadsComeBackInOrderWithTheSourcesMiddle) {
  // A 1:2 slot of a 3:4 window: the window's sides are cut, both halves still show.
  ReadbackRing ring(20, 40, 3);
  std::vector<int64_t> stamps;
  std::vector<std::vector<uint8_t>> got;
  for (int i = 0; i < 3; ++i) {
    Paint(i == 1 ? 0.5f : 1.0f);
    ASSERT_TRUE(ring.Blit(0, W, H, 100 + i));
  }
  EXPECT_EQ(ring.Pending(), 3);
  EXPECT_FALSE(ring.Blit(0, W, H, 200)) << "every buffer is in flight: the read is refused, not waited for";
  ring.Poll(
      [&](const uint8_t* rgba, int w, int h, int64_t stamp) {
        EXPECT_EQ(w, 20);
        EXPECT_EQ(h, 40);
        stamps.push_back(stamp);
        got.emplace_back(rgba, rgba + size_t(w) * size_t(h) * 4);
      },
      true);
  EXPECT_EQ(stamps, (std::vector<int64_t>{100, 101, 102}));
  EXPECT_EQ(ring.Pending(), 0);
  ASSERT_EQ(got.size(), 3u);
  auto at = [&](int i, int x, int y, int c) { return int(got[size_t(i)][(size_t(y) * 20 + size_t(x)) * 4 + size_t(c)]); };
  EXPECT_GE(at(0, 2, 20, 0), 250);
  EXPECT_LE(at(0, 2, 20, 2), 5);
  EXPECT_GE(at(0, 17, 20, 2), 250);
  EXPECT_LE(at(0, 17, 20, 0), 5);
  EXPECT_NEAR(at(1, 2, 20, 0), 128, 3) << "the second read has the second picture";
  // Freed again: reads go on.
  EXPECT_TRUE(ring.Blit(0, W, H, 300));
  EXPECT_LE(ring.Bytes(), size_t(20 * 40 * 4 * 4));
}

TEST_F(Readback, AReadOfTheRectangleAsItIs) {
  ReadbackRing ring(W / 2, H, 1);
  Paint();
  ASSERT_TRUE(ring.Read(0, W / 2, 0, 7));
  int seen = 0;
  ring.Poll(
      [&](const uint8_t* rgba, int, int, int64_t stamp) {
        EXPECT_EQ(stamp, 7);
        EXPECT_LE(rgba[0], 5);
        EXPECT_GE(rgba[2], 250);
        ++seen;
      },
      true);
  EXPECT_EQ(seen, 1);
}

}  // namespace
