// Real pictures through SDL's offscreen driver (EGL, no display) on Mesa: known
// scenes read back at a few pixels, render targets, motion blur, PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/png.h"
#include "bench/support/sample_scene.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "tests/support/files.h"

using namespace eng;

namespace {

using Rgb = glm::ivec3;

struct GlRender : ::testing::Test {
  std::unique_ptr<Window> window;
  std::unique_ptr<World> world;
  Camera* cam = nullptr;
  static constexpr int W = 96, H = 128;

  void SetUp() override {
    WindowOptions o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    window = std::make_unique<Window>(o);
    ASSERT_TRUE(window->IsOpen()) << "the offscreen driver must give a GL 3.3 context";
    world = std::make_unique<World>();
    GameObject* go = world->CreateObject("Camera");
    cam = go->AddComponent<Camera>();
    cam->clearFlags = ClearFlags::SolidColor;
    cam->backgroundColor = vec4(0, 0, 0, 1);
    rs().Settings().fog = false;
  }
  void TearDown() override {
    world.reset();
    window.reset();
  }
  RenderSystem& rs() { return world->GetSystem<RenderSystem>(); }
  MeshRenderer* Thing(MeshPtr mesh, vec4 color, vec3 pos, bool unlit = true) {
    GameObject* go = world->CreateObject("Thing");
    go->transform().SetPosition(pos);
    auto mat = std::make_shared<Material>("m", color);
    mat->unlit = unlit;
    return go->AddComponent<MeshRenderer>(mesh, mat);
  }
  // Picture of the main camera, and the colour at a screen point (origin bottom-left).
  std::vector<uint8_t> pixels;
  int pw = 0, ph = 0;
  void Shoot() {
    pixels = cam->ReadPixels(&pw, &ph);
    ASSERT_EQ(pw, W);
    ASSERT_EQ(ph, H);
  }
  Rgb At(vec3 screen) const { return At(int(screen.x), int(screen.y)); }
  Rgb At(int x, int y) const {
    const size_t i = (size_t(ph - 1 - y) * size_t(pw) + size_t(x)) * 3;
    return Rgb(pixels[i], pixels[i + 1], pixels[i + 2]);
  }
};

void ExpectRgb(Rgb got, Rgb want, int tol, const char* what) {
  EXPECT_LE(std::abs(got.r - want.r), tol) << what << ": got " << got.r << "," << got.g << "," << got.b;
  EXPECT_LE(std::abs(got.g - want.g), tol) << what << ": got " << got.r << "," << got.g << "," << got.b;
  EXPECT_LE(std::abs(got.b - want.b), tol) << what << ": got " << got.r << "," << got.g << "," << got.b;
}

}  // namespace

TEST_F(GlRender, OffscreenWindowOpensWithAContext) {
  EXPECT_TRUE(HasGlContext());
  EXPECT_FALSE(rs().Headless());
  EXPECT_EQ(Application::ScreenWidth(), window->Width());
  EXPECT_EQ(Application::ScreenHeight(), window->Height());
  EXPECT_EQ(Window::Current(), window.get());
}

TEST_F(GlRender, KnownSceneReadsBackItsColoursWhereTheCameraSaysTheyAre) {
  const vec3 red(2, 0, 10), blue(-2, 0, 10);
  Thing(MakeBox(vec3(1.5f)), vec4(1, 0, 0, 1), red);
  Thing(MakeBox(vec3(1.5f)), vec4(0, 0, 1, 1), blue);
  Thing(MakeSphere(0.8f), vec4(0, 1, 0, 1), vec3(0, 3, 10));
  Shoot();
  // World +X on the left of the picture, -X on the right.
  EXPECT_LT(cam->WorldToScreenPoint(red).x, W / 2.0f);
  ExpectRgb(At(cam->WorldToScreenPoint(red)), Rgb(255, 0, 0), 2, "red box");
  ExpectRgb(At(cam->WorldToScreenPoint(blue)), Rgb(0, 0, 255), 2, "blue box");
  ExpectRgb(At(cam->WorldToScreenPoint(vec3(0, 3, 10))), Rgb(0, 255, 0), 2, "green ball above");
  ExpectRgb(At(2, 2), Rgb(0, 0, 0), 0, "background");
  EXPECT_EQ(rs().Stats().drawCalls, 3);
}

TEST_F(GlRender, LightFogSkyAndBend) {
  // Light: a plane facing up under a light shining straight down shows ambient + light.
  Light* sun = world->CreateObject("Sun")->AddComponent<Light>();
  sun->transform().SetRotation(Euler(90, 0, 0));  // +Z turned to point down
  sun->color = vec3(1);
  sun->intensity = 0.5f;
  sun->ambient = vec3(0.25f);
  MeshRenderer* floor = Thing(MakePlane(4, 4), vec4(1, 1, 1, 1), vec3(0, -2, 10), /*unlit=*/false);
  Shoot();
  const vec3 floorPx = cam->WorldToScreenPoint(vec3(0, -2, 10));
  ExpectRgb(At(floorPx), Rgb(191, 191, 191), 3, "lit from above: 0.25 + 0.5");
  sun->transform().SetRotation(Euler(0, 0, 0));  // grazing: ambient only
  Shoot();
  ExpectRgb(At(floorPx), Rgb(64, 64, 64), 3, "grazing light: ambient only");
  world->Destroy(floor->gameObject());
  world->Destroy(sun->gameObject());
  world->Frame(0.016);

  // Fog: linear from 5 to 15 units; a white box at 10 is half way to the fog colour.
  RenderSettings& s = rs().Settings();
  s.fog = true;
  s.fogColor = vec4(0, 0, 1, 1);
  s.fogStart = 5;
  s.fogEnd = 15;
  Thing(MakeBox(vec3(0.5f)), vec4(1, 1, 1, 1), vec3(0, 0, 10.25f));
  Shoot();
  ExpectRgb(At(cam->WorldToScreenPoint(vec3(0, 0, 10))), Rgb(128, 128, 255), 4, "half fogged");

  // Sky: bottom colour at the bottom, top colour at the top.
  s.fog = false;
  s.skyTop = vec4(0, 0, 1, 1);
  s.skyBottom = vec4(1, 0, 0, 1);
  cam->clearFlags = ClearFlags::Sky;
  Shoot();
  ExpectRgb(At(W / 2, 0), Rgb(255, 0, 0), 4, "sky bottom");
  ExpectRgb(At(W / 2, H - 1), Rgb(0, 0, 255), 4, "sky top");
  // The colours belong to directions, not rows: pitched or rolled, the camera finds
  // the horizon's colour (half way from -30 to +30 degrees) on the horizon.
  const vec3 far = cam->transform().Position() + vec3(25, 0, 100);  // beside the fogged box
  ExpectRgb(At(cam->WorldToScreenPoint(far)), Rgb(128, 0, 128), 4, "level horizon");
  for (vec3 angles : {vec3(20, 0, 0), vec3(-20, 0, 0), vec3(10, 0, 25)}) {
    cam->transform().SetRotation(Euler(angles));
    Shoot();
    const vec3 at = cam->WorldToScreenPoint(far);
    ASSERT_TRUE(at.x > 1 && at.x < W - 2 && at.y > 1 && at.y < H - 2);
    ExpectRgb(At(at), Rgb(128, 0, 128), 6, "horizon of a turned camera");
  }
  cam->transform().SetRotation(kIdentityQuat);

  // Bend: the box 10 ahead drops by 0.02 * 10^2 = 2 units; its old place shows sky.
  cam->clearFlags = ClearFlags::SolidColor;
  const vec3 flat = cam->WorldToScreenPoint(vec3(0, 0, 10));
  const vec3 bent = cam->WorldToScreenPoint(vec3(0, -2, 10));
  s.bendStrength = 0.02f;
  Shoot();
  ExpectRgb(At(flat), Rgb(0, 0, 0), 0, "bent away");
  ExpectRgb(At(bent), Rgb(255, 255, 255), 2, "bent down to here");
}

TEST_F(GlRender, RenderTargetAndSecondCameraByLayer) {
  Thing(MakeBox(vec3(2)), vec4(1, 1, 0, 1), vec3(0, 0, 10));
  MeshRenderer* only = Thing(MakeBox(vec3(2)), vec4(0, 1, 1, 1), vec3(0, 0, 8));
  only->gameObject()->SetLayer(9);
  cam->cullingMask = ~(1u << 9);

  GameObject* go = world->CreateObject("Carousel");
  Camera* second = go->AddComponent<Camera>();
  second->clearFlags = ClearFlags::SolidColor;
  second->backgroundColor = vec4(1, 0, 1, 1);
  second->cullingMask = 1u << 9;
  second->targetTexture = std::make_shared<RenderTexture>(32, 32);
  world->Frame(0.016);
  const std::vector<uint8_t> rgb = second->targetTexture->ReadPixels();
  ASSERT_EQ(rgb.size(), 32u * 32u * 3u);
  auto px = [&](int x, int y) { const size_t i = (size_t(31 - y) * 32 + size_t(x)) * 3; return Rgb(rgb[i], rgb[i + 1], rgb[i + 2]); };
  ExpectRgb(px(16, 16), Rgb(0, 255, 255), 2, "second camera sees only its layer");
  ExpectRgb(px(0, 0), Rgb(255, 0, 255), 2, "its own background");
  Shoot();
  ExpectRgb(At(W / 2, H / 2), Rgb(255, 255, 0), 2, "main camera skips that layer");

  // The target's picture copies into a texture, as the death screenshot does.
  Texture shot(1, 1, TextureFormat::RGB8);
  ASSERT_TRUE(shot.CopyFrom(*second->targetTexture));
  EXPECT_EQ(shot.Width(), 32);
  EXPECT_EQ(shot.Pixels(), rgb);
}

TEST_F(GlRender, MotionBlurBlendsWithThePreviousFrameAndStopsWhenDisabled) {
  MeshRenderer* wall = Thing(MakeBox(vec3(40, 40, 1)), vec4(1, 0, 0, 1), vec3(0, 0, 10));
  MotionBlur* blur = cam->gameObject()->AddComponent<MotionBlur>();
  blur->amount = 0.5f;
  auto screen = [&] {
    rs().RequestScreenCapture();
    world->Frame(0.016);
    int w = 0, h = 0;
    std::vector<uint8_t> p = rs().TakeScreenCapture(&w, &h);
    EXPECT_EQ(w, W);
    const size_t i = (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 3;
    return p.size() > i + 2 ? Rgb(p[i], p[i + 1], p[i + 2]) : Rgb(-1);
  };
  ExpectRgb(screen(), Rgb(255, 0, 0), 2, "first frame after enabling has no trail");
  wall->GetMaterial()->color = vec4(0, 0, 1, 1);
  ExpectRgb(screen(), Rgb(128, 0, 128), 3, "half of the last frame");
  ExpectRgb(screen(), Rgb(64, 0, 191), 3, "a quarter of the one before");
  EXPECT_EQ(rs().Stats().drawCalls, 5) << "the wall; the picture and the trail over it, on the window and in the next trail";
  blur->SetEnabled(false);
  ExpectRgb(screen(), Rgb(0, 0, 255), 2, "off: the plain picture");
  EXPECT_EQ(rs().Stats().effectTargets, 3) << "kept for a while, for the next burst";
  for (int i = 0; i < 200; ++i) world->Frame(0.016);
  EXPECT_EQ(rs().Stats().effectTargets, 1) << "long off: its trails are let go, the window's 3-D picture stays";
  blur->SetEnabled(true);
  wall->GetMaterial()->color = vec4(0, 1, 0, 1);
  ExpectRgb(screen(), Rgb(0, 255, 0), 2, "on again: made afresh, no trail of the old pictures");
  EXPECT_EQ(rs().Stats().effectTargets, 3);
}

// Below full scale the 3-D picture is drawn smaller and stretched over the whole
// window: things stay where they were on the screen, blurred or not.
TEST_F(GlRender, ARenderScaleBelowOneStretchesTheSmallerPictureOverTheWindow) {
  Thing(MakeBox(vec3(40, 40, 1)), vec4(0, 0, 1, 1), vec3(-20, 0, 10));  // covers one half
  auto screen = [&](int x, int y) {
    rs().RequestScreenCapture();
    world->Frame(0.016);
    int w = 0, h = 0;
    std::vector<uint8_t> p = rs().TakeScreenCapture(&w, &h);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    const size_t i = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3;
    return p.size() > i + 2 ? Rgb(p[i], p[i + 1], p[i + 2]) : Rgb(-1);
  };
  world->Frame(0.016);
  const Rgb left = screen(W / 4, H / 2), right = screen(3 * W / 4, H / 2);
  ASSERT_NE(left, right) << "the box covers one half of the picture";
  for (bool blurred : {false, true}) {
    SCOPED_TRACE(blurred ? "blurred" : "plain");
    if (blurred) cam->gameObject()->AddComponent<MotionBlur>()->amount = 0.5f;
    rs().Settings().renderScale = 0.5f;
    ExpectRgb(screen(W / 4, H / 2), left, 2, "the box's half");
    ExpectRgb(screen(3 * W / 4, H / 2), right, 2, "the other half");
    ExpectRgb(screen(W - 1, H - 1), right, 2, "the far corner: the picture reaches the window's edge");
    EXPECT_FLOAT_EQ(rs().Stats().renderScale, 0.5f);
    EXPECT_EQ(rs().Stats().effectTargets, blurred ? 3 : 1);
    rs().Settings().renderScale = 1.0f;
    ExpectRgb(screen(W / 4, H / 2), left, 2, "back to full scale");
    EXPECT_FLOAT_EQ(rs().Stats().renderScale, 1.0f);
  }
}

// The window has no depth buffer: its camera's picture is drawn with a depth buffer of
// its own, at any scale, and lands in the camera's part of the window.
TEST_F(GlRender, TheWindowCamerasPictureHidesWhatIsBehindAtEveryScale) {
  cam->viewport = Rect{0.5f, 0.0f, 0.5f, 1.0f};  // the right half of the window
  Thing(MakeBox(vec3(40, 40, 1)), vec4(0, 1, 0, 1), vec3(0, 0, 20));  // far, behind
  Thing(MakeSphere(2.0f), vec4(1, 0, 0, 1), vec3(0, 0, 8));            // near, drawn first
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    rs().Settings().renderScale = scale;
    rs().RequestScreenCapture();
    world->Frame(0.016);
    int w = 0, h = 0;
    const std::vector<uint8_t> p = rs().TakeScreenCapture(&w, &h);
    ASSERT_EQ(p.size(), size_t(W) * size_t(H) * 3);
    auto at = [&](int x, int y) {
      const size_t i = (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 3;
      return Rgb(p[i], p[i + 1], p[i + 2]);
    };
    ExpectRgb(at(3 * W / 4, H / 2), Rgb(255, 0, 0), 2, "the near ball in front of the wall");
    ExpectRgb(at(W / 2 + 2, H / 8), Rgb(0, 255, 0), 2, "the wall around it");
  }
}

// The picture's target grows to the largest scale drawn and a lower scale draws into a
// part of it: stepping the scale makes no new target, and the rows and columns past the
// part (drawn at another scale, another picture) never reach the window, blurred or not.
TEST_F(GlRender, ALowerRenderScaleDrawsIntoAPartOfTheTargetItHas) {
  MeshRenderer* wall = Thing(MakeBox(vec3(400, 400, 1)), vec4(1, 0, 0, 1), vec3(0, 0, 10));  // the whole view
  auto corner = [&] {
    rs().RequestScreenCapture();
    world->Frame(0.016);
    int w = 0, h = 0;
    std::vector<uint8_t> p = rs().TakeScreenCapture(&w, &h);
    const size_t i = (size_t(W) - 1) * 3;  // the top row's last pixel: the far end of the part
    return p.size() == size_t(W) * size_t(H) * 3 ? Rgb(p[i], p[i + 1], p[i + 2]) : Rgb(-1);
  };
  for (bool blurred : {false, true}) {
    SCOPED_TRACE(blurred ? "blurred" : "plain");
    if (blurred) cam->gameObject()->AddComponent<MotionBlur>()->amount = 0.0f;
    rs().Settings().renderScale = 1.0f;
    wall->gameObject()->SetActive(true);
    ExpectRgb(corner(), Rgb(255, 0, 0), 2, "full scale, the wall everywhere");
    const uint64_t made = RenderTexture::TargetsMade();
    wall->gameObject()->SetActive(false);
    for (float scale : {0.5f, 0.7f, 0.4f, 0.9f, 1.0f}) {
      SCOPED_TRACE(scale);
      rs().Settings().renderScale = scale;
      ExpectRgb(corner(), Rgb(0, 0, 0), 2, "the background alone, nothing of the wall drawn at full scale");
    }
    EXPECT_EQ(RenderTexture::TargetsMade(), made) << "no target made for a new scale";
  }
}

// A picture made between frames at the window's size borrows the window's own picture
// target (nothing made) and gets the camera's picture in it; another size gets a new one.
TEST_F(GlRender, ATemporaryTargetOfTheWindowsSizeIsTheWindowsOwn) {
  Thing(MakeBox(vec3(400, 400, 1)), vec4(0, 1, 0, 1), vec3(0, 0, 10));
  world->Frame(0.016);
  const uint64_t made = RenderTexture::TargetsMade();
  RenderTexturePtr own = rs().TemporaryTarget(W, H, 24);
  cam->targetTexture = own;
  rs().RenderCamera(*cam);
  cam->targetTexture = nullptr;
  EXPECT_EQ(RenderTexture::TargetsMade(), made) << "the window's target, not a new one";
  const std::vector<uint8_t> p = own->ReadPixels();
  ASSERT_EQ(p.size(), size_t(W) * H * 3);
  ExpectRgb(Rgb(p[0], p[1], p[2]), Rgb(0, 255, 0), 2, "the camera's picture in it");
  RenderTexturePtr other = rs().TemporaryTarget(W / 2, H, 24);
  EXPECT_NE(other.get(), own.get());
  EXPECT_TRUE(other->Bind());
  EXPECT_EQ(RenderTexture::TargetsMade(), made + 1);
  world->Frame(0.016);  // the window's picture still draws through it
  EXPECT_EQ(RenderTexture::TargetsMade(), made + 1);
}

TEST_F(GlRender, PngOfACameraPictureIsWrittenAndReadable) {
  Thing(MakeBox(vec3(3)), vec4(1, 0.5f, 0, 1), vec3(0, 0, 10));
  Shoot();
  const std::string path = test_support::ScratchDir("render") + "render_test.png";
  ASSERT_TRUE(SavePng(path, pixels, pw, ph));
  int w = 0, h = 0;
  const std::vector<uint8_t> back = LoadPng(path, &w, &h);
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  // Same pixel, same place: rows from the top in both.
  const size_t c = (size_t(H / 2) * W + W / 2);
  EXPECT_EQ(back[c * 4 + 0], pixels[c * 3 + 0]);
  EXPECT_EQ(back[c * 4 + 1], pixels[c * 3 + 1]);
  EXPECT_EQ(back[c * 4 + 2], pixels[c * 3 + 2]);
  EXPECT_EQ(back[0], 0) << "top-left corner is background";
}

TEST(Png, RefusesBadInput) {
  const test_support::ScratchFolder scratch("png");
  const std::string& dir = scratch.Path();
  const std::vector<uint8_t> four(2 * 2 * 3, 200);
  EXPECT_FALSE(SavePng(dir + "/short.png", std::vector<uint8_t>(5), 2, 2)) << "too few bytes";
  EXPECT_FALSE(SavePng(dir + "/zero.png", {}, 0, 0));
  EXPECT_FALSE(SavePng(dir + "/no/such/dir/x.png", four, 2, 2)) << "unwritable place";
  EXPECT_FALSE(std::filesystem::exists(dir + "/short.png"));
  EXPECT_TRUE(SavePng(dir + "/ok.png", four, 2, 2));
  int w = 0, h = 0;
  EXPECT_EQ(LoadPng(dir + "/ok.png", &w, &h).size(), 16u);
  // Not a picture, and missing: empty, sizes zero.
  FILE* f = std::fopen((dir + "/junk.png").c_str(), "wb");
  std::fputs("not a png", f);
  std::fclose(f);
  EXPECT_TRUE(LoadPng(dir + "/junk.png", &w, &h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(LoadPng(dir + "/missing.png", &w, &h).empty());
}

TEST(Headless, CameraPicturesAreEmptyNotFake) {
  World world;
  Camera* cam = world.CreateObject("Camera")->AddComponent<Camera>();
  int w = -1, h = -1;
  EXPECT_TRUE(cam->ReadPixels(&w, &h).empty());
  EXPECT_TRUE(world.GetSystem<RenderSystem>().Headless());
  world.GetSystem<RenderSystem>().RequestScreenCapture();
  world.Frame(0.016);
  EXPECT_FALSE(world.GetSystem<RenderSystem>().HasScreenCapture());
}

TEST_F(GlRender, TextureRowsRunFromTheTopAndOverlaysDrawLast) {
  // 2 x 2 texture: top row red, green; bottom row blue, white.
  auto tex = std::make_shared<Texture>(2, 2, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255,  //
                                                                  0, 0, 255, 255, 255, 255, 255, 255});
  tex->SetFilter(FilterMode::Point);
  EXPECT_FALSE(tex->SetPixels(std::vector<uint8_t>(3))) << "wrong size refused";
  // A plane facing the camera: turned so its +Y faces -Z, uv v up the picture.
  MeshRenderer* r = Thing(MakePlane(8, 8), vec4(1), vec3(0, 0, 8));
  r->transform().SetRotation(Euler(-90, 0, 0));
  r->GetMaterial()->texture = tex;
  // Texture u runs along the plane's +X, which this camera shows on the left: the
  // plane seen from the front is mirrored in u. Compare against the world points.
  Shoot();
  const vec3 topU0 = cam->WorldToScreenPoint(vec3(-2, 2, 8)), topU1 = cam->WorldToScreenPoint(vec3(2, 2, 8));
  const vec3 botU0 = cam->WorldToScreenPoint(vec3(-2, -2, 8));
  ExpectRgb(At(topU0), Rgb(255, 0, 0), 2, "top row, first column");
  ExpectRgb(At(topU1), Rgb(0, 255, 0), 2, "top row, second column");
  ExpectRgb(At(botU0), Rgb(0, 0, 255), 2, "bottom row, first column");

  int calls = 0, seenW = 0, seenH = 0;
  const int id = rs().AddOverlayPass([&](int w, int h) {
    ++calls;
    seenW = w;
    seenH = h;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  rs().RequestScreenCapture();
  world->Frame(0.016);
  int w = 0, h = 0;
  const std::vector<uint8_t> p = rs().TakeScreenCapture(&w, &h);
  ASSERT_EQ(p.size(), size_t(W * H * 3));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seenW, W);
  EXPECT_EQ(seenH, H);
  const size_t bottomLeft = size_t(H - 1) * W * 3;
  EXPECT_EQ(Rgb(p[bottomLeft], p[bottomLeft + 1], p[bottomLeft + 2]), Rgb(255, 255, 0)) << "overlay over the 3-D";
  rs().RemoveOverlayPass(id);
  world->Frame(0.016);
  EXPECT_EQ(calls, 1);
}

// A painted texture costs nothing until it is drawn or read, is painted once, and a
// painter that gives the wrong number of bytes leaves a blank of the right size.
TEST_F(GlRender, PaintedTextureIsPaintedOnFirstDrawOnly) {
  int painted = 0;
  auto tex = std::make_shared<Texture>(2, 2, Texture::Painter([&] {
                                         ++painted;
                                         return std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255,  //
                                                                     0, 0, 255, 255, 255, 255, 255, 255};
                                       }));
  tex->SetFilter(FilterMode::Point);
  MeshRenderer* r = Thing(MakePlane(8, 8), vec4(1), vec3(0, 0, 8));
  r->transform().SetRotation(Euler(-90, 0, 0));
  r->GetMaterial()->texture = tex;
  r->gameObject()->SetActive(false);
  world->Frame(0.016);
  EXPECT_EQ(painted, 0) << "not drawn, not painted";
  EXPECT_FALSE(tex->PixelsInMemory());
  r->gameObject()->SetActive(true);
  Shoot();
  Shoot();
  EXPECT_EQ(painted, 1) << "painted once for its upload";
  EXPECT_FALSE(tex->PixelsInMemory()) << "uploaded pixels leave memory";
  ExpectRgb(At(cam->WorldToScreenPoint(vec3(-2, 2, 8))), Rgb(255, 0, 0), 2, "painted top row, first column");
  ExpectRgb(At(cam->WorldToScreenPoint(vec3(-2, -2, 8))), Rgb(0, 0, 255), 2, "painted bottom row, first column");
  // A read after the upload paints again; a change of filter uploads again from it.
  EXPECT_EQ(tex->Pixels()[0], 255);
  EXPECT_EQ(painted, 2);
  tex->SetFilter(FilterMode::Bilinear);
  Shoot();
  EXPECT_EQ(painted, 2) << "the pixels read were still there for the new upload";
  tex->SetFilter(FilterMode::Point);
  Shoot();
  EXPECT_EQ(painted, 3) << "painted again for an upload after its pixels left";
  ExpectRgb(At(cam->WorldToScreenPoint(vec3(-2, 2, 8))), Rgb(255, 0, 0), 2, "repainted top row, first column");
}

TEST(PaintedTexture, ReadingPaintsOnceAndBadPaintersLeaveABlank) {
  struct Case {
    const char* what;
    size_t bytes;
    uint8_t expectFirst;
  } cases[] = {{"right size", 16, 7}, {"too few bytes", 3, 0}, {"too many bytes", 20, 0}, {"none", 0, 0}};
  for (const Case& c : cases) {
    int painted = 0;
    Texture tex(2, 2, Texture::Painter([&] {
      ++painted;
      return std::vector<uint8_t>(c.bytes, 7);
    }));
    EXPECT_EQ(painted, 0) << c.what;
    EXPECT_EQ(tex.Pixels().size(), 16u) << c.what;
    EXPECT_EQ(tex.Pixels()[0], c.expectFirst) << c.what;
    EXPECT_EQ(painted, 1) << c.what;
  }
  int painted = 0;
  Texture replaced(1, 1, Texture::Painter([&] {
    ++painted;
    return std::vector<uint8_t>(4, 9);
  }));
  EXPECT_TRUE(replaced.SetPixels(std::vector<uint8_t>(4, 1)));
  EXPECT_EQ(replaced.Pixels()[0], 1) << "pixels set by hand win over a painter that never ran";
  EXPECT_EQ(painted, 0);
}

TEST(PaintedTexture, PaintedAheadOnAnotherThreadOnceAndTakenWhenNeeded) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> painted{0}, failing{0};
  std::thread::id paintedOn;
  Texture ahead(2, 2, Texture::Painter([&] {
    ++painted;
    paintedOn = std::this_thread::get_id();
    return std::vector<uint8_t>(16, 5);
  }));
  // A painter that fails on the painting thread is run again where it is needed.
  Texture flaky(1, 1, Texture::Painter([&]() -> std::vector<uint8_t> {
    if (failing++ == 0) throw std::runtime_error("first try fails");
    return std::vector<uint8_t>(4, 8);
  }));
  Texture plain(1, 1, std::vector<uint8_t>(4, 3));
  auto dropped = std::make_unique<Texture>(1, 1, Texture::Painter([] { return std::vector<uint8_t>(4, 1); }));
  Texture::PaintAhead({&ahead, &ahead, nullptr, &plain, &flaky, dropped.get()});
  dropped.reset();  // let go of before it is painted: nothing waits on it
  Texture::FinishPaintingAhead();
  EXPECT_EQ(painted.load(), 1) << "named twice, painted once";
  EXPECT_NE(paintedOn, caller);
  EXPECT_FALSE(ahead.PixelsInMemory()) << "taken only when needed";
  EXPECT_EQ(ahead.Pixels()[0], 5);
  EXPECT_EQ(painted.load(), 1) << "the first need took what was painted ahead";
  EXPECT_EQ(flaky.Pixels()[0], 8);
  EXPECT_EQ(failing.load(), 2);
  EXPECT_EQ(plain.Pixels()[0], 3);
  // Painted already: nothing to do ahead.
  Texture::PaintAhead({&ahead});
  Texture::FinishPaintingAhead();
  EXPECT_EQ(painted.load(), 1);
}

TEST_F(GlRender, WindowEventsQuitFocusResizeAndReachSubscribers) {
  Application::ResetQuit();
  int focusLost = 0, quits = 0, seen = 0;
  const EventToken f = Application::OnFocusLost([&] { ++focusLost; });
  const EventToken q = Application::OnQuit([&] { ++quits; });
  const EventToken s = Window::SdlEvent.Subscribe([&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_a) ++seen;
  });
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = SDL_GetWindowID(window->Handle());
  SDL_PushEvent(&e);
  EXPECT_TRUE(window->PollEvents());
  EXPECT_EQ(seen, 1) << "every event goes on to subscribers";
  EXPECT_EQ(focusLost, 1);
  EXPECT_FALSE(Application::QuitRequested());

  SDL_SetWindowSize(window->Handle(), 80, 100);
  window->PollEvents();
  EXPECT_EQ(window->Width(), 80);
  EXPECT_EQ(Application::ScreenWidth(), 80) << "the screen size follows the drawable";
  EXPECT_EQ(Application::ScreenHeight(), 100);

  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  EXPECT_FALSE(window->PollEvents()) << "closing quits";
  EXPECT_TRUE(Application::QuitRequested());
  EXPECT_GE(quits, 1) << "quit hooks (the store's flush) ran";
  Application::RemoveHook(f);
  Application::RemoveHook(q);
  Window::SdlEvent.Unsubscribe(s);
  Application::ResetQuit();
}

namespace {
// Time moves only by the work a frame is given and by the loop's waits, so every
// moment the loop picks is exact.
struct StepClock : PaceClock {
  double now = 100;
  std::vector<double> waits;
  double Now() override { return now; }
  void WaitUntil(double t) override {
    waits.push_back(t);
    now = std::max(now, t);
  }
};

struct QuitAfter : Component {
  StepClock* clock = nullptr;
  std::vector<double> work;  // seconds each frame takes; the last frame quits
  std::vector<double> steps;
  int frames = 0;
  void OnFrame() override {
    steps.push_back(Time::RealDeltaTime());
    clock->now += work[size_t(frames)];
    if (++frames == int(work.size())) Application::Quit();
  }
};
}  // namespace

TEST_F(GlRender, LoopRunsFramesUntilQuitAtTheTargetPace) {
  Application::ResetQuit();
  EXPECT_FALSE(window->VsyncOn()) << "nothing to sync to offscreen";
  Time::SetTargetFrameRate(-1);
  EXPECT_DOUBLE_EQ(window->FramePeriod(), 1.0 / 60) << "no vsync: capped at 60";
  Time::SetTargetFrameRate(500);
  EXPECT_DOUBLE_EQ(window->FramePeriod(), 1.0 / 500);
  StepClock clock;
  window->SetPaceClock(&clock);
  auto* q = world->CreateObject("Quitter")->AddComponent<QuitAfter>();
  q->clock = &clock;
  // Short frames, then one that stalls for two and a half periods, then short ones.
  q->work = {0.0005, 0.0005, 0.005, 0.0005, 0.0005};
  window->Run(*world);
  window->SetPaceClock(nullptr);
  EXPECT_EQ(q->frames, 5) << "frames run until the quit";
  // The first wait only starts the pace; each later frame starts a period after the
  // one before, or when the stalled frame ends, and the next is paced from there
  // instead of rushed to catch up.
  const std::vector<double> waits = {100.0025, 100.0045, 100.0095, 100.0115};
  ASSERT_EQ(clock.waits.size(), waits.size());
  for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(clock.waits[i], waits[i], 1e-9) << "wait " << i;
  const std::vector<double> steps = {0, 0.0005, 0.002, 0.005, 0.002};
  ASSERT_EQ(q->steps.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(q->steps[i], steps[i], 1e-6) << "frame " << i;
  Time::SetTargetFrameRate(-1);
  Application::ResetQuit();
}

TEST(Headless, CountsTheSameDrawsAsARealFrame) {
  // The road scene with particles, once with no GL and once on the offscreen window.
  auto run = [](bool withWindow) {
    std::unique_ptr<Window> win;
    if (withWindow) {
      WindowOptions o;
      o.width = 135;
      o.height = 240;
      o.hidden = true;
      win = std::make_unique<Window>(o);
      EXPECT_TRUE(win->IsOpen());
    } else {
      Application::SetScreenSize(135, 240);
    }
    World world;
    BuildSampleScene(world);
    auto* sparks = world.CreateObject("Sparks")->AddComponent<ParticleEmitter>();
    sparks->transform().SetPosition(vec3(0, 1, 12));
    VirtualClock clock(60);
    world.RunFrames(10, clock);
    EXPECT_EQ(world.GetSystem<RenderSystem>().Headless(), !withWindow);
    return world.GetSystem<RenderSystem>().Stats();
  };
  const RenderStats headless = run(false), real = run(true);
  EXPECT_GT(real.drawCalls, 10);
  EXPECT_LE(real.drawCalls, 60) << "the scene's budget";
  EXPECT_EQ(headless.drawCalls, real.drawCalls);
  EXPECT_EQ(headless.batches, real.batches);
  EXPECT_EQ(headless.visibleRenderers, real.visibleRenderers);
  EXPECT_EQ(headless.triangles, real.triangles);
  EXPECT_EQ(headless.particles, real.particles);
}

TEST_F(GlRender, OrthographicCameraInAViewportRect) {
  // Looking straight down on a red box at the origin from 10 up.
  cam->orthographic = true;
  cam->orthographicSize = 4;
  cam->transform().SetPosition(vec3(0, 10, 0));
  cam->transform().SetRotation(Euler(90, 0, 0));
  cam->viewport = Rect{0.5f, 0.0f, 0.5f, 1.0f};  // right half of the target
  // The view is 8 units high and 3 wide.
  Thing(MakeBox(vec3(1, 1, 2)), vec4(1, 0, 0, 1), vec3(0));
  Thing(MakeBox(vec3(0.5f)), vec4(0, 1, 0, 1), vec3(1.1f, 0, 0));  // world +X: the picture's left
  pixels = cam->ReadPixels(&pw, &ph);
  ASSERT_EQ(pw, W / 2) << "the picture is the camera's rect";
  ASSERT_EQ(ph, H);
  ExpectRgb(At(pw / 2, ph / 2), Rgb(255, 0, 0), 2, "box in the middle");
  // Size on screen does not change with distance: 2 units of 8 up the picture.
  const vec3 edge = cam->WorldToScreenPoint(vec3(0, 0.5f, 0.9f));
  EXPECT_NEAR(edge.y, H * (0.5f + 0.9f / 8.0f), 0.5f) << "+Z is up the picture looking down";
  ExpectRgb(At(int(edge.x - W / 2.0f), int(edge.y)), Rgb(255, 0, 0), 2, "inside the edge");
  const vec3 green = cam->WorldToScreenPoint(vec3(1.1f, 0.5f, 0));
  EXPECT_LT(green.x - W / 2.0f, pw / 2.0f);
  ExpectRgb(At(int(green.x - W / 2.0f), int(green.y)), Rgb(0, 255, 0), 2, "+X on the left");
  cam->transform().SetPosition(vec3(0, 40, 0));
  pixels = cam->ReadPixels(&pw, &ph);
  ExpectRgb(At(int(edge.x - W / 2.0f), int(edge.y)), Rgb(255, 0, 0), 2, "same size from further away");
}

TEST_F(GlRender, SortingOrderDrawsBlendedSpritesOverWhatIsNearer) {
  // Two blended sprites over each other: by distance the near red one covers the far
  // blue one; a higher sorting order puts the far one on top.
  MeshRenderer* red = Thing(MakeBox(vec3(2, 2, 0.1f)), vec4(1, 0, 0, 0.99f), vec3(0, 0, 8));
  MeshRenderer* blue = Thing(MakeBox(vec3(2, 2, 0.1f)), vec4(0, 0, 1, 0.99f), vec3(0, 0, 10));
  const vec3 mid = cam->WorldToScreenPoint(vec3(0, 0, 8));
  Shoot();
  EXPECT_GT(At(mid).r, 200) << "near on top";
  blue->sortingOrder = 1;
  Shoot();
  EXPECT_GT(At(mid).b, 200) << "higher order on top";
  EXPECT_LT(At(mid).r, 60);
  red->sortingOrder = 2;
  Shoot();
  EXPECT_GT(At(mid).r, 200);
}
