// The coin's spin, bounce and lift.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "gold/coin_controller.h"
#include "services/coins/coin_manager.h"

using namespace eng;

namespace {

struct CoinFixture : ::testing::Test {
  World world;
  GameObject* pattern = nullptr;
  GameObject* coin = nullptr;
  CoinController* cc = nullptr;
  BoxCollider* trigger = nullptr;

  void SetUp() override {
    pattern = world.CreateObject("Pattern");
    pattern->transform().SetPositionAndRotation(vec3(0, 0, 40), Euler(0, 180, 0));
    coin = world.CreateObject("Coin", pattern);
    coin->transform().SetLocalPosition(vec3(4, 1.5f, -6));
    trigger = coin->AddComponent<BoxCollider>(vec3(1));
    trigger->SetTrigger(true);
    cc = coin->AddComponent<CoinController>();
  }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.Frame(dt);
  }
  float Y() const { return coin->transform().LocalPosition().y; }
  // Turn about the coin's own Y since it was placed, in degrees [0, 360).
  float Spin() const {
    const vec3 f = coin->transform().LocalRotation() * kForward;
    float a = std::atan2(f.x, f.z) / kDeg2Rad;
    return a < 0 ? a + 360 : a;
  }
};

TEST_F(CoinFixture, SpinsSixtyDegreesASecondOfGameTimeAtAnyFrameRate) {
  Frames(1);
  const float a0 = Spin();
  Frames(10, 1.0 / 30);  // two degrees a frame, as at the phones' rate
  EXPECT_NEAR(Spin(), a0 + 20, 1e-2);
  Frames(10, 1.0 / 60);
  EXPECT_NEAR(Spin(), a0 + 30, 1e-2);
  Frames(10, 1.0 / 15);
  EXPECT_NEAR(Spin(), a0 + 70, 1e-2);
  Time::SetTimeScale(0);  // paused: the game's time stands still, and so does the coin
  Frames(10);
  Time::SetTimeScale(1);
  EXPECT_NEAR(Spin(), a0 + 70, 1e-2);
}

TEST_F(CoinFixture, BouncesHalfAUnitUpAndBackEachSecond) {
  Frames(1);
  const float rest = 1.5f;
  float highest = rest, lowest = rest;
  for (int f = 0; f < 60 * 3; ++f) {
    Frames(1);
    highest = std::max(highest, Y());
    lowest = std::min(lowest, Y());
  }
  EXPECT_NEAR(highest, rest + 0.5f, 0.02f);
  EXPECT_NEAR(lowest, rest, 0.02f);
  // Three whole cycles: it never creeps up or down.
  EXPECT_NEAR(Y(), rest + 0.5f / 30, 1e-3);  // one frame into the fourth
}

TEST_F(CoinFixture, AfterGoUpItStopsBobbingKeepsSpinningAndEndsInTheWallet) {
  GameObject* walletObject = world.CreateObject("CoinManager");
  walletObject->AddComponent<Korvo::CoinManager>();
  Frames(1);
  Frames(10);  // on the way up
  const float y = Y();
  trigger->SetEnabled(false);  // a pick-up switches the trigger off
  cc->GoUp();
  const float spin = Spin();
  Frames(1);
  EXPECT_TRUE(cc->Stopped());
  EXPECT_GT(Y(), y) << "rising on the lift, not the bounce";
  Frames(14);
  EXPECT_NEAR(Spin(), std::fmod(spin + 15, 360.0f), 1e-2) << "spinning on";
  Frames(20);
  ASSERT_EQ(Korvo::CoinManager::Instance(), walletObject->GetComponent<Korvo::CoinManager>());
  EXPECT_FALSE(coin->ActiveSelf());
  EXPECT_TRUE(trigger->Enabled());
  EXPECT_EQ(coin->transform().Parent(), &walletObject->transform());
  EXPECT_NEAR(glm::length(coin->transform().Position()), 0, 1e-4);
  // Back on, as a pool would: it spins but never bobs again.
  coin->SetActive(true);
  const vec3 at = coin->transform().LocalPosition();
  Frames(30);
  EXPECT_EQ(coin->transform().LocalPosition(), at);
  EXPECT_NE(Spin(), spin);
}

TEST_F(CoinFixture, APooledCoinTakesUpItsMotionFromWhereItWasPlaced) {
  Frames(20);  // near the top of a bounce
  ASSERT_GT(Y(), 1.7f);
  pattern->SetActive(false);
  Frames(5);
  pattern->SetActive(true);
  EXPECT_NEAR(Y(), 1.5f, 0.02f) << "back at its rest height (and one frame's rise)";
  const float spin = Spin();
  Frames(30);
  EXPECT_NEAR(Y(), 2.0f, 0.03f) << "half a second up again";
  EXPECT_NE(Spin(), spin);
  // Only the component switched off and on: one spin, not two.
  cc->SetEnabled(false);
  cc->SetEnabled(true);
  const float a = Spin();
  Frames(5);
  EXPECT_NEAR(Spin(), std::fmod(a + 5, 360.0f), 1e-2);
}

}  // namespace
