// The death's picture and the share panel: the capture through the camera tagged
// "Camera" 0.16 s after a death (drawn for real through the offscreen driver), the
// frame fitted to the picture, the format switch, and sharing through the fake sheet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/core/service_registry.h"
#include "platform/share_sheet.h"
#include "player/player_controller.h"
#include "screens/share_ui_controller.h"
#include "services/share/screenshot_sharer.h"

using eng::vec2;
using eng::vec3;
using eng::vec4;

namespace {

// --- capture ---------------------------------------------------------------------------

class Capture : public ::testing::Test {
 protected:
  static constexpr int W = 90, H = 160;
  std::unique_ptr<eng::Window> window;
  std::unique_ptr<eng::World> world;
  // This pointer and `shot` belong to the world and are valid only until TearDown resets it.
  Korvo::ScreenshotSharer* sharer = nullptr;
  eng::Camera* shot = nullptr;

  // The window is opened before the world is made, because drawing needs its GL context. The last
  // frame lets the new components run once before a test raises a death.
  void SetUp() override {
    eng::Time::Reset();
    eng::WindowOptions o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    window = std::make_unique<eng::Window>(o);
    ASSERT_TRUE(window->IsOpen()) << "the offscreen driver must give a GL 3.3 context";
    eng::Application::SetScreenSize(W, H);
    world = std::make_unique<eng::World>();
    world->GetSystem<eng::RenderSystem>().Settings().fog = false;
    // A red block in front of the picture's camera, which draws only when asked.
    eng::GameObject* block = world->CreateObject("Block");
    block->transform().SetPosition(vec3(0, 0, 5));
    auto mat = std::make_shared<eng::Material>("red", vec4(1, 0, 0, 1));
    // Unlit, the red reaches the picture as 255, 0, 0; any shading would change the numbers that
    // the test compares exactly.
    mat->unlit = true;
    block->AddComponent<eng::MeshRenderer>(eng::MakeBox(vec3(2)), mat);
    eng::GameObject* cam = world->CreateObject("ShotCamera");
    cam->SetTag("Camera");
    shot = cam->AddComponent<eng::Camera>();
    shot->clearFlags = eng::ClearFlags::SolidColor;
    // Blue tells an empty view from the red block: the middle pixel reads 0, 0, 255 once the block
    // is hidden.
    shot->backgroundColor = vec4(0, 0, 1, 1);
    shot->SetEnabled(false);
    sharer = world->CreateObject("ScreenshotSharer")->AddComponent<Korvo::ScreenshotSharer>();
    Frames(1);
  }
  // The world goes first, while the window's GL context still exists for whatever its objects
  // release.
  void TearDown() override {
    world.reset();
    window.reset();
  }
  // Each step is 0.02 s, which the frame counts in the tests rely on: the 0.16 s delay is 8
  // frames.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(0.02);
  }
  void Die() { PlayerController::PlayerDied.Raise(true); }
  // The colour at the picture's middle, row 0 at the top.
  std::vector<int> Middle(const eng::Texture& t) {
    // Offset of the middle pixel in tightly packed rows of three bytes: at 90 by 160 it is (80 *
    // 90 + 45) * 3 = 21735. It holds for RGB8 only.
    const size_t i = (size_t(t.Height() / 2) * size_t(t.Width()) + size_t(t.Width() / 2)) * 3;
    return {t.Pixels()[i], t.Pixels()[i + 1], t.Pixels()[i + 2]};
  }
};

TEST_F(Capture, TheGameViewIsTakenAFewFramesAfterTheDeath) {
  std::vector<double> at;
  auto token = Korvo::ScreenshotSharer::Captured.Subscribe([&](bool ok) { if (ok) at.push_back(eng::Time::GameTime()); });
  const double died = eng::Time::GameTime();
  Die();
  Frames(7);  // 0.14 s
  EXPECT_FALSE(sharer->CapturedScreenshot);
  Frames(4);  // 0.16 s, the draw, a frame with the target, a frame back on the screen
  // Unsubscribed ahead of the first ASSERT, which could return from the test and leave a handler
  // pointing at the dead `at`.
  Korvo::ScreenshotSharer::Captured.Unsubscribe(token);
  ASSERT_TRUE(sharer->CapturedScreenshot);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_GE(at[0] - died, 0.16 - 1e-6);
  // The allowed span runs from 0.16 s to three frames later, 0.22 s after the death, which is the
  // 7 + 4 frames run above; 1e-6 absorbs rounding in the summed time.
  EXPECT_LE(at[0] - died, 0.16 + 3 * 0.02 + 1e-6);
  const eng::Texture& pic = *sharer->CapturedScreenshot;
  EXPECT_EQ(pic.Width(), W);
  EXPECT_EQ(pic.Height(), H);
  EXPECT_EQ(pic.Format(), eng::TextureFormat::RGB8);
  EXPECT_EQ(Middle(pic), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(shot->targetTexture, nullptr);  // pointed back at the screen

  // The next death reuses the picture's texture.
  const eng::Texture* first = sharer->CapturedScreenshot.get();
  // With the block gone the same texture must turn blue, which shows it was drawn again and not
  // just left over from the first death.
  world->Find("Block")->SetActive(false);
  Die();
  Frames(12);
  EXPECT_EQ(sharer->CapturedScreenshot.get(), first);
  EXPECT_EQ(Middle(*sharer->CapturedScreenshot), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(sharer->CaptureCount(), 2);
}

// All cases run on one sharer, so its count carries over from case to case and is compared with a
// running total: 1, 2, 2, 2.
TEST_F(Capture, NothingIsTakenWhenSharingIsOffOrTheFormatIsTheClip) {
  struct Case {
    bool disable;
    Korvo::SharedImageType format;
    bool captures;
  } cases[] = {
      {false, Korvo::SharedImageType::PNG, true},
      {false, Korvo::SharedImageType::Both, true},
      {false, Korvo::SharedImageType::GIF, false},
      {true, Korvo::SharedImageType::PNG, false},
  };
  int expected = 0;
  for (const Case& c : cases) {
    sharer->disableSharing = c.disable;
    sharer->sharedImageFormat = c.format;
    Die();
    // Long enough for a capture to finish, so a case that expects none has really been given the
    // time, and no capture spills into the next case.
    Frames(12);
    expected += c.captures ? 1 : 0;
    EXPECT_EQ(sharer->CaptureCount(), expected) << int(c.format) << " " << c.disable;
  }
  EXPECT_TRUE(sharer->CapturedScreenshot);  // a death that captured nothing keeps the last picture
}

// --- the panel -------------------------------------------------------------------------

class Panel : public ::testing::Test {
 protected:
  eng::World world;
  ShareUIController* c = nullptr;
  eng::GameObject* panel = nullptr;
  platform::FakeShareSheet sheet;
  std::vector<std::string> log;

  // No window is opened here: the panel tests read sizes, active flags and tints, not pixels, so
  // the UI system is simply told a screen size.
  void SetUp() override {
    eng::Time::Reset();
    world.GetSystem<eng::UiSystem>().SetScreenSize(540, 960);
    eng::Services::Provide<platform::ShareSheet>(&sheet);
    eng::SetLogSink([this](eng::LogLevel, const std::string& l) { log.push_back(l); });
  }
  // The service registry and the log sink both point into this fixture, so they are cleared before
  // it goes away.
  void TearDown() override {
    eng::Services::Withdraw<platform::ShareSheet>(&sheet);
    eng::SetLogSink({});
  }
  eng::GameObject* Node(const char* name, eng::GameObject* parent, vec2 size, bool image = false) {
    eng::GameObject* go = world.CreateObject(name, parent);
    go->AddComponent<eng::RectTransform>()->Place(vec2(0.5f), vec2(0), size);
    if (image) go->AddComponent<eng::Image>();
    return go;
  }
  // A panel whose frame is `frame` reference pixels.
  void Make(vec2 frame, ShareUIController::ScaleMode mode, eng::TexturePtr picture) {
    eng::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<eng::Canvas>();
    panel = Node("Share", canvas, vec2(800, 1400));
    // Inactive while its fields are filled in, so that the controller first opens with its
    // references in place.
    panel->SetActive(false);
    c = panel->AddComponent<ShareUIController>();
    c->scaleMode = mode;
    eng::GameObject* f = Node("Frame", panel, frame, true);
    c->container = f;
    c->staticImage = Node("StaticImage", f, vec2(10), true)->GetComponent<eng::Image>();
    c->clipPlayer = Node("ClipPlayer", f, vec2(10), true);
    c->noImageMsg = Node("NoImageMsg", f, vec2(100));
    c->noClipMsg = Node("NoClipMsg", f, vec2(100));
    c->modal = Node("Modal", panel, vec2(100));
    c->toolbar = Node("Toolbar", panel, vec2(100));
    c->statusbar = Node("Statusbar", panel, vec2(100));
    c->statusText = Node("StatusText", c->statusbar.Get(), vec2(100))->AddComponent<eng::Text>();
    c->gifButton = Node("Gif", c->toolbar.Get(), vec2(50), true);
    c->pngButton = Node("Png", c->toolbar.Get(), vec2(50), true);
    c->ImgTex = std::move(picture);
    // Opening comes last, and one frame follows so that the tests look at the panel after it has
    // settled.
    panel->SetActive(true);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(0.02);
  }
  // RGB8 takes three bytes a pixel without padding, so 1080 by 1920 gives 6220800 bytes. Their
  // value does not matter to these tests.
  static eng::TexturePtr Picture(int w, int h) {
    return std::make_shared<eng::Texture>(w, h, std::vector<uint8_t>(size_t(w) * h * 3, 77), eng::TextureFormat::RGB8);
  }
  vec2 FrameSize() { return c->container->GetComponent<eng::RectTransform>()->Size(); }
  bool On(const eng::Ref<eng::GameObject>& g) { return g->ActiveSelf(); }
  // Size times scale, so the check holds whether the controller fits the picture by resizing its
  // rect or by scaling it.
  vec2 ShownSize() {
    eng::GameObject* img = c->staticImage->gameObject();
    return img->GetComponent<eng::RectTransform>()->Size() * vec2(img->transform().LocalScale());
  }
};

// AutoHeight keeps the frame's width and derives its height: 600 wide gives 600 * 1920 / 1080 =
// 1066.67. AutoWidth keeps the height: 800 high gives 800 * 1080 / 1920 = 450 wide. In both modes
// the picture must fill the fitted frame.
TEST_F(Panel, APortraitPictureIsFittedIntoItsFrame) {
  struct Case {
    ShareUIController::ScaleMode mode;
    vec2 frame, fitted;
  } cases[] = {
      {ShareUIController::ScaleMode::AutoHeight, {600, 300}, {600, 600.0f * 1920 / 1080}},
      {ShareUIController::ScaleMode::AutoWidth, {500, 800}, {800.0f * 1080 / 1920, 800}},
  };
  for (const Case& k : cases) {
    Make(k.frame, k.mode, Picture(1080, 1920));
    EXPECT_NEAR(FrameSize().x, k.fitted.x, 0.01f);
    EXPECT_NEAR(FrameSize().y, k.fitted.y, 0.01f);
    EXPECT_NEAR(ShownSize().x, k.fitted.x, 0.01f);
    EXPECT_NEAR(ShownSize().y, k.fitted.y, 0.01f);
    EXPECT_TRUE(c->staticImage->gameObject()->ActiveSelf());
    EXPECT_FALSE(On(c->clipPlayer));
    EXPECT_FALSE(On(c->noImageMsg));
    EXPECT_TRUE(On(c->toolbar));
    EXPECT_FALSE(On(c->statusbar));
    EXPECT_FALSE(On(c->modal));
    // Removes this case's canvas, the panel's parent, before the next Make builds another in the
    // same world.
    world.DestroyImmediate(panel->transform().Parent()->gameObject());
  }
}

// Goes from picture to clip and back. No clip is supplied, so the clip side ends with its message,
// and that message must be gone again after the return.
TEST_F(Panel, TheFormatButtonTwiceComesBackToThePictureAndTheTintsFollow) {
  Make({600, 300}, ShareUIController::ScaleMode::AutoHeight, Picture(1080, 1920));
  auto tint = [&](const eng::Ref<eng::GameObject>& b) { return b->GetComponent<eng::Image>()->color; };
  EXPECT_EQ(tint(c->pngButton), c->buttonEnableColor);
  EXPECT_EQ(tint(c->gifButton), c->buttonDisableColor);

  c->SwitchFormat();
  EXPECT_FALSE(c->staticImage->gameObject()->ActiveSelf());
  EXPECT_TRUE(On(c->clipPlayer));
  EXPECT_FALSE(On(c->noClipMsg));  // a frame later
  Frames(2);
  EXPECT_TRUE(On(c->noClipMsg));
  EXPECT_EQ(tint(c->gifButton), c->buttonEnableColor);
  EXPECT_EQ(tint(c->pngButton), c->buttonDisableColor);

  c->SwitchFormat();
  Frames(1);
  EXPECT_TRUE(c->staticImage->gameObject()->ActiveSelf());
  EXPECT_FALSE(On(c->clipPlayer));
  EXPECT_FALSE(On(c->noClipMsg));
  // Back on the picture, the frame must have the height of the first load again, 1066.67.
  EXPECT_NEAR(FrameSize().y, 600.0f * 1920 / 1080, 0.01f);
  EXPECT_NEAR(ShownSize().x, 600, 0.01f);  // the second load keeps the size
  EXPECT_EQ(tint(c->pngButton), c->buttonEnableColor);
}

TEST_F(Panel, SharingWithNoPictureOnlyWritesTheLog) {
  Make({600, 300}, ShareUIController::ScaleMode::AutoHeight, nullptr);
  EXPECT_TRUE(On(c->noImageMsg));
  c->Share();
  EXPECT_TRUE(sheet.shares.empty());
  EXPECT_NE(std::find(log.begin(), log.end(), "SharePNG failed: no captured screenshot."), log.end());
  EXPECT_FALSE(On(c->statusbar));
}

// The death's picture may come after the panel (a slow frame rate): it is shown and
// shared when it comes, not "no captured screenshot".
TEST_F(Panel, APictureTakenWhileThePanelShowsIsShownAndShared) {
  auto* sharer = world.CreateObject("Sharer")->AddComponent<Korvo::ScreenshotSharer>();
  Make({600, 300}, ShareUIController::ScaleMode::AutoHeight, nullptr);
  ASSERT_TRUE(On(c->noImageMsg));
  // The picture is stored before the event is raised, because the event carries only a flag and
  // the panel fetches the picture from the sharer.
  sharer->CapturedScreenshot = Picture(1080, 1920);
  Korvo::ScreenshotSharer::Captured.Raise(true);
  // No frame runs between the event and this check: the panel takes the picture while the event is
  // being raised, and it takes the same texture, not a copy.
  EXPECT_EQ(c->ImgTex, sharer->CapturedScreenshot);
  EXPECT_FALSE(On(c->noImageMsg));
  c->Share();
  EXPECT_EQ(sheet.shares.size(), 1u);
  // Hidden, the panel takes no picture.
  panel->SetActive(false);
  const eng::TexturePtr shown = c->ImgTex;
  sharer->CapturedScreenshot = Picture(4, 8);
  Korvo::ScreenshotSharer::Captured.Raise(true);
  EXPECT_EQ(c->ImgTex, shown);
}

TEST_F(Panel, SharingHandsThePictureOverAsScreenshotPngAndSaysWhereItWent) {
  Make({600, 300}, ShareUIController::ScaleMode::AutoHeight, Picture(1080, 1920));
  std::vector<std::string> shared;
  auto token = ShareUIController::Shared.Subscribe([&](const std::string& f) { shared.push_back(f); });
  c->Share();
  ShareUIController::Shared.Unsubscribe(token);
  ASSERT_EQ(sheet.shares.size(), 1u);
  EXPECT_EQ(sheet.shares[0].fileName, "screenshot.png");
  EXPECT_EQ(sheet.shares[0].width, 1080);
  EXPECT_EQ(sheet.shares[0].height, 1920);
  EXPECT_EQ(sheet.shares[0].bytes, size_t(1080) * 1920 * 3);
  EXPECT_TRUE(On(c->statusbar));
  EXPECT_EQ(c->statusText->text, "Saved as fake:screenshot.png");
  EXPECT_EQ(shared, (std::vector<std::string>{"fake:screenshot.png"}));

  c->SwitchFormat();  // the clip format shares nothing
  c->Share();
  EXPECT_EQ(sheet.shares.size(), 1u);
}

// The panel opens again for the next death's picture (after a continue): the line
// about the last share belongs to the earlier picture and is not shown under the new one.
TEST_F(Panel, ANewOpeningStartsWithoutTheLastSharesStatus) {
  Make({600, 300}, ShareUIController::ScaleMode::AutoHeight, Picture(1080, 1920));
  c->Share();
  ASSERT_TRUE(On(c->statusbar));
  // Closes and reopens the same controller, so the status bar from the first share would still be
  // on unless opening clears it.
  panel->SetActive(false);
  c->ImgTex = Picture(1080, 1920);
  panel->SetActive(true);
  Frames(1);
  EXPECT_FALSE(On(c->statusbar));
  c->Share();
  EXPECT_TRUE(On(c->statusbar));
  EXPECT_EQ(sheet.shares.size(), 2u);
}

TEST_F(Panel, OnTheDesktopThePictureLandsInThePicturesFolderAndTheStatusBarSaysWhere) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path home = fs::temp_directory_path() / ("stompede-home-" + std::to_string(::getpid()));
  fs::remove_all(home);
  const char* oldHome = std::getenv("HOME");
  const char* oldPics = std::getenv("XDG_PICTURES_DIR");
  // Copied because setenv may invalidate what getenv returned. Unset and empty both become ""
  // here, so the old pointers are still tested against null to tell them apart.
  const std::string keepHome = oldHome ? oldHome : "", keepPics = oldPics ? oldPics : "";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_PICTURES_DIR");
  platform::PicturesShareSheet desktop;
  // Takes the place of the fake from SetUp, so Share writes real files. With XDG_PICTURES_DIR
  // unset the folder comes from HOME, which now is the temporary one.
  eng::Services::Provide<platform::ShareSheet>(&desktop);
  Make({600, 300}, ShareUIController::ScaleMode::AutoHeight, Picture(4, 8));
  c->Share();
  c->Share();
  // Read after both shares, so this is the later file, the one the status text names.
  const std::string first = c->LastSharedFile();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(fs::path(first).parent_path(), home / "Pictures" / "Stompede");
  const std::string name = fs::path(first).filename().string();
  EXPECT_EQ(c->statusText->text, "Saved as " + name + "\nin ~/Pictures/Stompede");
  size_t files = 0;
  for (auto& e : fs::directory_iterator(home / "Pictures" / "Stompede")) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);  // two shares, two files
  // Puts the fake back while `desktop` is still alive, so the registry is not left with a pointer
  // to a local that is about to go.
  eng::Services::Provide<platform::ShareSheet>(&sheet);
  if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
  if (oldPics) ::setenv("XDG_PICTURES_DIR", keepPics.c_str(), 1);
  fs::remove_all(home);
}

}  // namespace
