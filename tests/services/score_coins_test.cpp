#include <gtest/gtest.h>

#include <vector>

#include "tests/services/fixture.h"

using Korvo::CoinManager;
using Korvo::ScoreManager;

class ScoreTest : public ServicesTest {
 protected:
  ScoreManager* Start() {
    ScoreManager* s = Make<ScoreManager>("ScoreManager");
    Frames(1);
    return s;
  }
  std::vector<int> scoreEvents, bestEvents;
  void Listen() {
    ScoreManager::ScoreUpdated.Subscribe([this](int v) { scoreEvents.push_back(v); });
    ScoreManager::HighscoreUpdated.Subscribe([this](int v) { bestEvents.push_back(v); });
  }
};

TEST_F(ScoreTest, FloatSumsRaiseOneEventPerRiseOfTheIntegerPart) {
  struct Case {
    const char* name;
    std::vector<float> adds;
    std::vector<int> events;  // one entry per call: the value raised, or -1 for none
  } cases[] = {
      // 0.2f five times in 32-bit floats reaches 1.0000000149 on the fifth call.
      {"fifths", {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, {-1, -1, -1, -1, 1}},
      {"jump over two points", {0.9f, 2.5f}, {-1, 3}},
      {"zero", {0.0f, 1.0f, 0.0f}, {-1, 1, -1}},
      {"speed over 150 each 0.2 s", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
       {-1, -1, -1, -1, -1, -1, -1, -1, -1, 1}},  // 0.1f x 10 sums to 1.0000001
      // Each call compares with the integer part just before it, not with the peak.
      {"a drop", {5.5f, -2.0f, 1.0f}, {5, -1, 4}},
  };
  ScoreManager* s = Start();
  Listen();
  for (const Case& c : cases) {
    s->Reset();
    for (size_t i = 0; i < c.adds.size(); ++i) {
      scoreEvents.clear();
      s->AddScore(c.adds[i]);
      const std::vector<int> want = c.events[i] < 0 ? std::vector<int>{} : std::vector<int>{c.events[i]};
      EXPECT_EQ(scoreEvents, want) << c.name << ", call " << i;
    }
  }
}

TEST_F(ScoreTest, BestScoreIsRaisedAsSoonAsTheRunPassesIt) {
  eng::Store::SetInt("HIGHSCORE", 10);
  ScoreManager* s = Start();
  EXPECT_EQ(s->HighScore, 10);
  Listen();

  s->AddScore(10.0f);  // equal is not a new best
  EXPECT_FALSE(s->HasNewHighScore);
  EXPECT_TRUE(bestEvents.empty());

  s->AddScore(0.5f);  // 10.5 > 10, the best becomes 10
  EXPECT_TRUE(s->HasNewHighScore);
  EXPECT_EQ(s->HighScore, 10);
  EXPECT_TRUE(bestEvents.empty());

  s->AddScore(0.5f);  // 11: stored at once
  EXPECT_TRUE(s->HasNewHighScore);
  EXPECT_EQ(s->HighScore, 11);
  EXPECT_EQ(eng::Store::GetInt("HIGHSCORE", 0), 11);
  EXPECT_EQ(bestEvents, std::vector<int>{11});

  s->AddScore(0.0f);  // a whole score equal to the best it set
  EXPECT_FALSE(s->HasNewHighScore);

  s->UpdateHighScore(5);  // never lowers
  EXPECT_EQ(eng::Store::GetInt("HIGHSCORE", 0), 11);

  s->Reset();
  EXPECT_EQ(s->Score, 0.0f);
  EXPECT_EQ(s->HighScore, 11);
  EXPECT_FALSE(s->HasNewHighScore);
}

TEST_F(ScoreTest, SetScoreAlwaysRaisesAndChecksTheBest) {
  ScoreManager* s = Start();
  Listen();
  s->SetScore(4);
  s->SetScore(4);
  EXPECT_EQ(scoreEvents, (std::vector<int>{4, 4}));
  EXPECT_EQ(s->HighScore, 4);
  EXPECT_EQ(bestEvents, std::vector<int>{4});
  EXPECT_FALSE(s->HasNewHighScore);  // the second 4 equals the best the first one set
}

TEST_F(ScoreTest, StartsFromTheStoreAndSurvivesAWrongType) {
  {
    ScoreManager* s = Start();
    EXPECT_EQ(s->HighScore, 0);  // empty store
    EXPECT_EQ(s->Score, 0.0f);
  }
  world.reset();
  eng::Store::SetString("HIGHSCORE", "lots");
  world = std::make_unique<eng::World>();
  ScoreManager* s = Start();
  EXPECT_EQ(s->HighScore, 0);
  s->AddScore(3);
  EXPECT_EQ(eng::Store::GetInt("HIGHSCORE", 0), 3);
}

TEST(ScoreIntegerPart, TruncatesTowardZeroAndStaysInRange) {
  EXPECT_EQ(ScoreManager::IntegerPart(2.99f), 2);
  EXPECT_EQ(ScoreManager::IntegerPart(-2.99f), -2);
  EXPECT_EQ(ScoreManager::IntegerPart(3e9f), INT32_MAX);
  EXPECT_EQ(ScoreManager::IntegerPart(-3e9f), INT32_MIN);
}

TEST_F(ServicesTest, CoinsLoadStoreAndReportEveryChange) {
  std::vector<int> events;
  CoinManager::CoinsUpdated.Subscribe([&](int v) { events.push_back(v); });

  CoinManager* c = world->CreateObject("CoinManager")->AddComponent<CoinManager>();
  c->initialCoins = 15;
  Frames(1);
  EXPECT_EQ(c->Coins, 15);  // nothing stored yet
  EXPECT_FALSE(eng::Store::HasKey("KORVO_COINS"));

  c->AddCoins(1);
  c->AddCoins(1);
  c->RemoveCoins(20);  // the caller checks the balance; no floor here
  EXPECT_EQ(c->Coins, -3);
  EXPECT_EQ(events, (std::vector<int>{16, 17, -3}));
  EXPECT_EQ(eng::Store::GetInt("KORVO_COINS", 0), -3);

  eng::Store::SetInt("KORVO_COINS", 250);
  c->Reset();
  EXPECT_EQ(c->Coins, 250);  // a stored balance wins over initialCoins

  eng::Store::SetString("KORVO_COINS", "250");
  c->Reset();
  EXPECT_EQ(c->Coins, 15);  // wrong type reads as absent
}
