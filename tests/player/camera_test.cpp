// The following camera: follow, swings, the death zoom, the shake and the widened
// culling.
#include <cmath>

#include "engine/render/render_system.h"
#include "player/bender_camera.h"
#include "player_fixture.h"

namespace {

class CameraFollow : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    MakePlayer();
    MakeCamera();
    Frame();
  }
  eng::vec3 CamPos() const { return camObj->transform().Position(); }
  void MovePlayer(eng::vec3 p) { player->transform().SetPosition(p); }
};

TEST_F(CameraFollow, KeepsItsStartingOffsetWithASmoothedFollow) {
  EXPECT_EQ(cc->OriginalDistance(), eng::vec3(0, 8, -12));
  gm->StartGame();
  MovePlayer(eng::vec3(0, 0, 10));
  Frame();
  const float firstStep = CamPos().z;
  EXPECT_GT(firstStep, -12);
  EXPECT_LT(firstStep, -2);  // smoothed, not snapped
  Frame(60);
  EXPECT_NEAR(CamPos().z, -2, 1e-2);
  EXPECT_NEAR(CamPos().y, 8, 1e-3);
}

TEST_F(CameraFollow, OutsidePlayFollowsSofterOrNotAtAll) {
  // Prepare, with the default flag: follows, with the 0.5 s smoothing.
  MovePlayer(eng::vec3(0, 0, 10));
  Frame(6);
  const float prepareZ = CamPos().z;
  EXPECT_GT(prepareZ, -12);

  gm->cameraAlwaysfollowPlayer = false;
  const eng::vec3 before = CamPos();
  MovePlayer(eng::vec3(0, 0, 40));
  Frame(30);
  EXPECT_EQ(CamPos(), before);

  // Playing follows harder than the 0.5 s smoothing did.
  gm->cameraAlwaysfollowPlayer = true;
  camObj->transform().SetPosition(eng::vec3(0, 8, -12));
  MovePlayer(eng::vec3(0, 0, 0));
  Frame(60);
  gm->StartGame();
  MovePlayer(eng::vec3(0, 0, 10));
  Frame(6);
  EXPECT_GT(CamPos().z, prepareZ + 1);
}

TEST_F(CameraFollow, SwingsFourUnitsAgainstTheAnimalUnlessPastTheEdge) {
  struct Case {
    float cameraX;
    bool right;
    float peak;  // farthest X the swing writes
  } cases[] = {{0, true, 4},     {0, false, -4},    {4, true, 8},   {6, true, 6},
               {-6, false, -6},  {-2.5f, true, 2},  // from -2.5 it counts from -2
               // Only the edge it moves toward refuses: from far outside it still swings inward.
               {-16, true, -12}, {16, false, 12}};
  gm->StartGame();
  for (const Case& c : cases) {
    MovePlayer(eng::vec3(c.cameraX, 0, 0));
    camObj->transform().SetPosition(eng::vec3(c.cameraX, 8, -12));
    Frame(30);  // settled on the player
    if (c.right) cc->MoveRight();
    else cc->MoveLeft();
    float peak = CamPos().x;
    for (int i = 0; i < 45; ++i) {
      Frame();
      const float x = CamPos().x;
      if (std::abs(x - c.cameraX) > std::abs(peak - c.cameraX)) peak = x;
    }
    EXPECT_NEAR(peak, c.peak, 1e-3) << "from " << c.cameraX << (c.right ? " right" : " left");
    EXPECT_NEAR(CamPos().x, c.cameraX, 0.05f);  // the follow brings it back
  }
}

TEST_F(CameraFollow, SwingLastsAsLongInGameTimeAtAnyFrameRate) {
  gm->StartGame();
  for (double fps : {30.0, 60.0, 144.0}) {
    for (int i = 0; i < 60; ++i) world.Frame(1.0 / fps);  // settled behind the player
    cc->MoveLeft();
    EXPECT_LT(CamPos().x, 0);  // the first step is taken at once
    int frames = 0;
    while (frames < 100 && CamPos().x != -4.0f) {
      world.Frame(1.0 / fps);
      ++frames;
    }
    // As tuned at 30 fps, a physics step (0.02 s) of its 0.15 s each 1/30 s: a
    // quarter of a second of game time, the step taken at once included.
    EXPECT_NEAR((frames + 1) / fps, 0.25, 1.01 / fps) << fps;
    if (fps == 30) {
      EXPECT_EQ(frames, 7) << "eight steps, as it always was at 30 fps";
    }
  }
}

TEST_F(CameraFollow, SwingEndsAtItsNextFrameOnceThePlayerDies) {
  gm->StartGame();
  gm->cameraAlwaysfollowPlayer = false;
  cc->MoveRight();
  Frame();
  const float x = CamPos().x;
  EXPECT_GT(x, 0);
  pc->Die(true);
  Frame(10);
  EXPECT_EQ(CamPos().x, x);
}

TEST_F(CameraFollow, DeathZoomNarrowsSixtyDegreesASecondToItsEnd) {
  // Two degrees each 1/30 s of game time until at or past 40: two a frame at 30 fps,
  // one at 60.
  struct Case {
    double fps;
    float fov, end;
    int frames;
  } cases[] = {{30, 60, 40, 10}, {30, 59, 39, 10}, {30, 41, 39, 1}, {30, 40, 40, 0},
               {60, 60, 40, 20}, {60, 59, 40, 19}, {60, 41, 40, 1},  {60, 40, 40, 0}};
  for (const Case& c : cases) {
    gm->StartGame();
    cam->fieldOfView = c.fov;
    pc->Die(false);
    int frames = 0;
    float last = cam->fieldOfView;
    for (int i = 0; i < 40; ++i) {
      world.Frame(1.0 / c.fps);
      if (cam->fieldOfView != last) ++frames;
      last = cam->fieldOfView;
    }
    EXPECT_EQ(cam->fieldOfView, c.end) << "from " << c.fov << " at " << c.fps;
    EXPECT_EQ(frames, c.frames) << "from " << c.fov << " at " << c.fps;
    gm->SavePlayerPeople();  // play again: the view comes back
    EXPECT_EQ(cam->fieldOfView, cc->DefaultFOV());
  }
}

TEST_F(CameraFollow, AfterTheZoomThePitchKeepsThePlayerInFrame) {
  gm->StartGame();
  gm->cameraAlwaysfollowPlayer = false;
  pc->Die(true);
  Frame(22);  // the zoom from 60 to 40 takes 20 frames at 60 fps
  const float pitch = camObj->transform().LocalEulerAngles().x;
  MovePlayer(eng::vec3(0, -6, 0));  // falls below where it sat
  Frame(5);
  EXPECT_GT(camObj->transform().LocalEulerAngles().x, pitch + 0.5f);  // pitched down
  gm->SavePlayerPeople();
  EXPECT_NEAR(camObj->transform().LocalEulerAngles().x, cc->DefaultEulerAngles().x, 1e-3);
  const float restored = camObj->transform().LocalEulerAngles().x;
  Frame(5);
  EXPECT_NEAR(camObj->transform().LocalEulerAngles().x, restored, 1e-4);  // the zoom has ended
}

TEST_F(CameraFollow, ShakeWandersThenRests) {
  gm->cameraAlwaysfollowPlayer = false;
  const eng::vec3 start = CamPos();
  cc->ShakeCamera();
  int moving = 0;
  eng::vec3 last = CamPos();
  for (int i = 0; i < 40; ++i) {
    Frame();
    if (CamPos() != last) ++moving;
    EXPECT_LE(eng::Distance(CamPos(), last), cc->shakeAmount + 1e-4f);
    last = CamPos();
  }
  // 0.1 of budget at 0.3 per second: a third of a second of 60 frames a second.
  EXPECT_GE(moving, 19);
  EXPECT_LE(moving, 21);
  EXPECT_LT(eng::Distance(CamPos(), start), 21 * cc->shakeAmount);
}

TEST_F(CameraFollow, FixPositionSnapsToTheOffset) {
  MovePlayer(eng::vec3(4, 0, 50));
  cc->FixPosition();
  EXPECT_EQ(CamPos(), eng::vec3(4, 8, 38));
}

// Is a point inside the frustum of a view-projection matrix?
bool Inside(const eng::mat4& vp, eng::vec3 p) {
  const eng::vec4 c = vp * eng::vec4(p, 1);
  return c.w > 0 && std::abs(c.x) <= c.w && std::abs(c.y) <= c.w;
}

TEST_F(CameraFollow, CullingGrowsOnlyVertically) {
  auto* bender = camObj->AddComponent<BenderCamera>();
  Frame();
  const eng::mat4 draw = cam->ProjectionMatrix() * cam->ViewMatrix();

  bender->extraCullHeight = 0;
  bender->OnPreCull(*cam);
  ASSERT_TRUE(cam->HasCullingMatrixOverride());
  const eng::mat4 same = cam->CullingMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(same[i][j], draw[i][j], 1e-4);

  bender->extraCullHeight = 0.3f;
  bender->OnPreCull(*cam);
  const eng::mat4 wide = cam->CullingMatrix();
  // Just above the top of the picture, 30 units ahead: culled normally, kept now.
  const eng::vec3 ahead = cam->ViewportToWorldPoint(eng::vec3(0.5f, 1.05f, 30));
  EXPECT_FALSE(Inside(draw, ahead));
  EXPECT_TRUE(Inside(wide, ahead));
  // Just past the side edge stays out.
  const eng::vec3 side = cam->ViewportToWorldPoint(eng::vec3(1.02f, 0.5f, 30));
  EXPECT_FALSE(Inside(draw, side));
  EXPECT_FALSE(Inside(wide, side));
  // Drawing keeps its own projection.
  const eng::mat4 after = cam->ProjectionMatrix() * cam->ViewMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(after[i][j], draw[i][j]);
}

TEST_F(CameraFollow, CullingLeftAloneWhereNoWiderPerspectiveExists) {
  auto* bender = camObj->AddComponent<BenderCamera>();
  BendTuning().Apply(*bender);  // the shipped extra height: 138 degrees widen past 179
  Frame();
  struct Case {
    const char* name;
    float fov;
    bool orthographic, enabled;
    bool widened;
  } cases[] = {
      {"a wide but valid view", 100, false, true, true},
      {"widened to 179.4 degrees", 138, false, true, false},
      {"orthographic", 60, true, true, false},
      {"switched off", 60, false, false, false},
  };
  for (const Case& c : cases) {
    cam->fieldOfView = c.fov;
    cam->orthographic = c.orthographic;
    bender->SetEnabled(c.enabled);
    cam->ResetCullingMatrix();
    bender->OnPreCull(*cam);
    EXPECT_EQ(cam->HasCullingMatrixOverride(), c.widened) << c.name;
    // Whatever it decided, the culling matrix stays finite.
    const eng::mat4 m = cam->CullingMatrix();
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(m[i][j])) << c.name;
  }
}

}  // namespace
