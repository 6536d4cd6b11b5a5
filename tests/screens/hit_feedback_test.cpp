// What the player sees of a hit and of the chase in the whole scene: a squash's burst,
// its "-2.5 SPEED" sign and the camera's jolt (none under reduced motion), and the danger
// glow at the lower edge that grows as the keepers close in.
#include "tests/screens/screens_fixture.h"

#include "engine/render/effects.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "player/camera_controller.h"
#include "screens/danger_cue.h"
#include "services/motion_preference.h"

namespace {

TEST_F(ScreensTest, ASquashBurstsShowsTheSpeedLostAndJoltsTheCameraUnlessMotionIsReduced) {
  Press("playBtn");
  Seconds(1);
  auto* burst = world.Find("SquashBurst")->GetComponent<eng::ParticleEmitter>();
  auto* sign = world.Find("SpeedLossSign")->GetComponent<eng::Text>();
  eng::GameObject* cam = world.FindWithTag("MainCamera");
  auto* cc = cam->GetComponent<CameraController>();
  EXPECT_EQ(sign->color.a, 0.0f);
  EXPECT_EQ(burst->ParticleCount(), 0u);

  PlayerController::SlowedDown.Raise(2.5f);  // as a squashed car raises it
  Frames(1);
  EXPECT_GT(burst->ParticleCount(), 0u);
  EXPECT_EQ(sign->text, "-2.5 SPEED");
  EXPECT_GT(sign->color.a, 0.9f);
  Seconds(1.2f);
  EXPECT_EQ(sign->color.a, 0.0f) << "gone within a second";

  const eng::vec3 at = cam->transform().Position();
  cc->Kick();
  EXPECT_GT(glm::length(cam->transform().Position() - at), 0.5f) << "a jolt";
  Seconds(0.5f);
  MotionPreference::SetReduced(true);
  const eng::vec3 still = cam->transform().Position();
  cc->Kick();
  EXPECT_EQ(cam->transform().Position(), still) << "reduced motion: no jolt";
  MotionPreference::SetReduced(false);
}

TEST_F(ScreensTest, TheDangerGlowGrowsAsTheKeepersCloseIn) {
  Press("playBtn");
  Seconds(1);
  DangerCue* cue = ui().dangerCue.Get();
  ASSERT_NE(cue, nullptr);
  eng::Image* glow = cue->glow.Get();
  auto* rect = glow->gameObject()->GetComponent<eng::RectTransform>();
  EXPECT_EQ(cue->Level(), 0.0f) << "the crowd starts out of reach";
  EXPECT_EQ(glow->color.a, 0.0f);

  // A crawl: the keepers run up from behind.
  PlayerController* p = gm().playerController.Get();
  float top = 0, lowHeight = 0, highHeight = 0;
  for (int i = 0; i < 600 && gm().GameState() == GameState::Playing; ++i) {
    p->minSpeed = p->maxSpeed = p->currentSpeed = 2;
    Frames(1);
    const float level = cue->Level();
    if (level > 0) EXPECT_GT(glow->color.a, 0.0f) << "level " << level;
    else EXPECT_EQ(glow->color.a, 0.0f);
    if (level > 0 && level < 0.3f) lowHeight = rect->sizeDelta.y;
    if (level > 0.8f) highHeight = rect->sizeDelta.y;
    top = std::max(top, level);
  }
  EXPECT_NE(gm().GameState(), GameState::Playing) << "caught in the end";
  EXPECT_GT(top, 0.8f);
  EXPECT_GT(highHeight, lowHeight) << "taller as they close in";
  EXPECT_EQ(cue->Level(), 0.0f) << "off once the chase is over";
}

}  // namespace
