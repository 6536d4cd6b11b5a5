// Analytics and social start-up through their scripted fakes, as the game scene
// makes the services: once per run of the program, whatever the reloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/services_content.h"
#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/service_registry.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "game/tuning.h"
#include "platform/analytics_service.h"
#include "platform/social_sdk.h"
#include "services/analytics/analytics_manager.h"
#include "services/social/social_sdk_manager.h"

using platform::DependencyStatus;

namespace {

// Runs the real BuildServices against fakes whose answers the test gives by hand. `log` collects
// the log lines and `events` the names of the announced analytics events, so a test can check both
// the outcome and what was said on the way.
class StartUp : public ::testing::Test {
 protected:
  std::unique_ptr<eng::World> world;
  platform::FakeAnalytics analytics;
  platform::FakeSocialSdk social;
  std::vector<std::string> log, events;
  eng::EventToken token = 0;

  // The fakes are registered before any scene loads, so the services find them when they are
  // built. The store is closed and the tuning reset so that nothing carries over from an earlier
  // test.
  void SetUp() override {
    eng::Store::Close();
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    RegisterServicesTuning();
    Tuning::ResetToDefaults();
    eng::Services::Provide<platform::AnalyticsService>(&analytics);
    eng::Services::Provide<platform::SocialSdk>(&social);
    eng::SetLogSink([this](eng::LogLevel, const std::string& line) { log.push_back(line); });
    token = platform::AnalyticsEventLogged().Subscribe([this](const std::string& n) { events.push_back(n); });
    world = std::make_unique<eng::World>();
    // This builder runs at every load, so BuildServices is called again on each restart; the
    // services themselves must see to it that they start once.
    world->RegisterScene("game", [](eng::World& w) {
      BuildServices(w);
      w.CreateObject("PerSceneThing");
    });
  }
  // The world goes first, while the services its objects may use are still registered. The
  // subscription and the log sink capture this fixture, so they must not outlive it.
  void TearDown() override {
    world.reset();
    eng::Services::Withdraw<platform::AnalyticsService>(&analytics);
    eng::Services::Withdraw<platform::SocialSdk>(&social);
    platform::AnalyticsEventLogged().Unsubscribe(token);
    eng::SetLogSink({});
    eng::Store::Close();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(0.02);
  }
  // The game restarts: the scene loads again at the end of the frame.
  void Restart() {
    world->LoadScene("game");
    // The first frame ends with the load and the second runs the new scene.
    Frames(2);
  }
  int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }
  bool Logged(const std::string& part) {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

TEST_F(StartUp, GameStartedIsLoggedOnceWhateverTheRestarts) {
  world->LoadSceneNow("game");
  Frames(3);
  EXPECT_TRUE(events.empty());  // the check has not answered yet
  analytics.Answer(DependencyStatus::Available);
  Frames(1);
  for (int i = 0; i < 6; ++i) Restart();
  analytics.Answer(DependencyStatus::Available);  // no second check was started
  Frames(2);
  EXPECT_EQ(analytics.checks, 1);
  EXPECT_EQ(Count(events, "GameStarted"), 1);
  // `events` is the announcement and `analytics.events` what reached the service; a doubled or
  // lost event could show in just one of them.
  EXPECT_EQ(Count(analytics.events, "GameStarted"), 1);
  ASSERT_NE(AnalyticsManager::Instance(), nullptr);
  EXPECT_EQ(AnalyticsManager::Instance()->State(), AnalyticsManager::StartState::Ready);
  EXPECT_EQ(AnalyticsManager::Instance()->app, analytics.app);
  // BuildServices has run seven times by now, for the first load and six restarts, and still there
  // is one manager.
  EXPECT_EQ(world->FindObjectsOfType<AnalyticsManager>(true).size(), 1u);
  EXPECT_FALSE(AnalyticsManager::Instance()->IsLoggedInGameServices);  // never stored
}

TEST_F(StartUp, AFailedCheckLogsItsStatusAndTheGameGoesOn) {
  world->LoadSceneNow("game");
  Frames(1);
  analytics.Answer(DependencyStatus::UnavailableMissing);
  Frames(1);
  EXPECT_TRUE(Logged("Could not resolve all analytics dependencies: UnavailableMissing"));
  EXPECT_EQ(Count(events, "GameStarted"), 0);
  EXPECT_EQ(AnalyticsManager::Instance()->State(), AnalyticsManager::StartState::Failed);
  EXPECT_EQ(AnalyticsManager::Instance()->app, nullptr);
  Restart();
  EXPECT_EQ(analytics.checks, 1);  // not retried
  // Other events still go through the service.
  platform::LogAnalyticsEvent("e_10_seconds_lasted");
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"e_10_seconds_lasted"}));
}

TEST_F(StartUp, SocialInitLogsTheFlagsAndNeverTheToken) {
  social.loggedIn = true;
  social.token = "secret-token-123";
  world->LoadSceneNow("game");
  Frames(1);
  EXPECT_EQ(social.inits, 1);
  EXPECT_EQ(social.appId, "stompede-local");
  EXPECT_TRUE(Logged("app id stompede-local"));
  // Answers the pending init by hand; the success lines are looked for only after this.
  social.CompleteInit();
  EXPECT_TRUE(Logged("Success - Check log for details"));
  EXPECT_TRUE(Logged("Success Response: OnInitComplete Called\n"));
  EXPECT_TRUE(Logged("OnInitCompleteCalled IsLoggedIn='True' IsInitialized='True'"));
  EXPECT_TRUE(Logged("an access token is present"));
  // Searches every line logged since SetUp, so the token must not have slipped out before the init
  // completed either.
  EXPECT_FALSE(Logged("secret-token-123"));
  for (int i = 0; i < 3; ++i) Restart();
  EXPECT_EQ(social.inits, 1);
}

TEST_F(StartUp, HideHandlerOnlyWritesTheLog) {
  world->LoadSceneNow("game");
  Frames(1);
  // Start-up lines are dropped so that the matches below come from the handler.
  log.clear();
  const float scale = eng::Time::TimeScale();
  // The argument says whether the game is shown, whatever the method's name: false means hidden.
  social.HideGame(false);
  EXPECT_TRUE(Logged("Is game shown: False"));
  EXPECT_TRUE(Logged("isGameShown False"));
  EXPECT_EQ(eng::Time::TimeScale(), scale);  // the game neither pauses nor resumes here
  log.clear();
  social.HideGame(true);
  EXPECT_TRUE(Logged("Is game shown: True"));
}

}  // namespace
