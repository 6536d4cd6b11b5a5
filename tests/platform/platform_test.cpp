// Our stand-ins for the outside services: the simulated ad network of the phone
// builds, the pictures-folder share sheet, the local analytics file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/render/png.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_system.h"
#include "engine/core/service_registry.h"
#include "platform/analytics_service.h"
#include "platform/share_sheet.h"
#include "platform/simulated_ad_network.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// --- ads -------------------------------------------------------------------------------

TEST(AdEvents, EachIsRaisedOnceAndOnlyFromTheStateBeforeIt) {
  // The ad is driven by hand here, with no network behind it. The bool from a call tells whether
  // the state allowed the step, and the counters tell whether the event was raised, so a refused
  // call must leave its counter alone.
  Ad ad(AdFormat::Rewarded, "u");
  int loaded = 0, failed = 0, opened = 0, rewarded = 0, closed = 0;
  ad.Loaded.Subscribe([&] { ++loaded; });
  ad.FailedToLoad.Subscribe([&](const std::string&) { ++failed; });
  ad.Opening.Subscribe([&] { ++opened; });
  ad.RewardEarned.Subscribe([&] { ++rewarded; });
  ad.Closed.Subscribe([&] { ++closed; });
  EXPECT_FALSE(ad.NotifyLoaded());  // never requested
  EXPECT_FALSE(ad.NotifyOpening());
  // BeginLoad is what makes an answer acceptable: the same NotifyLoaded that was refused above
  // passes once the ad is loading. A second BeginLoad is refused while the first is pending.
  ASSERT_TRUE(ad.BeginLoad());
  EXPECT_FALSE(ad.BeginLoad());
  EXPECT_TRUE(ad.NotifyLoaded());
  EXPECT_FALSE(ad.NotifyLoaded());
  // An ad that has loaded can no longer fail, so the failed counter stays at 0 to the end.
  EXPECT_FALSE(ad.NotifyFailed("late"));
  EXPECT_FALSE(ad.NotifyRewardEarned());  // not showing yet
  EXPECT_TRUE(ad.NotifyOpening());
  // Opening uses the loaded ad up: while it is on screen it no longer counts as loaded.
  EXPECT_FALSE(ad.IsLoaded());
  // The reward fits between Opening and Closed, and one showing pays once.
  EXPECT_TRUE(ad.NotifyRewardEarned());
  EXPECT_FALSE(ad.NotifyRewardEarned());
  EXPECT_TRUE(ad.NotifyClosed());
  EXPECT_FALSE(ad.NotifyClosed());
  EXPECT_FALSE(ad.NotifyOpening());
  // Comparing the counts as one vector prints all five when one is off. Loaded was attempted three
  // times and accepted once, hence 1.
  EXPECT_EQ((std::vector<int>{loaded, failed, opened, rewarded, closed}), (std::vector<int>{1, 0, 1, 1, 1}));

  // This interstitial is taken through the same steps up to Opening, where a rewarded ad would
  // pay, so its format is what the refusal depends on.
  Ad banner(AdFormat::Interstitial, "i");
  banner.BeginLoad();
  banner.NotifyLoaded();
  banner.NotifyOpening();
  EXPECT_FALSE(banner.NotifyRewardEarned());  // only rewarded ads pay
}

// Runs the simulated network inside a world whose frames the test steps itself. A test calls Make
// first, since net is null until then and Request and PanelShowing go through it. Request starts a
// load, Seconds lets the frames pass in which the answer arrives, and Click presses a button by
// name through the scripted input. Engine time is global state, so it is reset on both sides of a
// test and a changed time scale does not leak into the next one.
class SimulatedAds : public ::testing::Test {
 protected:
  eng::World world;
  eng::ScriptedInput script;
  SimulatedAdNetwork* net = nullptr;
  void SetUp() override {
    eng::Time::Reset();
    // The banner test picks its points for this size: x 270 is the middle of a screen 540 wide.
    world.GetSystem<eng::UiSystem>().SetScreenSize(540, 960);
    world.GetSystem<eng::InputSystem>().SetScript(&script);
  }
  void TearDown() override { eng::Time::Reset(); }
  void Make(AdBehaviour b) { net = SimulatedAdNetwork::CreateIn(world, b); }
  // Advances in frames of 0.02 s, 50 to the second. The added half rounds to the nearest whole
  // frame instead of cutting off a product that falls just short: 1.2 s is 60 frames, 0.06 s is 3.
  void Seconds(float s) {
    for (int i = 0, n = int(s * 50 + 0.5f); i < n; ++i) world.Frame(0.02);
  }
  // Returns with the load still under way; nothing is answered until the caller runs frames.
  AdPtr Request(AdFormat f, const std::string& unit = "sim-unit") {
    AdPtr ad = net->Create(f, unit);
    net->Load(ad);
    return ad;
  }
  // Looks under the network's own object first, then under the banner's separate canvas, so the
  // name must exist in one of the two. ActiveSelf reads the panel's own switch, not that of its
  // parents.
  bool PanelShowing(const char* name) {
    eng::Transform* t = net->gameObject()->transform().Find(name);
    if (!t) t = world.Find("AdBannerCanvas")->transform().Find(name);
    return t->gameObject()->ActiveSelf();
  }
  void Click(const char* button) {
    // The press is stamped a millisecond ahead of the present real time, so it falls due within
    // the three frames run next. Real time keeps this working when the time scale is 0.
    script.Add(eng::Time::RealTime() + 0.001, eng::InputEvent::Click(button));
    Seconds(0.06f);
  }
};

TEST_F(SimulatedAds, BehavioursAnswerAfterTheirWaitEvenWhileTheGameIsFrozen) {
  struct Case {
    AdBehaviour behaviour;
    float before, after;  // no answer at `before`, the answer by `after`
    Ad::State answer;
  } cases[] = {
      {AdBehaviour::Fill, 0.8f, 1.2f, Ad::State::Loaded},
      {AdBehaviour::NoFill, 0.8f, 1.2f, Ad::State::Failed},
      {AdBehaviour::Slow, 10.0f, 12.5f, Ad::State::Loaded},
      {AdBehaviour::Fail, 0.1f, 0.3f, Ad::State::Failed},
  };
  eng::Time::SetTimeScale(0);  // the loads run on real time
  for (const Case& c : cases) {
    // The previous round's network and banner canvas are found by name and removed at once, so
    // that later lookups by name reach the objects Make builds for this behaviour.
    world.DestroyImmediate(world.Find("AdNetwork"));
    world.DestroyImmediate(world.Find("AdBannerCanvas"));
    Make(c.behaviour);
    AdapterStatusMap adapters;
    // The callback fills the map at a moment the test does not wait for separately; the map is
    // read after both waits, when the ad has had its answer too.
    net->Initialize([&](const AdapterStatusMap& m) { adapters = m; });
    AdPtr ad = Request(AdFormat::Interstitial);
    // The two waits bracket the answer. For Fill, 40 frames reach 0.8 s with the ad still loading,
    // and 20 more reach 1.2 s, by when it must have loaded.
    Seconds(c.before);
    EXPECT_EQ(ad->GetState(), Ad::State::Loading) << AdBehaviourName(c.behaviour);
    Seconds(c.after - c.before);
    EXPECT_EQ(ad->GetState(), c.answer) << AdBehaviourName(c.behaviour);
    ASSERT_EQ(adapters.size(), 1u);
    // NoFill and Fail both end in a failed ad, and the adapter tells them apart: with NoFill it is
    // ready and has no ad to give, with Fail it never became ready.
    EXPECT_EQ(adapters.begin()->second,
              c.behaviour == AdBehaviour::Fail ? AdapterState::NotReady : AdapterState::Ready);
  }
  eng::Time::SetTimeScale(1);
}

TEST_F(SimulatedAds, AnEmptyUnitIsRequestedAndNeverAnswers) {
  Make(AdBehaviour::Fill);
  AdPtr ad = Request(AdFormat::Rewarded, "");
  // Thirty seconds is well past the 12.5 s by which even the slow behaviour answers, so an ad
  // still loading here is not merely late.
  Seconds(30);
  EXPECT_EQ(ad->GetState(), Ad::State::Loading);
}

TEST_F(SimulatedAds, BannerShowsItselfOnceLoaded) {
  Make(AdBehaviour::Fill);
  AdPtr banner = Request(AdFormat::Banner, "sim-banner");
  EXPECT_FALSE(PanelShowing("AdBanner"));
  // No Show call comes between the hidden and the visible panel: the load finishing is what turns
  // it on.
  Seconds(1.2f);
  EXPECT_TRUE(PanelShowing("AdBanner"));
  EXPECT_EQ(net->Banner(), banner);
  EXPECT_FALSE(net->Show(banner));  // banners are not shown by hand

  // The game's bottom row lies over the strip and keeps its presses.
  eng::GameObject* ui = world.CreateObject("GameUI");
  ui->AddComponent<eng::Canvas>();
  eng::Button* menu = eng::ui::MakeButton(ui, "MenuButton", "", eng::vec2(0.5f, 0), eng::vec2(0, 80),
                                          eng::vec2(150, 150), eng::vec4(1));
  Seconds(0.04f);
  eng::UiSystem& sys = world.GetSystem<eng::UiSystem>();
  // The point (270, 40) lies on both the button, anchored at the bottom middle, and the strip, so
  // this checks which of them wins the press. At x 20 the button is out of the way.
  EXPECT_EQ(sys.ButtonAt(eng::vec2(270, 40)), menu);
  EXPECT_NE(sys.Raycast(eng::vec2(20, 40)), nullptr);  // beside the button: the banner itself
}

TEST_F(SimulatedAds, InterstitialCoversTheScreenUntilItsCloseButton) {
  Make(AdBehaviour::Fill);
  AdPtr ad = Request(AdFormat::Interstitial);
  // The refusal does not spoil the ad: the same one finishes loading and is shown below.
  EXPECT_FALSE(net->Show(ad));  // not loaded yet
  Seconds(1.2f);
  int opened = 0, closed = 0;
  ad->Opening.Subscribe([&] { ++opened; });
  ad->Closed.Subscribe([&] { ++closed; });
  ASSERT_TRUE(net->Show(ad));
  EXPECT_TRUE(PanelShowing("AdInterstitial"));
  // Five seconds without a press close nothing; an interstitial has no end of its own.
  Seconds(5);
  EXPECT_EQ(closed, 0);
  Click("InterstitialCloseButton");
  EXPECT_FALSE(PanelShowing("AdInterstitial"));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  // A closed ad does not go back to loaded, so showing another takes a new request.
  EXPECT_FALSE(net->Show(ad));  // an ad shows once
}

TEST_F(SimulatedAds, RewardedClipPaysOnlyWhenItRunsToItsEnd) {
  // Both rounds run 1.1 s of the clip. The watched one adds 4.0 s, which makes 5.1 s and passes
  // the end at 5 s; the other closes with 3.9 s to go.
  for (bool watch : {true, false}) {
    world.DestroyImmediate(world.Find("AdNetwork"));
    world.DestroyImmediate(world.Find("AdBannerCanvas"));
    Make(AdBehaviour::Fill);
    AdPtr ad = Request(AdFormat::Rewarded);
    Seconds(1.2f);
    int rewarded = 0, closed = 0;
    ad->RewardEarned.Subscribe([&] { ++rewarded; });
    ad->Closed.Subscribe([&] { ++closed; });
    ASSERT_TRUE(net->Show(ad));
    Seconds(1.1f);
    auto* countdown = net->gameObject()->transform().Find("AdRewarded")->Find("Countdown")->gameObject()
                          ->GetComponent<eng::Text>();
    // The 3.9 s that remain are rounded up to 4.
    EXPECT_EQ(countdown->text, "4");  // 5 s clip, 1.1 s in
    if (watch) Seconds(4.0f);
    // The reward comes at the end of the clip, before any press, and the clip stays open
    // afterwards. The same count is checked again after closing, so a second payment on close
    // would show.
    EXPECT_EQ(rewarded, watch ? 1 : 0);
    EXPECT_EQ(closed, 0);
    Click("RewardedCloseButton");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewarded, watch ? 1 : 0) << "closed early pays nothing";
    EXPECT_FALSE(PanelShowing("AdRewarded"));
  }
}

TEST(AdBehaviourNames, ParseWhatTheyPrint) {
  for (AdBehaviour b : {AdBehaviour::Fill, AdBehaviour::NoFill, AdBehaviour::Slow, AdBehaviour::Fail}) {
    AdBehaviour back = AdBehaviour::Fill;
    ASSERT_TRUE(ParseAdBehaviour(AdBehaviourName(b), back));
    EXPECT_EQ(back, b);
  }
  AdBehaviour b;
  // Names match exactly. The enumerator's own spelling is not what AdBehaviourName prints, so it
  // is refused.
  EXPECT_FALSE(ParseAdBehaviour("Fill", b));
  EXPECT_FALSE(ParseAdBehaviour("", b));
}

// --- share sheet -----------------------------------------------------------------------

class PicturesFolder : public ::testing::Test {
 protected:
  // A folder for one test, not created here: a sheet has to make its own folder, parents included,
  // on the first share. The process id and the test name in the path keep parallel runs apart.
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stompede-share-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::vector<uint8_t> Picture(int w, int h, uint8_t shade) {
    // Three bytes a pixel, all the same shade, so the first byte is enough to tell which picture a
    // file holds. The size_t comes first so that the whole product is computed in that type.
    return std::vector<uint8_t>(size_t(w) * h * 3, shade);
  }
};

TEST_F(PicturesFolder, TheFolderComesFromXdgElseHome) {
  const char* oldX = std::getenv("XDG_PICTURES_DIR");
  const char* oldH = std::getenv("HOME");
  // The values are copied before anything is set, because setenv may invalidate what getenv
  // returned. From here on the old pointers serve just to tell whether a variable was set at all.
  const std::string keepX = oldX ? oldX : "", keepH = oldH ? oldH : "";
  ::setenv("XDG_PICTURES_DIR", "/tmp/pics", 1);
  ::setenv("HOME", "/home/player", 1);
  EXPECT_EQ(PicturesShareSheet::DefaultFolder(), "/tmp/pics/Stompede");
  ::setenv("XDG_PICTURES_DIR", "relative/pics", 1);  // not a folder we can trust
  // A relative path is ignored rather than resolved, which gives the same answer as having no
  // variable.
  EXPECT_EQ(PicturesShareSheet::DefaultFolder(), "/home/player/Pictures/Stompede");
  ::unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(PicturesShareSheet::DefaultFolder(), "/home/player/Pictures/Stompede");
  // The variable is already unset at this point, so it needs restoring only if it had a value.
  // HOME was overwritten and has to be unset again if it was missing before.
  if (oldX) ::setenv("XDG_PICTURES_DIR", keepX.c_str(), 1);
  if (oldH) ::setenv("HOME", keepH.c_str(), 1);
  else ::unsetenv("HOME");
}

TEST_F(PicturesFolder, EveryShareGetsAFreshFileAndNoneIsOverwritten) {
  PicturesShareSheet sheet((dir / "Stompede").string());
  std::vector<std::string> paths;
  for (uint8_t shade : {10, 200, 90}) {
    ShareResult r = sheet.ShareImage(Picture(4, 2, shade), 4, 2, "screenshot.png");
    ASSERT_TRUE(r.shared) << r.error;
    paths.push_back(r.location);
  }
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_NE(paths[1], paths[2]);
  EXPECT_NE(paths[0], paths[2]);
  int files = 0;
  for (auto& e : fs::directory_iterator(dir / "Stompede")) {
    ++files;
    EXPECT_EQ(e.path().extension(), ".png");
    // The name asked for is split around what makes it unique: the stem and a dash in front, the
    // extension at the end. An rfind from position 0 that returns 0 means "starts with".
    EXPECT_EQ(e.path().filename().string().rfind("screenshot-", 0), 0u);
  }
  EXPECT_EQ(files, 3);  // no temporary file left behind
  // Each file holds its own picture: the first was not replaced by a later one.
  int w = 0, h = 0;
  std::vector<uint8_t> first = eng::LoadPng(paths[0], &w, &h);
  // Pictures go in with three bytes a pixel and are loaded with four: 4 by 2 pixels is 24 bytes
  // given, 32 read back.
  ASSERT_EQ(first.size(), 4u * 2 * 4);
  EXPECT_EQ(first[0], 10);
  EXPECT_EQ(eng::LoadPng(paths[1], &w, &h)[0], 200);
}

TEST_F(PicturesFolder, AnExistingFileIsStepedAroundNotReplaced) {
  PicturesShareSheet sheet((dir / "Stompede").string());
  ShareResult a = sheet.ShareImage(Picture(2, 2, 1), 2, 2, "screenshot.png");
  ASSERT_TRUE(a.shared);
  // Someone else's file under the name the next share would take.
  const std::string next = a.location.substr(0, a.location.size() - 4) + "-2.png";
  { std::ofstream(next) << "mine"; }
  // The stream above closed at the end of its braces, so the file is complete on disk before these
  // shares look for a free name. Two shares follow, so the second also has to get past it.
  ShareResult b = sheet.ShareImage(Picture(2, 2, 2), 2, 2, "screenshot.png");
  ShareResult c = sheet.ShareImage(Picture(2, 2, 3), 2, 2, "screenshot.png");
  ASSERT_TRUE(b.shared && c.shared);
  std::ifstream in(next);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "mine");
  EXPECT_NE(b.location, next);
  EXPECT_NE(c.location, next);
}

// Temporary pictures of sharers that were killed are cleared when the sheet starts; a
// live sharer's stays. A link at a temporary name is never written through.
TEST_F(PicturesFolder, LeftoversOfKilledSharersAreClearedAndLinksNotFollowed) {
  const fs::path folder = dir / "Stompede";
  fs::create_directories(folder);
  const pid_t dead = fork();
  // _exit leaves the child without running the test program's exit handlers or flushing its copied
  // output buffers.
  if (dead == 0) _exit(0);
  // Reaping matters: until it is waited for, an exited child still holds its process id and could
  // pass for a live sharer.
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string d = std::to_string(dead);
  // Three shapes a leftover can take, all carrying the dead process's id: the temporary name
  // itself, and that name with either of two further temporary endings.
  const fs::path stale[] = {folder / (".share-" + d + ".tmp"), folder / (".share-" + d + ".tmp.tmp"),
                            folder / (".share-" + d + ".tmp." + d + ".tmp")};
  const fs::path live = folder / ".share-1.tmp.tmp";  // pid 1 is always there
  for (const fs::path& p : stale) std::ofstream(p.string()) << "";
  std::ofstream(live.string()) << "";
  const fs::path outside = dir / "outside.txt";
  std::ofstream(outside.string()) << "precious";
  const std::string own = (folder / (".share-" + std::to_string(getpid()) + ".tmp")).string();
  // Constructing the sheet does the clearing, so the leftovers are written before this line and
  // the links are planted after it.
  PicturesShareSheet sheet(folder.string());
  for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(live));
  fs::create_symlink(outside, own + ".tmp");
  fs::create_symlink(outside, own + "." + std::to_string(getpid()) + ".tmp");
  // Both links sit at names built from this process's own id. The share must still succeed with
  // those names occupied, and the file they point to must keep its text.
  ASSERT_TRUE(sheet.ShareImage(Picture(2, 2, 5), 2, 2, "screenshot.png").shared);
  std::ifstream in(outside.string());
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
}

TEST_F(PicturesFolder, NamesFromOutsideAreMadeSafeAndBadPicturesRefused) {
  struct Case {
    const char* given;
    const char* used;
  } cases[] = {
      {"screenshot.png", "screenshot.png"},
      {"../../etc/passwd", "screenshot.png"},
      {"/tmp/evil.png", "evil.png"},
      {".hidden.png", "screenshot.png"},
      {"run me.png", "screenshot.png"},
      {"picture.jpg", "screenshot.png"},
      {"", "screenshot.png"},
      {"best_run-2.png", "best_run-2.png"},
  };
  // Folders are stripped first and what is left is judged: "/tmp/evil.png" becomes "evil.png",
  // while "../../etc/passwd" leaves "passwd", which has no .png ending and falls back to the
  // default. A leading dot, a space or another extension falls back too.
  for (const Case& c : cases) EXPECT_EQ(SafePictureName(c.given), c.used) << c.given;

  PicturesShareSheet sheet((dir / "Stompede").string());
  // The data is 2 by 2 pixels, 12 bytes, while 3 by 2 would take 18.
  ShareResult r = sheet.ShareImage(Picture(2, 2, 0), 3, 2, "screenshot.png");  // wrong size
  EXPECT_FALSE(r.shared);
  EXPECT_FALSE(r.error.empty());
  // No bytes do agree with a size of 0 by 0, so comparing lengths alone would let this through; an
  // empty picture is refused in its own right.
  r = sheet.ShareImage({}, 0, 0, "screenshot.png");
  EXPECT_FALSE(r.shared);
  // A name with folders in it does not fail the share; it loses them, and the file lands in the
  // sheet's own folder.
  r = sheet.ShareImage(Picture(2, 2, 0), 2, 2, "../../x.png");
  ASSERT_TRUE(r.shared);
  EXPECT_EQ(fs::path(r.location).parent_path(), dir / "Stompede");
}

// --- analytics -------------------------------------------------------------------------

TEST(LocalAnalyticsFile, OneJsonLinePerEventAndTheCheckSaysWhatItWasTold) {
  const fs::path file = fs::temp_directory_path() / ("stompede-analytics-" + std::to_string(::getpid()) + ".jsonl");
  fs::remove(file);
  {
    // The inner scope ends this object before the file is read back, so whatever it still held has
    // been written by then.
    LocalAnalytics a;
    std::string error;
    ASSERT_TRUE(a.OpenFile(file.string(), error)) << error;
    EXPECT_EQ(a.CheckAndFixDependenciesAsync().get(), DependencyStatus::Available);
    // LogAnalyticsEvent finds its service through this registry, which is given a bare pointer, so
    // the object is withdrawn before it goes out of scope. The event logged after that reaches
    // nobody and the count stays at 2.
    eng::Services::Provide<AnalyticsService>(&a);
    LogAnalyticsEvent("GameStarted");
    LogAnalyticsEvent("e_30_seconds_lasted");
    eng::Services::Withdraw<AnalyticsService>(&a);
    LogAnalyticsEvent("not for the file");
    EXPECT_EQ(a.EventCount(), 2);
  }
  std::ifstream in(file);
  std::vector<std::string> names;
  // Parsing line by line proves the format: a line that is not a whole JSON value, or has no
  // "event", throws and fails the test.
  for (std::string line; std::getline(in, line);) names.push_back(nlohmann::json::parse(line).at("event"));
  EXPECT_EQ(names, (std::vector<std::string>{"GameStarted", "e_30_seconds_lasted"}));
  fs::remove(file);

  LocalAnalytics failing(DependencyStatus::UnavailableMissing);
  EXPECT_EQ(failing.CheckAndFixDependenciesAsync().get(), DependencyStatus::UnavailableMissing);
  std::string error;
  // The file cannot be opened because its folder does not exist, and the message has to name the
  // path.
  EXPECT_FALSE(failing.OpenFile("/nonexistent-folder/x.jsonl", error));
  EXPECT_NE(error.find("/nonexistent-folder/x.jsonl"), std::string::npos);
}

TEST(LocalAnalyticsFile, FailureStatusesParseFromTheirOptionNames) {
  struct Case {
    const char* option;
    DependencyStatus status;
    const char* name;
  } cases[] = {
      {"missing", DependencyStatus::UnavailableMissing, "UnavailableMissing"},
      {"disabled", DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
      {"update-required", DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdaterequired"},
      {"other", DependencyStatus::UnavailableOther, "UnavailableOther"},
  };
  for (const Case& c : cases) {
    // Starts from a value no row expects, so a parse that reported success without storing a
    // status would be caught.
    DependencyStatus s = DependencyStatus::Available;
    ASSERT_TRUE(ParseFailureStatus(c.option, s)) << c.option;
    EXPECT_EQ(s, c.status);
    EXPECT_STREQ(DependencyStatusName(s), c.name);
  }
  DependencyStatus s;
  EXPECT_FALSE(ParseFailureStatus("available", s));  // not a failure
  EXPECT_FALSE(ParseFailureStatus("Missing", s));
}

}  // namespace
