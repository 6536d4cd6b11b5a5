// Speed ramp, lane changes, jumps, the saved lane and the character model.
#include <cmath>

#include "engine/math/random.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/effects.h"
#include "player_fixture.h"

namespace {

using Motion = PlayerFixture;

TEST_F(Motion, RampRisesLinearlyThenHoldsAtTheTop) {
  MakePlayer();
  Play();
  struct Case {
    float passing;
    float speed;
  } cases[] = {{0, 10}, {0.25f, 15}, {0.5f, 20}, {1, 30}, {1.0001f, 30}, {7, 30}};
  for (const Case& c : cases) {
    PCA::SetPassingTime(*pc, c.passing);
    PCA::SpeedSetter(*pc);
    EXPECT_FLOAT_EQ(pc->currentSpeed, c.speed) << "at " << c.passing << " of the ramp";
  }
  PCA::SetPassingTime(*pc, 3);
  PCA::SpeedSetter(*pc);
  EXPECT_EQ(pc->currentSpeed, pc->maxSpeed);  // exactly, past the end
}

TEST_F(Motion, RampCountsOnlyPlayingTime) {
  MakePlayer();
  Frame(30);  // Prepare: no ramp
  EXPECT_EQ(pc->GamePassingTime(), 0);
  EXPECT_EQ(pc->currentSpeed, 10);
  gm->StartGame();
  Frame(30);
  EXPECT_NEAR(pc->GamePassingTime(), 0.5f, 1e-4);
  EXPECT_NEAR(pc->currentSpeed, 20, 1e-3);  // halfway after half the ramp's time
  pc->Die(true);  // the game controller listens: game over
  ASSERT_EQ(gm->GameState(), GameState::GameOver);
  const float speed = pc->currentSpeed;
  Frame(30);
  EXPECT_EQ(pc->currentSpeed, speed);
}

TEST_F(Motion, LaneChangesEndOnALaneOrAreRefusedAtTheEdge) {
  struct Case {
    float startX;
    int direction;  // +1 TurnLeft (+X), -1 TurnRight (-X)
    float fromX, endX;  // the lane it leaves (halves go to the even one) and reaches
  } cases[] = {
      {4, +1, 4, 8},          {8, +1, 8, 8},      {0, +1, 0, 4},          {2.5f, +1, 2, 6},
      {3.5f, +1, 4, 8},       {0, -1, 0, -4},     {-8, -1, -8, -8},       {-4, -1, -4, -8},
      {-2.5f, -1, -2, -6},    {7.9f, +1, 8, 7.9f},  // 7.9 counts as 8: refused where it stands
      // Off the road, only the edge it moves toward refuses: it steps back toward the road.
      {-16, +1, -16, -12},    {16, -1, 16, 12},
  };
  MakePlayer();
  Play();
  // The first step is taken right after a physics step; it advances by the frame's
  // step like every later one.
  const float step = 4 * (1.0f / 60) / 0.15f;
  for (const Case& c : cases) {
    player->transform().SetPosition(eng::vec3(c.startX, 0, 0));
    if (c.direction > 0) PCA::TurnLeft(*pc);
    else PCA::TurnRight(*pc);
    EXPECT_FALSE(pc->finishTurn);
    EXPECT_TRUE(Anim()->GetBool(c.direction > 0 ? "turn_left" : "turn_right"));
    float firstX = c.startX;
    int frames = 0;
    while (!pc->finishTurn && frames < 60) {
      Frame();
      ++frames;
      if (firstX == c.startX && X() != c.startX) firstX = X();
    }
    EXPECT_LT(frames, 60) << c.startX;
    if (c.endX != c.startX) {
      EXPECT_NEAR(firstX, c.fromX + c.direction * step, 1e-4) << "from " << c.startX;
    }
    EXPECT_FLOAT_EQ(X(), c.endX) << "from " << c.startX << " toward " << c.direction;
    EXPECT_FALSE(Anim()->GetBool("turn_left"));
    EXPECT_FALSE(Anim()->GetBool("turn_right"));
  }
}

TEST_F(Motion, LaneChangeTakesTurnTimeAndWritesXEveryFrame) {
  MakePlayer();
  Play();
  PCA::TurnRight(*pc);
  std::vector<float> xs;
  while (!pc->finishTurn && xs.size() < 60) {
    Frame();
    xs.push_back(X());
  }
  // One physics step, then 0.15 s of movement, then one frame to let go.
  ASSERT_GE(xs.size(), 9u);
  ASSERT_LE(xs.size(), 12u);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i], xs[i - 1]);
  EXPECT_FLOAT_EQ(xs.back(), -4);
}

TEST_F(Motion, EveryPassOfALaneChangeAddsTheFramesStepAlsoTheFirstInsideThePhysicsStep) {
  for (const double fps : {30.0, 60.0}) {
    SCOPED_TRACE(fps);
    MakePlayer();
    Play();
    PCA::TurnRight(*pc);
    const float dt = float(1.0 / fps);
    const float turnTime = gm->turnTime;
    std::vector<float> xs;
    for (int i = 0; i < 30 && xs.size() < 2; ++i) {
      world.Frame(1.0 / fps);
      if (X() != 0) xs.push_back(X());
    }
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], -4 * dt / turnTime, 1e-4f);
    EXPECT_NEAR(xs[1], -4 * 2 * dt / turnTime, 1e-4f);
    world.DestroyImmediate(player);
  }
}

TEST_F(Motion, CatchStopsALaneChangeWhereItIs) {
  MakePlayer();
  Play();
  PCA::TurnLeft(*pc);
  Frame(4);
  const float x = X();
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 4);
  pc->IsCatched = true;
  Frame();
  EXPECT_TRUE(pc->finishTurn);
  Frame(10);
  EXPECT_FLOAT_EQ(X(), x);
}

TEST_F(Motion, JumpInTheAirMaySwitchToTheTurningJump) {
  MakePlayer();
  Play();
  eng::Random::Seed(7);
  int turningJumps = 0;
  for (int i = 0; i < 60; ++i) {
    player->transform().SetPosition(eng::vec3(0, 0, 0));
    Anim()->Play("jump", 0, 0.2f);
    PCA::TurnLeft(*pc);
    if (Anim()->GetCurrentStateName() == "JumpTurnLeft") {
      ++turningJumps;
      EXPECT_NEAR(Anim()->GetNormalizedTime(), 0.2f, 1e-5);
    }
    FramesUntilTurnDone();
  }
  EXPECT_GT(turningJumps, 3);  // about one in five
  EXPECT_LT(turningJumps, 25);
  // Late in the jump it never switches.
  for (int i = 0; i < 20; ++i) {
    Anim()->Play("jump", 0, 0.6f);
    PCA::TurnRight(*pc);
    EXPECT_EQ(Anim()->GetCurrentStateName(), "jump");
    FramesUntilTurnDone();
  }
}

TEST_F(Motion, SavedLaneIsTheNearestWithTiesToTheEarlier) {
  struct Case {
    float x, lane;
  } cases[] = {{6, 4}, {-6, -8}, {2, 0}, {-2, -4}, {7.9f, 8}, {0.4f, 0}, {-30, -8}, {30, -8}};
  MakePlayer();
  Frame();
  for (const Case& c : cases) {
    player->transform().SetPosition(eng::vec3(c.x, 1.5f, 123));
    pc->SetOldPos();
    EXPECT_EQ(pc->oldPos(), eng::vec3(c.lane, 1.5f, 123)) << "from " << c.x;
  }
}

TEST_F(Motion, JumpSoundsOnceAndNotWhileJumpingOrPaused) {
  MakePlayer();
  Play();
  struct Case {
    const char* state;
    float timeScale;
    int sounds;
  } cases[] = {{"run", 1, 1}, {"jump", 1, 0}, {"run", 0, 0}};
  for (const Case& c : cases) {
    Frame(90);  // earlier plays are over
    ASSERT_EQ(sound->jump.simultaneousPlayCount, 0);
    Anim()->Play(c.state);
    Anim()->SetBool("jump", false);
    eng::Time::SetTimeScale(c.timeScale);
    PCA::Jump(*pc);
    EXPECT_EQ(sound->jump.simultaneousPlayCount, c.sounds) << c.state << " at scale " << c.timeScale;
    EXPECT_TRUE(Anim()->GetBool("jump"));
    eng::Time::SetTimeScale(1);
  }
  // The parameter is held for four frames' worth of game time, then let go.
  Frame(3);
  EXPECT_TRUE(Anim()->GetBool("jump"));
  Frame(3);
  EXPECT_FALSE(Anim()->GetBool("jump"));
}

TEST_F(Motion, SetUpBuildsTheModelWithoutItsRosterRecord) {
  MakePlayer();
  Frame(2);
  ASSERT_EQ(player->transform().ChildCount(), 2);
  eng::GameObject* model = pc->CharModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(&model->transform(), player->transform().GetChild(1));
  EXPECT_EQ(model->GetComponent<Character>(), nullptr);
  EXPECT_NE(model->transform().Find("Body"), nullptr);
  EXPECT_TRUE(pc->finishTurn);
  EXPECT_EQ(pc->currentSpeed, pc->minSpeed);
  EXPECT_FALSE(Anim()->GetBool("GameStart"));
  gm->StartGame();
  Frame();
  EXPECT_TRUE(Anim()->GetBool("GameStart"));
}

TEST_F(Motion, CharResetReplacesTheModelAndWaitsForThenextStart) {
  roster->characters.emplace_back(MakeAnimal("Goat"));
  MakePlayer();
  Play();
  Frame();
  eng::Ref<eng::GameObject> first = pc->CharModel();
  ASSERT_TRUE(first);
  EXPECT_TRUE(Anim()->GetBool("GameStart"));

  CharacterManager::SetCurrentCharacterIndex(1);
  pc->CharReset();
  EXPECT_EQ(player->transform().ChildCount(), 3);  // the old model goes at the frame's end
  Frame();
  EXPECT_FALSE(first);
  ASSERT_EQ(player->transform().ChildCount(), 2);
  EXPECT_EQ(pc->CharModel()->Name(), "Goat");
  EXPECT_FALSE(Anim()->GetBool("GameStart"));
  EXPECT_TRUE(pc->finishTurn);

  pc->Die(false);
  gm->SavePlayerPeople();  // back to Playing
  Frame();
  EXPECT_TRUE(Anim()->GetBool("GameStart"));
  CharacterManager::SetCurrentCharacterIndex(0);
}

TEST_F(Motion, DieRaisesOncePerCallOnlyWithListeners) {
  MakePlayer();
  Play();
  int raised = 0;
  bool lastTanker = false;
  auto token = PlayerController::PlayerDied.Subscribe([&](bool tanker) {
    ++raised;
    lastTanker = tanker;
  });
  pc->Die(true);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(lastTanker);
  EXPECT_EQ(gm->GameState(), GameState::GameOver);
  pc->Die(false);
  EXPECT_EQ(raised, 2);
  EXPECT_FALSE(lastTanker);
  PlayerController::PlayerDied.Unsubscribe(token);
}


TEST_F(Motion, BodyRunsAtTheCurrentSpeedOnlyWhilePlaying) {
  MakePlayer();
  auto* body = player->AddComponent<eng::RigidBody>();
  body->SetUseGravity(false);
  body->SetConstraints(eng::Constraints::FreezePositionY | eng::Constraints::FreezeRotation);
  auto* fx = world.CreateObject("Particle")->AddComponent<eng::ParticleEmitter>();
  pc->particle = fx;
  pc->timeToReachMaxSpeed = 100;
  Frame(30);
  EXPECT_FALSE(fx->gameObject()->ActiveSelf());  // off from the start
  EXPECT_EQ(player->transform().Position().z, 0);
  EXPECT_FALSE(body->UseGravity());

  gm->StartGame();
  Frame(60);
  EXPECT_TRUE(body->UseGravity());  // on at the change to Playing
  EXPECT_NEAR(body->Velocity().z, pc->currentSpeed, 0.05f);
  EXPECT_EQ(body->Velocity().x, 0);
  EXPECT_NEAR(player->transform().Position().z, 10.0f, 0.5f);  // about a second at 10 and a bit
  EXPECT_NEAR(fx->transform().Position().z, player->transform().Position().z + 30, 0.5f);

  pc->Die(true);  // game over: the body is left to physics
  body->SetVelocity(eng::vec3(0, 0, 3));
  Frame(10);
  EXPECT_NEAR(body->Velocity().z, 3, 1e-3);
}

}  // namespace
