// The UI drawn for real through SDL's offscreen driver, read back at a few pixels.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

using namespace eng;

namespace {

// Draws small canvases into a hidden window and compares the colours that come out. Most tests put
// boxes or a label under the canvas, have the fixture clear the window and draw the UI directly,
// then sample single pixels. The last one runs world frames instead, to show that drawing also
// happens without a direct call. Window, world and canvas are built anew for each test.
struct UiGl : ::testing::Test {
  static constexpr int W = 108, H = 192;  // a tenth of the reference
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
  GameObject* canvas = nullptr;

  void SetUp() override {
    WindowOptions o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    window = std::make_unique<Window>(o);
    // A fatal failure here leaves SetUp and gtest skips the test body, so tests may use world and
    // canvas unchecked. TearDown still runs, where resetting an empty pointer does nothing.
    ASSERT_TRUE(window->IsOpen()) << "the offscreen driver must give a GL 3.3 context";
    world = std::make_unique<World>();
    canvas = world->CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    // The world goes first, while the window and its GL context still exist for whatever it has to
    // release.
    world.reset();
    window.reset();
  }
  Image* Box(vec2 anchorMin, vec2 anchorMax, vec4 color) {
    GameObject* go = world->CreateObject("Box", canvas);
    auto* r = go->AddComponent<RectTransform>();
    // Stretch comes before the anchors, so that the ones given here have the last word.
    r->Stretch();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    auto* img = go->AddComponent<Image>();
    img->color = color;
    return img;
  }
  // GL counts rows from the bottom, so y = 150 lies in the upper half of the window.
  glm::ivec4 Pixel(int x, int y) {
    uint8_t p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  void DrawUi() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);
    // Opaque black makes blended results easy to work out: half-transparent blue becomes 0.5 *
    // 255, about 128.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    world->GetSystem<UiSystem>().Draw(W, H);
    glFinish();
  }
};

void ExpectNear(glm::ivec4 got, glm::ivec3 want, int tol, const char* what) {
  for (int i = 0; i < 3; ++i)
    EXPECT_LE(std::abs(got[i] - want[i]), tol) << what << ": got " << got.r << "," << got.g << "," << got.b;
}

}  // namespace

TEST_F(UiGl, ColoursTexturesAndBlendingReachTheScreen) {
  Box(vec2(0, 0), vec2(0.5f, 1), vec4(1, 0, 0, 1));            // left half red
  Box(vec2(0.5f, 0.5f), vec2(1, 1), vec4(0, 0, 1, 0.5f));      // top right: half-transparent blue
  // Bottom right: a 2 x 1 texture, green on the left, white on the right.
  auto tex = std::make_shared<Texture>(2, 1, std::vector<uint8_t>{0, 255, 0, 255, 255, 255, 255, 255});
  // Point filtering keeps the texels apart. The box spans x 54 to 108 and the colour changes at
  // 81, so the samples at 60 and 100 are well inside one texel each.
  tex->SetFilter(FilterMode::Point);
  Box(vec2(0.5f, 0), vec2(1, 0.5f), vec4(1))->SetTexture(tex);
  DrawUi();
  ExpectNear(Pixel(10, 100), {255, 0, 0}, 2, "red half");
  ExpectNear(Pixel(90, 150), {0, 0, 128}, 3, "blue over black at half alpha");
  ExpectNear(Pixel(60, 40), {0, 255, 0}, 2, "texture, left texel");
  ExpectNear(Pixel(100, 40), {255, 255, 255}, 2, "texture, right texel");
  EXPECT_EQ(world->GetSystem<UiSystem>().LastDrawCalls(), 2);  // plain quads, then the textured one
}

TEST_F(UiGl, ACoverageTextureDrawsItsColourWithTheCoverageAsAlpha) {
  // One byte a texel (the font atlas): none, half, full, drawn green over black.
  auto tex = std::make_shared<Texture>(3, 1, std::vector<uint8_t>{0, 128, 255}, TextureFormat::Coverage8);
  tex->SetFilter(FilterMode::Point);
  Box(vec2(0, 0), vec2(1, 1), vec4(0, 1, 0, 1))->SetTexture(tex);
  DrawUi();
  // Each texel covers 36 pixels, and the samples at x = 18, 54 and 90 sit in the middle of them.
  ExpectNear(Pixel(W / 6, H / 2), {0, 0, 0}, 2, "no coverage");
  ExpectNear(Pixel(W / 2, H / 2), {0, 128, 0}, 3, "half coverage");
  ExpectNear(Pixel(W * 5 / 6, H / 2), {0, 255, 0}, 2, "full coverage");
}

TEST_F(UiGl, TextDrawsGlyphsInItsColour) {
  GameObject* go = world->CreateObject("Label", canvas);
  go->AddComponent<RectTransform>()->Stretch();
  auto* t = go->AddComponent<Text>();
  t->text = "MM";
  t->fontSize = 600;  // 60 window pixels
  t->color = vec4(1, 1, 0, 1);
  t->alignment = TextAnchor::MiddleCenter;
  DrawUi();
  int yellow = 0;
  for (int y = 60; y < 130; y += 2)
    for (int x = 0; x < W; x += 2) {
      const glm::ivec4 p = Pixel(x, y);
      // Only nearly full yellow counts, which leaves out the blended pixels at glyph edges. The
      // loops take every second pixel, 35 rows of 54.
      if (p.r > 200 && p.g > 200 && p.b < 50) ++yellow;
    }
  EXPECT_GT(yellow, 50);
}

TEST_F(UiGl, TheRendererRunsTheUiAsItsOverlay) {
  Box(vec2(0), vec2(1), vec4(1, 1, 1, 1));
  GameObject* camGo = world->CreateObject("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = ClearFlags::SolidColor;
  world->GetSystem<RenderSystem>();
  world->GetSystem<UiSystem>();
  world->Frame(1.0 / 60);
  world->Frame(1.0 / 60);
  // Nothing in this test calls Draw itself, so the count comes from the frames: one plain box, one
  // draw call.
  EXPECT_EQ(world->GetSystem<UiSystem>().LastDrawCalls(), 1);
}

// Over the 3-D picture, as in play: the camera's picture is put on the window first,
// then the interface's pictures are blended over it in their colour.
TEST_F(UiGl, PicturesOverTheCamerasPictureKeepTheirColour) {
  GameObject* camGo = world->CreateObject("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = ClearFlags::SolidColor;
  cam->backgroundColor = vec4(0, 0, 1, 1);
  std::vector<uint8_t> orange(32 * 32 * 4);
  for (size_t i = 0; i < orange.size(); i += 4) {
    orange[i] = 250;
    orange[i + 1] = 160;
    orange[i + 2] = 60;
    orange[i + 3] = 255;
  }
  const auto tex = std::make_shared<Texture>(32, 32, orange);
  Box(vec2(0, 0), vec2(0.5f, 0.5f), vec4(1))->SetTexture(tex);                  // as it is
  Box(vec2(0.5f, 0.5f), vec2(1, 1), vec4(1, 1, 1, 0.5f))->SetTexture(tex);      // half over the blue
  Box(vec2(0.5f, 0), vec2(1, 0.5f), vec4(0.5f, 1, 0, 1))->SetTexture(tex);      // tinted
  RenderSystem& rs = world->GetSystem<RenderSystem>();
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    rs.Settings().renderScale = scale;
    rs.RequestScreenCapture();
    world->Frame(1.0 / 60);
    int w = 0, h = 0;
    const std::vector<uint8_t> p = rs.TakeScreenCapture(&w, &h);
    ASSERT_EQ(p.size(), size_t(W) * size_t(H) * 3);
    auto at = [&](int x, int y) {  // y from the bottom, as the anchors; the capture's rows run from the top
      const size_t i = (size_t(H - 1 - y) * size_t(W) + size_t(x)) * 3;
      return glm::ivec4(p[i], p[i + 1], p[i + 2], 255);
    };
    ExpectNear(at(W / 4, H / 4), {250, 160, 60}, 2, "the picture as it is");
    ExpectNear(at(3 * W / 4, 3 * H / 4), {125, 80, 158}, 3, "half over the camera's blue");
    ExpectNear(at(3 * W / 4, H / 4), {125, 160, 0}, 2, "in the image's tint");
    ExpectNear(at(W / 4, 3 * H / 4), {0, 0, 255}, 2, "the camera's picture where there is none");
  }
}
