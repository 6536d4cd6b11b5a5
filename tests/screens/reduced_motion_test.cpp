// The settings panel's "reduced motion" switch: stored with the other preferences, it
// stills the title's colours, the camera shake and the motion blur.
#include "tests/screens/screens_fixture.h"

#include "engine/render/effects.h"
#include "engine/render/render_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "player/camera_controller.h"
#include "game/core/motion_preference.h"

namespace {

bool SameColour(eng::vec4 a, eng::vec4 b) { return glm::length(a - b) < 1e-4f; }

TEST_F(ScreensTest, ReducedMotionStillsTheTitleTheShakeAndTheBlur) {
  eng::Shadow* glow = ui().title_shadow.Get();
  ASSERT_NE(glow, nullptr);
  const eng::vec4 first = glow->effectColor;
  Seconds(2.5f);
  EXPECT_FALSE(SameColour(glow->effectColor, first)) << "the title cycles its colours";

  Press("ShowSettingsUI");
  ASSERT_TRUE(ui().settings.reducedMotionOffBtn->ActiveInHierarchy());
  EXPECT_FALSE(ui().settings.reducedMotionOnBtn->ActiveInHierarchy());
  Press("reducedMotionOffBtn");
  EXPECT_EQ(eng::Store::GetInt("ReducedMotion"), 1);
  EXPECT_TRUE(ui().settings.reducedMotionOnBtn->ActiveInHierarchy());
  EXPECT_FALSE(ui().settings.reducedMotionOffBtn->ActiveInHierarchy());
  const eng::vec4 still = glow->effectColor;
  EXPECT_TRUE(SameColour(still, ui().ColorArray[0]));
  Seconds(3);
  EXPECT_TRUE(SameColour(glow->effectColor, still)) << "the title stands in its first colour";

  // The shake leaves the camera where it is; the blur is never drawn.
  eng::GameObject* cam = world.FindWithTag("MainCamera");
  auto* cc = cam->GetComponent<CameraController>();
  const eng::vec3 at = cam->transform().Position();
  cc->ShakeCamera();
  EXPECT_EQ(cam->transform().Position(), at);
  auto& rs = world.GetSystem<eng::RenderSystem>();
  EXPECT_FALSE(rs.Settings().motionBlur);
  auto* blur = world.FindObjectOfType<eng::MotionBlur>(true);
  ASSERT_NE(blur, nullptr);
  Frames(1);
  const int plain = rs.Stats().drawCalls;
  blur->SetEnabled(true);  // as a nitro does
  Frames(1);
  EXPECT_EQ(rs.Stats().drawCalls, plain) << "no blur pass";
  blur->SetEnabled(false);

  // The choice outlives a restart; switched back, everything moves again.
  world.LoadSceneNow(kGameScene);
  Frames(1);
  EXPECT_FALSE(world.GetSystem<eng::RenderSystem>().Settings().motionBlur);
  Press("ShowSettingsUI");
  EXPECT_TRUE(ui().settings.reducedMotionOnBtn->ActiveInHierarchy());
  Press("reducedMotionOnBtn");
  EXPECT_EQ(eng::Store::GetInt("ReducedMotion"), 0);
  EXPECT_TRUE(world.GetSystem<eng::RenderSystem>().Settings().motionBlur);
  glow = ui().title_shadow.Get();
  const eng::vec4 again = glow->effectColor;
  Seconds(2.5f);
  EXPECT_FALSE(SameColour(glow->effectColor, again)) << "cycling again";
  cam = world.FindWithTag("MainCamera");
  const eng::vec3 before = cam->transform().Position();
  cam->GetComponent<CameraController>()->ShakeCamera();
  EXPECT_NE(cam->transform().Position(), before) << "a shake moves the camera";
}

// Every caption of the settings panel, with the switch either way, fits its box on one
// line: a caption that wraps spills over its pill.
TEST_F(ScreensTest, SettingsCaptionsFitOnOneLineEitherWay) {
  Press("ShowSettingsUI");
  for (const char* press : {"", "reducedMotionOffBtn"}) {
    if (*press) Press(press);
    int checked = 0;
    for (eng::Text* t : ui().settingsUI->GetComponentsInChildren<eng::Text>()) {
      auto* r = t->gameObject()->GetComponent<eng::RectTransform>();
      if (!r || t->text.empty()) continue;
      ++checked;
      EXPECT_LE(t->PreferredSize().x, r->Size().x) << '"' << t->text << '"';
    }
    EXPECT_GE(checked, 4) << (*press ? press : "at first");
  }
}

}  // namespace
