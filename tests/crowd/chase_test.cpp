// The keepers' chase: the gap behind another keeper, the far and near bands, the
// catch and the dance.
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/log.h"

#include "crowd_fixture.h"

namespace {

using Chase = CrowdFixture;
using eng::vec3;

TEST_F(Chase, KeeperRightBehindAnotherHoldsTheGapOnTheGround) {
  // The one in front stands still: placed inside the near band it has no speed yet.
  CharController* front = Place(vec3(0, 0, 80));
  CharController* behind = Place(vec3(0, 0.7f, 77));
  CharController* otherLane = Place(vec3(4, 0, 77));
  Frame(3);
  EXPECT_EQ(Z(front), 80);
  EXPECT_EQ(behind->transform().Position(), vec3(0, 0, 80 - gm->charCheckDifference));
  EXPECT_EQ(Z(otherLane), 77);  // nothing ahead in its lane, still inside the near band
}

TEST_F(Chase, FarKeeperSprintsThenKeepsThePlayersSpeedOfTheMomentItCameNear) {
  CharController* c = Place(vec3(0, 0, 100 - 34));
  const float step = eng::Time::PhysicsStep();
  Frame();
  EXPECT_TRUE(c->Distant());
  // Gaining SpeedBoost on the player every second, it comes within 30 in under a second.
  int frames = 0;
  while (c->Distant() && frames < 120) Frame(), ++frames;
  ASSERT_FALSE(c->Distant());
  EXPECT_NEAR(c->VelocityZ(), 10 * step, 1e-5);

  // The player slows down: the keeper does not, and closes in.
  SetPlayerSpeed(5);
  Frame(2);
  const float before = PlayerZ() - Z(c);
  Seconds(1);
  EXPECT_NEAR(c->VelocityZ(), 10 * step, 1e-5);
  EXPECT_NEAR(before - (PlayerZ() - Z(c)), 5.0f, 0.5f);
}

TEST_F(Chase, NewKeeperInsideTheNearBandWaitsUntilThePlayerIsFarEnoughAhead) {
  CharController* c = Place(vec3(0, 0, 100 - 20));
  Seconds(0.9f);  // the gap grows from 20 to 29
  EXPECT_EQ(Z(c), 80);
  Seconds(0.3f);  // past 30: a sprint back into the band, and the player's speed from then on
  EXPECT_GT(Z(c), 80);
  EXPECT_NEAR(c->VelocityZ(), 10 * eng::Time::PhysicsStep(), 1e-5);
}

TEST_F(Chase, CatchStopsThePlayerOnItsLaneAndTheOthersDance) {
  player->transform().SetPosition(vec3(1.3f, 0, 100));
  Frame();
  // Two within reach at once: the first to step ends the run, the second stops.
  CharController* a = Place(vec3(0, 0, PlayerZ() - 7));
  CharController* b = Place(vec3(4, 0, PlayerZ() - 7.5f));
  CharController* dancer = Place(vec3(-4, 0, PlayerZ() - 20));
  Frame(2);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(tankerDeaths, 0);
  EXPECT_EQ(gm->GameState(), GameState::GameOver);
  EXPECT_TRUE(pc->IsCatched);
  EXPECT_EQ(playerBody->Velocity(), vec3(0.0f));
  EXPECT_EQ(player->transform().Position().x, 0);  // the nearest lane centre
  CharController* catcher = a->IsCatcher() ? a : b;
  CharController* other = a->IsCatcher() ? b : a;
  EXPECT_NE(a->IsCatcher(), b->IsCatcher());

  Seconds(1);
  auto anim = [](CharController* c) { return c->gameObject()->GetComponent<eng::Animator>(); };
  EXPECT_TRUE(anim(catcher)->GetBool("Catch"));
  EXPECT_FALSE(anim(catcher)->GetBool("Dance"));
  EXPECT_EQ(anim(catcher)->GetCurrentStateName(), "catch");
  // The others dance, although the game is over.
  for (CharController* c : {other, dancer}) {
    EXPECT_TRUE(anim(c)->GetBool("Dance"));
    EXPECT_EQ(anim(c)->GetCurrentStateName(), "dance");
  }
  // The catcher lands on top of the animal.
  const vec3 onTop = player->transform().Position() + CharController::kCaughtPose;
  const vec3 at = catcher->transform().Position();
  EXPECT_NEAR(at.x, onTop.x, 1e-3);
  EXPECT_NEAR(at.y, onTop.y, 1e-3);
  EXPECT_NEAR(at.z, onTop.z, 1e-3);
  EXPECT_EQ(deaths, 1);
}

TEST_F(Chase, PlacingAgainClearsTheDanceAndTheCatch) {
  CharController* c = Place(vec3(0, 0, PlayerZ() - 20));
  auto* anim = c->gameObject()->GetComponent<eng::Animator>();
  anim->SetBool("Dance", true);
  anim->SetBool("Catch", true);
  c->ModeSetter(vec3(4, 0, 50), 2, 3);
  EXPECT_FALSE(anim->GetBool("Dance"));
  EXPECT_FALSE(anim->GetBool("Catch"));
  Frame(6);
  EXPECT_EQ(anim->GetCurrentStateName(), "restart");
  Seconds(1);
  EXPECT_EQ(anim->GetCurrentStateName(), "run");
  EXPECT_EQ(c->CharX(), 4);
  EXPECT_EQ(c->LocalPos(), vec3(4, 0, 50));
  EXPECT_EQ(c->CheckDistance(), 3);
  EXPECT_EQ(c->SpeedBoost, 2);
}

TEST_F(Chase, FormationPlacesEveryKeeperThroughItsController) {
  gm->NitroSpawnChars();
  std::vector<CharController*> crowd = Followers();
  ASSERT_EQ(crowd.size(), 14u);
  for (CharController* c : crowd) {
    EXPECT_EQ(c->SpeedBoost, gm->SpeedBoost);
    EXPECT_EQ(c->CheckDistance(), gm->charCheckDifference);
    EXPECT_EQ(c->CharX(), c->transform().Position().x);
    EXPECT_EQ(c->LocalPos(), c->transform().Position());
  }
}

TEST_F(Chase, ResetCharRestartsTheApproachFromItsMode) {
  struct Case {
    CharMode mode;
    vec3 place;
  };
  for (const Case k : {Case{CharMode::Following, vec3(4, 0, 60)}, Case{CharMode::Coming, vec3(0.0f)}}) {
    SCOPED_TRACE(int(k.mode));
    CharController* c = Place(vec3(4, 0, 60));
    c->ModeSetter(k.mode);
    c->ResetChar();
    EXPECT_EQ(c->transform().LocalPosition(), k.place - vec3(0, 0, 30));
    ASSERT_TRUE(c->DoLocalZ.IsRunning());
    c->gameObject()->SetActive(false);  // no chase meanwhile; the tween goes on
    Seconds(2);
    EXPECT_NEAR(c->transform().LocalPosition().z, k.place.z - 15, 0.3f);  // linear
    Seconds(2.1f);
    EXPECT_NEAR(c->transform().LocalPosition().z, k.place.z, 1e-4);
    world.DestroyImmediate(c->gameObject());
  }
}

TEST_F(Chase, TestSwitchWritesTheChaseToTheLog) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    std::vector<std::string> lines;
    eng::SetLogSink([&](eng::LogLevel, const std::string& line) { lines.push_back(line); });
    CharController* front = Place(vec3(0, 0, PlayerZ() - 20));
    CharController* behind = Place(vec3(0, 0, PlayerZ() - 23));
    CharController* chaser = Place(vec3(4, 0, PlayerZ() - 31));
    for (CharController* c : {front, behind, chaser}) c->Test = on;
    Seconds(1);
    chaser->transform().SetPosition(vec3(4, 0, PlayerZ() - 7));
    Frame(2);
    eng::SetLogSink({});
    auto logged = [&](const char* what) {
      for (const std::string& l : lines)
        if (l.find(what) != std::string::npos) return true;
      return false;
    };
    // The one in front stands still: its whole velocity follows the words.
    for (const char* what : {"Char front of char (0, 0, 0)", "Char Was distant", "Char close"})
      EXPECT_EQ(logged(what), on) << what;
    EXPECT_EQ(deaths, on ? 2 : 1);
    gm->SavePlayerPeople();  // play on, with a new crowd that the next round clears away
    for (CharController* c : Followers()) world.DestroyImmediate(c->gameObject());
  }
}

TEST_F(Chase, KeeperFallenOffTheWorldIsRemoved) {
  CharController* c = Place(vec3(0, 0, 40));
  eng::Ref<eng::GameObject> go(c->gameObject());
  c->transform().SetPosition(vec3(0, -99, 40));
  Frame();
  EXPECT_TRUE(go);
  c->transform().SetPosition(vec3(0, -100.5f, 40));
  Frame();
  EXPECT_FALSE(go);
}

}  // namespace
