#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "tests/support/alloc_counter.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_motion.h"
#include "engine/ui/ui_system.h"

using namespace eng;

namespace {

// A portrait window at exactly half the reference size: one reference pixel is
// half a window pixel.
struct UiFixture : ::testing::Test {
  World world;
  ScriptedInput script;
  VirtualClock clock{10.0};
  UiSystem& ui = world.GetSystem<UiSystem>();
  GameObject* canvasObj = world.CreateObject("Canvas");
  Canvas* canvas = canvasObj->AddComponent<Canvas>();

  UiFixture() {
    ui.SetScreenSize(540, 960);
    world.GetSystem<InputSystem>().SetScript(&script);
  }
  // A coloured box pinned at `anchor` of its parent.
  RectTransform* Box(const char* name, GameObject* parent, vec2 anchor, vec2 pos, vec2 size) {
    GameObject* go = world.CreateObject(name, parent ? parent : canvasObj);
    auto* r = go->AddComponent<RectTransform>();
    r->Place(anchor, pos, size);
    go->AddComponent<Image>();
    return r;
  }
  Button* ButtonBox(const char* name, GameObject* parent, vec2 pos, vec2 size, int* clicks) {
    RectTransform* r = Box(name, parent, vec2(0.5f), pos, size);
    auto* b = r->gameObject()->AddComponent<Button>();
    b->AddListener([clicks] { ++*clicks; });
    return b;
  }
  void Step(int n = 1) { world.RunFrames(n, clock); }
  // Window pixels of a point given in reference pixels from the canvas centre.
  static vec2 At(vec2 fromCentre) { return vec2(270, 480) + fromCentre * 0.5f; }
};

}  // namespace

TEST_F(UiFixture, CanvasScalesFromTheReferenceAtTwoWindowSizes) {
  RectTransform* corner = Box("Corner", nullptr, vec2(1, 1), vec2(-50, -50), vec2(100, 100));
  RectTransform* bar = Box("Bar", nullptr, vec2(0, 0), vec2(0), vec2(0, 80));
  bar->anchorMax = vec2(1, 0);
  bar->pivot = vec2(0.5f, 0);

  struct Case {
    int w, h;
    float scale;
    vec2 cornerTopRight, barSize;
  };
  const Case cases[] = {
      // Half the reference: everything at half size.
      {540, 960, 0.5f, vec2(540, 960), vec2(1080, 80)},
      // Wider than the reference aspect, matching width: the canvas gets shorter
      // in reference pixels (1080 x 1440) and scales by 1080/1080.
      {1080, 1440, 1.0f, vec2(1080, 1440), vec2(1080, 80)},
  };
  for (const Case& c : cases) {
    ui.SetScreenSize(c.w, c.h);
    ui.Layout();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale) << c.w;
    EXPECT_NEAR(corner->ScreenCorners()[2].x, c.cornerTopRight.x, 1e-3f) << c.w;
    EXPECT_NEAR(corner->ScreenCorners()[2].y, c.cornerTopRight.y, 1e-3f) << c.w;
    EXPECT_NEAR(corner->ScreenCorners()[0].x, c.cornerTopRight.x - 100 * c.scale, 1e-3f) << c.w;
    EXPECT_EQ(bar->Size(), c.barSize) << c.w;
  }
  // Matching height instead follows the window's height.
  canvas->matchWidthOrHeight = 1.0f;
  EXPECT_FLOAT_EQ(canvas->ScaleFactorFor(vec2(1080, 1440)), 0.75f);
  canvas->matchWidthOrHeight = 0.5f;  // halfway in log space: the geometric mean
  EXPECT_NEAR(canvas->ScaleFactorFor(vec2(1080, 1440)), std::sqrt(0.75f), 1e-5f);
}

TEST_F(UiFixture, RectsFollowAnchorsPivotScaleAndRotation) {
  RectTransform* panel = Box("Panel", nullptr, vec2(0.5f), vec2(0, 0), vec2(600, 400));
  RectTransform* child = Box("Child", panel->gameObject(), vec2(0, 1), vec2(10, -10), vec2(100, 50));
  child->pivot = vec2(0, 1);  // top-left corner at 10 in from the panel's top-left
  ui.Layout();
  // Panel top-left is at (-300, 200) from the centre in reference pixels.
  EXPECT_EQ(child->ScreenCorners()[1], At(vec2(-290, 190)));
  EXPECT_EQ(child->ScreenCorners()[3], At(vec2(-190, 140)));
  // Scale and rotation come from the Transform, about the pivot.
  panel->transform().SetLocalScale(vec3(2, 2, 1));
  ui.Layout();
  EXPECT_EQ(child->ScreenCorners()[1], At(vec2(-580, 380)));
  panel->transform().SetLocalScale(vec3(1));
  panel->transform().SetLocalEulerAngles(vec3(0, 0, 90));
  ui.Layout();
  const vec2 tl = child->ScreenCorners()[1];
  const vec2 expected = At(vec2(-190, -290));  // (x, y) turned a quarter left: (-y, x)
  EXPECT_NEAR(tl.x, expected.x, 1e-3f);
  EXPECT_NEAR(tl.y, expected.y, 1e-3f);
  // The size of a stretched rect and SetSize under stretch anchors.
  child->Stretch(20);
  EXPECT_EQ(child->Size(), vec2(560, 360));
  child->SetSize(vec2(100, 100));
  EXPECT_EQ(child->sizeDelta, vec2(-500, -300));
}

TEST_F(UiFixture, ButtonHitTestRespectsHierarchyAndActiveFlags) {
  int back = 0, front = 0, inner = 0;
  Button* backBtn = ButtonBox("Back", nullptr, vec2(0), vec2(400, 400), &back);
  ButtonBox("Front", nullptr, vec2(100, 0), vec2(200, 200), &front);  // later sibling: on top
  RectTransform* panel = Box("Panel", nullptr, vec2(0.5f), vec2(0, 600), vec2(300, 300));
  Button* innerBtn = ButtonBox("Inner", panel->gameObject(), vec2(0), vec2(100, 100), &inner);
  GameObject* label = world.CreateObject("Label", innerBtn->gameObject());
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<Image>();  // a child graphic belongs to its button
  ui.Layout();

  struct Case {
    vec2 point;
    const char* button;  // expected name or "" for none
  };
  const Case cases[] = {
      {At({150, 0}), "Front"},  // both overlap here: the topmost wins
      {At({-150, 0}), "Back"},
      {At({0, 600}), "Inner"},  // through the label
      {At({120, 600}), ""},     // on the panel image: it shields, it is no button
      {At({0, -300}), ""},      // nothing there
  };
  for (const Case& c : cases) {
    Button* b = ui.ButtonAt(c.point);
    EXPECT_EQ(b ? b->gameObject()->Name() : std::string(), c.button) << c.point.x << "," << c.point.y;
  }
  // Hidden objects take no part; hiding a parent hides its children.
  world.Find("Front")->SetActive(false);
  panel->gameObject()->SetActive(false);
  ui.Layout();
  EXPECT_EQ(ui.ButtonAt(At({150, 0})), backBtn);
  EXPECT_EQ(ui.ButtonAt(At({0, 600})), nullptr);
  // A button that is not interactable swallows the press without clicking.
  backBtn->interactable = false;
  EXPECT_EQ(ui.ButtonAt(At({-150, 0})), nullptr);
  EXPECT_EQ(back + front + inner, 0);
}

namespace {
// Moves its element after the interface's own frame work, as a late hook may.
struct LateMover : Component {
  vec2 to{0.0f};
  void OnLateFrame() override { gameObject()->GetComponent<RectTransform>()->anchoredPosition = to; }
};
}  // namespace

// Headless, the layout the drawing would make at the end of a frame is made when
// something reads it, and it is the one the drawing would have made.
TEST_F(UiFixture, TheEndOfFrameLayoutIsMadeWhenSomethingReadsIt) {
  int clicks = 0;
  Button* b = ButtonBox("Late", nullptr, vec2(0), vec2(100, 100), &clicks);
  auto* rect = b->gameObject()->GetComponent<RectTransform>();
  b->gameObject()->AddComponent<LateMover>()->to = vec2(300, 0);
  world.GetSystem<RenderSystem>().SetHeadlessCounting(false);  // as headless play runs: nobody counts draws
  Step();
  const uint64_t before = ui.LayoutCount();
  Step(10);
  EXPECT_EQ(ui.LayoutCount(), before + 10) << "one layout a frame while nothing reads the end-of-frame one";
  // Read after the frame: where the late hook put it, in a hit test and on screen.
  EXPECT_EQ(ui.ButtonAt(At({300, 0})), b);
  EXPECT_EQ(ui.ButtonAt(At({0, 0})), nullptr);
  EXPECT_EQ(ui.LayoutCount(), before + 11);
  const auto corners = rect->ScreenCorners();
  EXPECT_NEAR(corners[0].x, At({250, 0}).x, 1e-3f);
  EXPECT_EQ(ui.LayoutCount(), before + 11) << "read once, made once";
}

TEST_F(UiFixture, ClickNeedsPressAndReleaseOverTheSameButton) {
  int a = 0, b = 0;
  Button* btnA = ButtonBox("A", nullptr, vec2(-200, 0), vec2(200, 200), &a);
  ButtonBox("B", nullptr, vec2(200, 0), vec2(200, 200), &b);
  Step();
  script.Add(0.15, InputEvent::MouseDown(At({-200, 0})));
  script.Add(0.25, InputEvent::MouseUp(At({-180, 10})));   // click on A
  script.Add(0.35, InputEvent::MouseDown(At({-200, 0})));
  script.Add(0.45, InputEvent::MouseUp(At({200, 0})));     // dragged off onto B: no click
  script.AddSwipe(0.55, 3, At({200, 0}), At({210, 5}), 0.1);  // a tap with a finger on B
  Step(1);
  EXPECT_TRUE(btnA->IsPressed());  // held: pressed tint
  Step(1);
  EXPECT_FALSE(btnA->IsPressed());
  Step(6);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // The game still sees the raw input of the same frames.
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(UiFixture, PressedAndDisabledButtonsTintTheirGraphic) {
  int n = 0;
  Button* btn = ButtonBox("A", nullptr, vec2(0), vec2(200, 200), &n);
  btn->gameObject()->GetComponent<Image>()->color = vec4(1, 0, 0, 1);
  btn->pressedColor = vec4(0.5f, 0.5f, 0.5f, 1);
  script.Add(0.05, InputEvent::MouseDown(At({0, 0})));
  Step();
  ui.Layout();
  btn->interactable = true;
  EXPECT_EQ(ui.BuildDrawList().vertices.at(0).color, vec4(0.5f, 0, 0, 1));
  btn->interactable = false;
  ui.Layout();
  EXPECT_EQ(ui.BuildDrawList().vertices.at(0).color, vec4(0.78f, 0, 0, 0.5f));
}

TEST_F(UiFixture, DrawOrderFollowsTheHierarchyWithShadowsBehind) {
  RectTransform* a = Box("A", nullptr, vec2(0.5f), vec2(0), vec2(100, 100));
  a->gameObject()->GetComponent<Image>()->color = vec4(1, 0, 0, 1);
  auto* sh = a->gameObject()->AddComponent<Shadow>();
  sh->effectColor = vec4(0, 0, 0, 0.5f);
  sh->effectDistance = vec2(10, -10);
  RectTransform* child = Box("Child", a->gameObject(), vec2(0.5f), vec2(0), vec2(50, 50));
  child->gameObject()->GetComponent<Image>()->color = vec4(0, 1, 0, 1);
  RectTransform* b = Box("B", nullptr, vec2(0.5f), vec2(0), vec2(100, 100));
  b->gameObject()->GetComponent<Image>()->color = vec4(0, 0, 1, 1);
  GameObject* hidden = Box("Hidden", nullptr, vec2(0.5f), vec2(0), vec2(10, 10))->gameObject();
  hidden->SetActive(false);
  ui.Layout();
  const UiDrawList& list = ui.BuildDrawList();
  ASSERT_EQ(list.vertices.size(), 4u * 6u);
  const vec4 order[] = {vec4(0, 0, 0, 0.5f), vec4(1, 0, 0, 1), vec4(0, 1, 0, 1), vec4(0, 0, 1, 1)};
  for (size_t q = 0; q < 4; ++q) EXPECT_EQ(list.vertices[q * 6].color, order[q]) << q;
  EXPECT_EQ(list.vertices[0].position, At({-50 + 10, -50 - 10}));  // the shadow's offset corner
  EXPECT_EQ(list.batches.size(), 1u);  // all untextured: one draw
}

TEST_F(UiFixture, ImagesMapSpriteRegionsAndKeepAspect) {
  auto tex = std::make_shared<Texture>(200, 100);
  RectTransform* r = Box("Pic", nullptr, vec2(0.5f), vec2(0), vec2(400, 400));
  auto* img = r->gameObject()->GetComponent<Image>();
  img->sprite = std::make_shared<Sprite>(Sprite{tex, vec2(100, 0), vec2(100, 50)});  // top-right quarter
  img->preserveAspect = true;
  ui.Layout();
  const UiDrawList& list = ui.BuildDrawList();
  ASSERT_EQ(list.vertices.size(), 6u);
  // 2:1 inside a square: full width, half height, centred.
  EXPECT_EQ(list.vertices[0].position, At({-200, -100}));
  EXPECT_EQ(list.vertices[2].position, At({200, 100}));
  EXPECT_EQ(list.vertices[0].uv, vec2(0.5f, 0.5f));  // bottom-left of the region
  EXPECT_EQ(list.vertices[2].uv, vec2(1.0f, 1.0f));  // top-right
  EXPECT_EQ(list.batches.at(0).texture, tex.get());
  img->SetNativeSize();
  EXPECT_EQ(r->sizeDelta, vec2(100, 50));
}

TEST_F(UiFixture, TextWrapsAlignsAndOutlines) {
  GameObject* go = world.CreateObject("Label", canvasObj);
  auto* r = go->AddComponent<RectTransform>();
  r->Place(vec2(0.5f), vec2(0), vec2(400, 300));
  auto* t = go->AddComponent<Text>();
  ASSERT_NE(Font::Default(), nullptr) << "fonts-dejavu-core is needed";
  t->fontSize = 50;
  t->text = "Hello world";
  const vec2 one = t->PreferredSize();
  EXPECT_GT(one.x, 200.0f);
  EXPECT_LT(one.x, 400.0f);
  EXPECT_NEAR(one.y, Font::Default()->Ascent(50) - Font::Default()->Descent(50), 1e-3f);

  t->text = "Hello world again and again";
  t->alignment = TextAnchor::UpperCenter;
  ui.Layout();
  const size_t glyphs = ui.BuildDrawList().vertices.size() / 6;
  EXPECT_EQ(glyphs, 23u);  // letters only: spaces draw nothing
  EXPECT_GE(t->LineCount(), 2);
  // Every glyph stays inside the rectangle's width when words fit.
  for (const UiVertex& v : ui.DrawList().vertices) {
    EXPECT_GE(v.position.x, At({-200, 0}).x - 0.01f);
    EXPECT_LE(v.position.x, At({200, 0}).x + 0.01f);
  }
  t->wrap = false;
  ui.Layout();
  ui.BuildDrawList();
  EXPECT_EQ(t->LineCount(), 1);
  t->text = "A\nB\n\nC";
  ui.Layout();
  ui.BuildDrawList();
  EXPECT_EQ(t->LineCount(), 4);
  // An outline draws each glyph eight more times, underneath.
  t->text = "Hi";
  t->outline = true;
  t->outlineColor = vec4(0, 0, 0, 1);
  ui.Layout();
  const UiDrawList& list = ui.BuildDrawList();
  EXPECT_EQ(list.vertices.size(), 2u * 9u * 6u);
  EXPECT_EQ(list.vertices.front().color, vec4(0, 0, 0, 1));
  EXPECT_EQ(list.vertices.back().color, vec4(1));
  // Bad UTF-8 and characters outside the atlas show as '?' rather than failing.
  t->outline = false;
  t->text = std::string("x\xff\xe2\x82") + "\xe4\xb8\xad";
  ui.Layout();
  EXPECT_EQ(ui.BuildDrawList().vertices.size(), 4u * 6u);
}

TEST_F(UiFixture, SliderFillFollowsTheValue) {
  RectTransform* bar = Box("Bar", nullptr, vec2(0.5f), vec2(0), vec2(400, 40));
  RectTransform* fill = Box("Fill", bar->gameObject(), vec2(0), vec2(0), vec2(0));
  fill->Stretch();
  auto* s = bar->gameObject()->AddComponent<Slider>();
  s->fillRect = fill;
  const std::pair<float, float> cases[] = {{0.25f, 100}, {1.7f, 400}, {-1, 0}, {NAN, 0}};
  for (auto [v, width] : cases) {
    s->SetValue(v);
    EXPECT_FLOAT_EQ(fill->Size().x, width) << v;
  }
}

TEST_F(UiFixture, ScriptedClicksPressButtonsByName) {
  int n = 0;
  Button* b = ButtonBox("PlayButton", nullptr, vec2(0), vec2(100, 100), &n);
  script.Add(0.05, InputEvent::Click("PlayButton"));
  script.Add(0.15, InputEvent::Click("Missing"));  // reported, not fatal
  Step(2);
  EXPECT_EQ(n, 1);
  b->interactable = false;
  EXPECT_FALSE(b->Click());
  b->interactable = true;
  b->gameObject()->SetActive(false);
  EXPECT_FALSE(b->Click());
  b->gameObject()->SetActive(true);
  b->RemoveAllListeners();
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(n, 1);
}

TEST_F(UiFixture, AnimatorsDriveUiStatesAndTweensResizeRects) {
  RectTransform* score = Box("Score", nullptr, vec2(0.5f), vec2(0), vec2(200, 100));
  auto bump = std::make_shared<AnimationClip>("bump");
  bump->Vec2("", ui::SizeDelta(), {{0.0f, vec2(200, 100)}, {0.2f, vec2(300, 150)}, {0.4f, vec2(200, 100)}});
  bump->Float("", ui::Alpha(), {{0.0f, 1.0f}, {0.4f, 0.5f}});
  bump->Vec2("", ui::AnchoredPosition(), {{0.0f, vec2(0)}, {0.4f, vec2(0, 40)}});
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->AddParameter("OnScreen", AnimatorParameterType::Bool);
  ctrl->AddState("Idle");
  ctrl->AddState("NewScore", bump);
  ctrl->AddTransition("NewScore", "Idle").ExitTime(1.0f);
  auto* anim = score->gameObject()->AddComponent<Animator>(ctrl);
  anim->Play("NewScore", -1, 0);
  Step(2);
  EXPECT_EQ(score->sizeDelta, vec2(300, 150));
  EXPECT_NEAR(score->gameObject()->GetComponent<Image>()->color.a, 0.75f, 1e-4f);
  EXPECT_NEAR(score->anchoredPosition.y, 20.0f, 1e-3f);
  Step(3);
  EXPECT_TRUE(anim->IsInState("Idle"));
  EXPECT_EQ(score->sizeDelta, vec2(200, 100));  // the clip's last pose, not one frame short

  // A size tween on real time runs while the game is paused.
  world.GetSystem<TweenSystem>();
  Time::SetTimeScale(0);
  ui::TweenSize(*score, vec2(200, 850), 0.4f).SetRealTime().SetEase(Ease::Linear);
  Step(2);
  EXPECT_NEAR(score->sizeDelta.y, 100 + 750 * 0.5f, 1.0f);
  Step(3);
  EXPECT_EQ(score->sizeDelta, vec2(200, 850));
  Time::SetTimeScale(1);
}


TEST_F(UiFixture, SteadyFramesAllocateNothing) {
  int clicks = 0;
  for (int i = 0; i < 20; ++i) {
    Button* b = ButtonBox("B", nullptr, vec2(-400 + 40 * i, 0), vec2(30, 30), &clicks);
    GameObject* label = world.CreateObject("Label", b->gameObject());
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<Text>()->text = "Score 0012";
  }
  // A finger held down over a button, the mouse moving about.
  script.Add(0.05, InputEvent::TouchDown(1, At({-400, 0})));
  for (int f = 0; f < 30; ++f) script.Add(0.05 + 0.1 * f, InputEvent::MouseMove(At({float(f), 0})));
  Step(3);
  const long before = gAllocs.load();
  Step(20);
  EXPECT_EQ(gAllocs.load() - before, 0);
  EXPECT_GT(ui.DrawList().vertices.size(), 20u * 6u);
}

TEST_F(UiFixture, ExpandingCanvasFitsTheWholeReferenceInAnyWindow) {
  canvas->expand = true;
  struct Case {
    int w, h;
    float scale;
    vec2 root;  // the canvas's rectangle in reference pixels
  };
  const Case cases[] = {
      {540, 960, 0.5f, vec2(1080, 1920)},      // the reference's shape
      {540, 1170, 0.5f, vec2(1080, 2340)},     // a taller phone: room above and below
      {960, 540, 540.0f / 1920, vec2(1920, 1920) * vec2(960.0f / 540, 1)},  // landscape: room at the sides
  };
  for (const Case& c : cases) {
    ui.SetScreenSize(c.w, c.h);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale) << c.w << "x" << c.h;
    const UiRect root = canvas->RootRect();
    EXPECT_NEAR(root.Width(), c.root.x, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(root.Height(), c.root.y, 0.5f) << c.w << "x" << c.h;
    EXPECT_GE(root.Width(), 1080 - 0.5f);
    EXPECT_GE(root.Height(), 1920 - 0.5f);
  }
}

TEST_F(UiFixture, SlicedImagesKeepTheirCornersAtAnySize) {
  auto tex = std::make_shared<Texture>(40, 40);
  RectTransform* r = Box("Panel", nullptr, vec2(0.5f), vec2(0), vec2(400, 200));
  auto* img = r->gameObject()->GetComponent<Image>();
  img->SetTexture(tex);
  img->border = vec4(10);  // sprite pixels on each side
  img->borderScale = 2;    // drawn 20 reference pixels wide
  ui.Layout();
  const UiDrawList& list = ui.BuildDrawList();
  ASSERT_EQ(list.vertices.size(), 9u * 6u);
  // The bottom-left corner: 20 x 20 reference pixels (10 window pixels) with the sprite's corner quarter.
  EXPECT_EQ(list.vertices[0].position, At({-200, -100}));
  EXPECT_EQ(list.vertices[2].position, At({-180, -80}));
  EXPECT_EQ(list.vertices[0].uv, vec2(0, 0));
  EXPECT_EQ(list.vertices[2].uv, vec2(0.25f, 0.25f));
  // A rectangle smaller than its borders shrinks them evenly: no overlap.
  r->sizeDelta = vec2(30, 30);
  ui.Layout();
  const UiDrawList& small = ui.BuildDrawList();
  for (const UiVertex& v : small.vertices) {
    EXPECT_GE(v.position.x, At({-15, -15}).x - 1e-3f);
    EXPECT_LE(v.position.x, At({15, 15}).x + 1e-3f);
  }
  EXPECT_EQ(small.vertices.size(), 4u * 6u) << "the empty middle row and column are skipped";
}

TEST_F(UiFixture, EveryClickIsAnnouncedBeforeTheButtonsOwnListeners) {
  int clicks = 0;
  Button* b = ButtonBox("Go", nullptr, vec2(0), vec2(200, 100), &clicks);
  std::vector<std::string> heard;
  const EventToken t = Button::Clicked().Subscribe([&](Button& x) {
    heard.push_back(x.gameObject()->Name() + (clicks ? " after" : " before"));
  });
  EXPECT_TRUE(b->Click());
  b->SetInteractable(false);
  EXPECT_FALSE(b->Click());
  Button::Clicked().Unsubscribe(t);
  EXPECT_EQ(heard, std::vector<std::string>{"Go before"});
  EXPECT_EQ(clicks, 1);
}
