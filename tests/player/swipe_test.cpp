// Swipes, clicks and keys as the two readers see them, on a 1080-pixel-wide screen
// (thresholds of 90 pixels), and which way the animal goes on the screen.
#include <vector>

#include "player_fixture.h"

namespace {

using eng::InputEvent;
using eng::vec2;

// What a gesture ended up doing.
struct Outcome {
  float x;       // the player's X once everything settled
  int jumps;     // frames on which the jump parameter went up
  float camera;  // how far the camera swung from its follow position at most (signed)
};

class Swipes : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    MakePlayer();
    MakeCamera();
    Play();
    Frame();
  }

  // Feeds the events of each step before one frame; a step may be empty.
  Outcome Run(const std::vector<std::vector<InputEvent>>& steps, int settle = 40) {
    Outcome o{0, 0, 0};
    bool jumpWas = Anim()->GetBool("jump");
    auto observe = [&] {
      const bool j = Anim()->GetBool("jump");
      if (j && !jumpWas) ++o.jumps;
      jumpWas = j;
      const float swing = camObj->transform().Position().x - (X() + cc->OriginalDistance().x);
      if (std::abs(swing) > std::abs(o.camera)) o.camera = swing;
    };
    for (const auto& step : steps) {
      for (const InputEvent& e : step) eng::Input::Feed(e);
      Frame();
      observe();
    }
    for (int i = 0; i < settle; ++i) {
      Frame();
      observe();
    }
    o.x = X();
    return o;
  }
};

std::vector<std::vector<InputEvent>> MouseDrag(vec2 from, vec2 to) {
  return {{InputEvent::MouseMove(from), InputEvent::MouseDown(from)}, {InputEvent::MouseMove(to)},
          {InputEvent::MouseUp(to)}};
}

TEST_F(Swipes, MouseReleaseDecides) {
  struct Case {
    const char* name;
    vec2 from, to;
    float x;
    int jumps;
  } cases[] = {
      {"click", {540, 600}, {540, 600}, 0, 1},
      {"right by 91", {500, 600}, {591, 600}, -4, 0},
      {"right by 90", {500, 600}, {590, 600}, 0, 1},
      {"left by 91", {500, 600}, {409, 600}, 4, 0},
      {"left by 90", {500, 600}, {410, 600}, 0, 1},
      {"straight down 200", {500, 600}, {500, 400}, 0, 1},
      {"straight up 200", {500, 400}, {500, 600}, 0, 1},
      {"diagonal right", {500, 600}, {700, 800}, -4, 0},
  };
  for (const Case& c : cases) {
    player->transform().SetPosition(eng::vec3(0, 0, player->transform().Position().z));
    const Outcome o = Run(MouseDrag(c.from, c.to));
    EXPECT_FLOAT_EQ(o.x, c.x) << c.name;
    EXPECT_EQ(o.jumps, c.jumps) << c.name;
  }
}

TEST_F(Swipes, MouseTurnPlaysTheTurnSoundAndSwingsTheCamera) {
  Frame(90);
  const Outcome o = Run(MouseDrag({300, 600}, {700, 600}));
  EXPECT_FLOAT_EQ(o.x, -4);
  EXPECT_GT(o.camera, 1.0f);  // the camera swings toward +X, against the animal
  EXPECT_EQ(sound->Turn.simultaneousPlayCount, 1);
}

TEST_F(Swipes, MouseReleaseWithoutARecordedPressDoesNothing) {
  // A release with no press at all.
  Outcome o = Run({{InputEvent::MouseMove({900, 600})}, {InputEvent::MouseUp({900, 600})}});
  EXPECT_FLOAT_EQ(o.x, 0);
  EXPECT_EQ(o.jumps, 0);

  // The first press falls inside a lane change, while no reader runs: nothing is
  // recorded, so its release later measures from nothing and does nothing (not a
  // 900-pixel swipe from x = 0).
  std::vector<std::vector<InputEvent>> steps{
      {InputEvent::KeyDown(eng::Key::Left)},
      {InputEvent::KeyUp(eng::Key::Left), InputEvent::MouseMove({900, 600}), InputEvent::MouseDown({900, 600})}};
  for (int i = 0; i < 20; ++i) steps.push_back({});  // the lane change ends, the button stays down
  steps.push_back({InputEvent::MouseUp({900, 600})});
  o = Run(steps);
  EXPECT_FLOAT_EQ(o.x, 4);  // only the key's lane change
  EXPECT_EQ(o.jumps, 0);
}

TEST_F(Swipes, KeysChangeLaneAndJumpThroughTheGate) {
  struct Case {
    eng::Key key;
    float x;
    int jumps;
  } cases[] = {{eng::Key::Right, -4, 0}, {eng::Key::D, -4, 0}, {eng::Key::Left, 4, 0},
               {eng::Key::A, 4, 0},      {eng::Key::Up, 0, 1}, {eng::Key::W, 0, 1},
               {eng::Key::Space, 0, 1}};
  for (const Case& c : cases) {
    player->transform().SetPosition(eng::vec3(0, 0, player->transform().Position().z));
    const Outcome o = Run({{InputEvent::KeyDown(c.key)}, {InputEvent::KeyUp(c.key)}});
    EXPECT_FLOAT_EQ(o.x, c.x) << eng::KeyName(c.key);
    EXPECT_EQ(o.jumps, c.jumps) << eng::KeyName(c.key);
  }
  // A second key during a lane change is lost, as a swipe would be.
  player->transform().SetPosition(eng::vec3(0, 0, player->transform().Position().z));
  const Outcome o = Run({{InputEvent::KeyDown(eng::Key::Left)},
                         {InputEvent::KeyUp(eng::Key::Left), InputEvent::KeyDown(eng::Key::Left)},
                         {InputEvent::KeyUp(eng::Key::Left)}});
  EXPECT_FLOAT_EQ(o.x, 4);
}

class TouchSwipes : public Swipes {
 protected:
  void SetUp() override {
    Swipes::SetUp();
    eng::Application::SetPlatform(eng::Platform::Android);
  }
  void TearDown() override { eng::Application::SetPlatform(eng::Platform::Desktop); }
};

// A finger put down at `from`, moved in `moves` equal steps to `to` (one per frame),
// then lifted there on the next frame.
std::vector<std::vector<InputEvent>> Finger(vec2 from, vec2 to, int moves = 1, int id = 3) {
  std::vector<std::vector<InputEvent>> steps{{InputEvent::TouchDown(id, from)}};
  for (int i = 1; i <= moves; ++i) steps.push_back({InputEvent::TouchMove(id, from + (to - from) * (float(i) / moves))});
  steps.push_back({InputEvent::TouchUp(id, to)});
  return steps;
}

TEST_F(TouchSwipes, GestureTable) {
  struct Case {
    const char* name;
    vec2 from, to;
    float x;
    int jumps;
  } cases[] = {
      {"right by 90 is a tap", {500, 600}, {590, 600}, 0, 1},
      {"right by 91 turns right", {500, 600}, {591, 600}, -4, 0},
      {"left by 91 turns left", {500, 600}, {409, 600}, 4, 0},
      {"diagonal up, equal travel, is vertical", {500, 600}, {600, 700}, 0, 1},
      {"diagonal down, equal travel, does nothing", {500, 600}, {600, 500}, 0, 0},
      {"down by 200 does nothing", {500, 600}, {500, 400}, 0, 0},
      {"from the corner it is never a swipe, only a tap", {0, 0}, {300, 0}, 0, 1},
      {"a plain tap jumps", {500, 600}, {500, 600}, 0, 1},
  };
  for (const Case& c : cases) {
    player->transform().SetPosition(eng::vec3(0, 0, player->transform().Position().z));
    const Outcome o = Run(Finger(c.from, c.to));
    EXPECT_FLOAT_EQ(o.x, c.x) << c.name;
    EXPECT_EQ(o.jumps, c.jumps) << c.name;
  }
}

TEST_F(TouchSwipes, TurnStartsDuringTheMoveNotOnTheLift) {
  eng::Input::Feed(InputEvent::TouchDown(1, {500, 600}));
  Frame();
  eng::Input::Feed(InputEvent::TouchMove(1, {591, 600}));
  Frame();
  EXPECT_FALSE(pc->finishTurn);  // the lane change runs with the finger still down
  EXPECT_EQ(sound->Turn.simultaneousPlayCount, 0);  // touch turns are silent
  const Outcome o = Run({{InputEvent::TouchUp(1, {591, 600})}});
  EXPECT_FLOAT_EQ(o.x, -4);  // the lift came inside the lane change: one change
}

TEST_F(TouchSwipes, FingerHeldPastTheLaneChangeActsAgainOnRelease) {
  std::vector<std::vector<InputEvent>> steps{{InputEvent::TouchDown(1, {300, 600})},
                                             {InputEvent::TouchMove(1, {500, 600})}};
  // Keeps sliding (never still) until well after the lane change, then lifts.
  for (int i = 1; i <= 20; ++i) steps.push_back({InputEvent::TouchMove(1, {500.0f + i, 600})});
  steps.push_back({InputEvent::TouchUp(1, {520, 600})});
  const Outcome o = Run(steps);
  EXPECT_FLOAT_EQ(o.x, -8);
}

TEST_F(TouchSwipes, FingerRestingAfterASwipeStartsAfresh) {
  std::vector<std::vector<InputEvent>> steps{{InputEvent::TouchDown(1, {300, 600})},
                                             {InputEvent::TouchMove(1, {500, 600})}};
  for (int i = 0; i < 20; ++i) steps.push_back({});  // resting: stationary frames
  steps.push_back({InputEvent::TouchUp(1, {500, 600})});
  const Outcome o = Run(steps);
  EXPECT_FLOAT_EQ(o.x, -4);  // the rest re-opened the gesture where it lay
  EXPECT_EQ(o.jumps, 0);     // and the lift is no tap: its start was not seen
}

TEST_F(TouchSwipes, UpwardSwipeJumpsWhileMovingAndAgainOnRelease) {
  std::vector<std::vector<InputEvent>> steps{{InputEvent::TouchDown(1, {500, 300})},
                                             {InputEvent::TouchMove(1, {500, 500})}};
  for (int i = 1; i <= 10; ++i) steps.push_back({InputEvent::TouchMove(1, {500, 500.0f + i})});
  steps.push_back({InputEvent::TouchUp(1, {500, 510})});
  const Outcome o = Run(steps);
  EXPECT_EQ(o.jumps, 2);
  EXPECT_FLOAT_EQ(o.x, 0);
}

TEST_F(TouchSwipes, OnlyTheFirstFingerCounts) {
  // Finger 1 rests; finger 2 swipes hard to the right and lifts.
  std::vector<std::vector<InputEvent>> steps{{InputEvent::TouchDown(1, {500, 900})},
                                             {InputEvent::TouchDown(2, {300, 600})},
                                             {InputEvent::TouchMove(2, {800, 600})},
                                             {InputEvent::TouchUp(2, {800, 600})},
                                             {}};
  Outcome o = Run(steps);
  EXPECT_FLOAT_EQ(o.x, 0);
  EXPECT_EQ(o.jumps, 0);
  o = Run({{InputEvent::TouchUp(1, {500, 900})}});
  EXPECT_EQ(o.jumps, 1);  // the first finger's own lift is a tap
}

TEST_F(Swipes, ScreenRightIsWorldMinusX) {
  // With the camera behind the animal looking along +Z, -X shows on the right.
  const eng::vec3 base = player->transform().Position();
  EXPECT_GT(cam->WorldToViewportPoint(base + eng::vec3(-4, 0, 0)).x, 0.5f);
  EXPECT_LT(cam->WorldToViewportPoint(base + eng::vec3(4, 0, 0)).x, 0.5f);
  const float before = cam->WorldToViewportPoint(player->transform().Position()).x;
  // A drag to the right moves the animal to the right of the picture.
  Run(MouseDrag({300, 600}, {700, 600}), 6);
  const float during = cam->WorldToViewportPoint(player->transform().Position()).x;
  EXPECT_GT(during, before);
  Run({}, 80);  // once the camera has caught up, the animal is back in the middle
  EXPECT_NEAR(cam->WorldToViewportPoint(player->transform().Position()).x, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(X(), -4);
}

}  // namespace
