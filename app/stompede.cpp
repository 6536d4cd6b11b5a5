// The game program: windowed play, or a headless run on a virtual clock driven by a
// timed input file, with a per-frame trace and a one-line summary.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/application.h"
#include "engine/app/excerpt.h"
#include "engine/app/read_file.h"
#include "engine/app/log.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/time/time.h"
#include "game/game_manager.h"
#include "game/game_services.h"
#include "player/camera_controller.h"
#include "player/player_controller.h"
#include "player/run_script.h"
#include "player/session_file.h"
#include "screens/ui_manager.h"
#include "services/korvo/date_time.h"
#include "services/korvo/coin_manager.h"
#include "services/korvo/score_manager.h"
#include "services/korvo/sound_manager.h"
#include "traffic/car_controller.h"
#include "content/game_icon.h"
#include "content/game_scene.h"
#include "content/tuning_schema.h"
#include "platform/ad_network.h"
#include "platform/analytics_service.h"
#include "platform/share_sheet.h"
#include "platform/simulated_ad_network.h"
#include "platform/social_sdk.h"
#include "roster/character.h"
#include "roster/character_scroller.h"
#include "screens/share_ui_controller.h"
#include "services/character_manager.h"

using nlohmann::json;

namespace {

constexpr const char* kVersion = "stompede 0.1.0";

eng::Key KeyFor(const std::string& name) {
  static const std::pair<const char*, eng::Key> keys[] = {
      {"escape", eng::Key::Escape}, {"left", eng::Key::Left}, {"right", eng::Key::Right}, {"up", eng::Key::Up},
      {"down", eng::Key::Down},     {"space", eng::Key::Space}, {"a", eng::Key::A},       {"d", eng::Key::D},
      {"w", eng::Key::W},           {"s", eng::Key::S},       {"return", eng::Key::Return}, {"f11", eng::Key::F11},
      {"p", eng::Key::P}};
  for (auto& [n, k] : keys)
    if (name == n) return k;
  return eng::Key::None;
}

// The input file's events, in the engine's terms.
void FillScript(const std::vector<ScriptEvent>& events, eng::ScriptedInput& script) {
  using T = ScriptEvent::Type;
  using P = ScriptEvent::Phase;
  for (const ScriptEvent& e : events) {
    const eng::vec2 p(e.x, e.y);
    switch (e.type) {
      case T::MouseDown: script.Add(e.t, eng::InputEvent::MouseDown(p, e.button)); break;
      case T::MouseUp: script.Add(e.t, eng::InputEvent::MouseUp(p, e.button)); break;
      case T::MouseMove: script.Add(e.t, eng::InputEvent::MouseMove(p)); break;
      case T::KeyDown: script.Add(e.t, eng::InputEvent::KeyDown(KeyFor(e.key))); break;
      case T::KeyUp: script.Add(e.t, eng::InputEvent::KeyUp(KeyFor(e.key))); break;
      case T::Click: script.Add(e.t, eng::InputEvent::Click(e.target)); break;
      case T::PadDown:
        script.Add(e.t, eng::InputEvent::PadButtonDown(e.pad, eng::PadButtonFromName(e.padControl)));
        break;
      case T::PadUp:
        script.Add(e.t, eng::InputEvent::PadButtonUp(e.pad, eng::PadButtonFromName(e.padControl)));
        break;
      case T::PadAxis:
        script.Add(e.t, eng::InputEvent::PadAxisMotion(e.pad, eng::PadAxisFromName(e.padControl), float(e.value)));
        break;
      case T::PadAdded: script.Add(e.t, eng::InputEvent::PadAdded(e.pad)); break;
      case T::PadRemoved: script.Add(e.t, eng::InputEvent::PadRemoved(e.pad)); break;
      case T::Touch:
        switch (e.phase) {
          case P::Began: script.Add(e.t, eng::InputEvent::TouchDown(e.id, p)); break;
          case P::Moved: script.Add(e.t, eng::InputEvent::TouchMove(e.id, p)); break;
          // A finger that does not move reads as stationary by itself.
          case P::Stationary: break;
          case P::Ended: script.Add(e.t, eng::InputEvent::TouchUp(e.id, p)); break;
          case P::Cancelled: script.Add(e.t, eng::InputEvent::TouchCancel(e.id)); break;
        }
        break;
    }
  }
}

// A built-in player that plays to survive: it keeps off lanes with a tanker coming,
// changes lane rather than squash a car (during a nitro it goes for them), steers
// for coins, nitro and exploders, and presses the screens' buttons as a player would:
// play, the tutorial's hints, the continue once and then restart. It acts through
// the same input the player would give, so the readers under test run.
class AutoPlayer : public eng::Component {
 public:
  bool touch = false;
  int screenW = 1080, screenH = 1920;
  // Its own dice, so the game's random stream is the same whether it plays or a
  // recording of it is replayed.
  uint64_t dice = 1;

  void OnFrame() override {
    if (step_ > 0) {
      Continue();
      return;
    }
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const double now = eng::Time::RealTime();
    // The screens' buttons, pressed by name as a player would tap them: play, the
    // first run's tutorial hints, the continue once and then restart.
    if (UIManager* ui = GetWorld().FindObjectOfType<UIManager>()) {
      for (const char* name : {"playBtn", "swipeLR", "swipeUp", "RewardedGameOver", "restartBtn"})
        if (Showing(*ui, name)) {
          if (now < nextAt_) return;
          eng::Input::Feed(eng::InputEvent::Click(name));
          nextAt_ = now + 0.8;
          return;
        }
    }
    PlayerController* pc = gm->playerController.Get();
    if (gm->GameState() != GameState::Playing || !pc || !pc->finishTurn || now < nextAt_) return;
    // A look every tenth of a second; a move only when another lane is better.
    nextAt_ = now + 0.1;
    const int move = ChooseMove(*gm, *pc);
    // Screen right is world -X: a rightward swipe is a move toward -X.
    if (move == kJump) Begin(0, +1);
    else if (move < 0) Begin(+1, 0);
    else if (move > 0) Begin(-1, 0);
    else return;
    nextAt_ = now + 0.35;
  }

 private:
  static bool Showing(const UIManager& ui, const char* name) {
    std::vector<const char*> showing;
    ui.ShowingScreens(showing);
    for (const char* s : showing)
      if (std::strcmp(s, name) == 0) return true;
    return false;
  }

  static constexpr int kStay = 0, kJump = 2;

  // How bad each of the five lanes looks from here (lower is better).
  void Score(GameManager& gm, PlayerController& pc, float (&cost)[5]) {
    for (float& c : cost) c = 0;
    const eng::vec3 pos = pc.transform().Position();
    const float reach = std::max(30.0f, pc.currentSpeed * 1.8f);
    auto laneOf = [](float x) { return eng::RoundToInt((x + 8) / 4); };
    auto ahead = [&](float z, float behind) { return z - pos.z > -behind && z - pos.z < reach; };
    auto nearness = [&](float z) { return 1.0f - std::clamp((z - pos.z) / reach, 0.0f, 1.0f); };
    if (eng::GameObject* holder = gm.activeCarManager.Get())
      for (eng::Transform* t : holder->transform().Children()) {
        eng::GameObject* v = t->gameObject();
        CarController* car = v->GetComponent<CarController>();
        if (!v->ActiveInHierarchy() || !car || car->IsDead) continue;
        const eng::vec3 p = t->Position();
        const bool tanker = v->CompareTag("Tanker");
        if (!ahead(p.z, tanker ? 7.0f : 4.0f)) continue;
        // A vehicle changing lane covers both.
        for (int lane : {laneOf(p.x - 1.2f), laneOf(p.x + 1.2f)}) {
          if (lane < 0 || lane > 4) continue;
          if (pc.HasNitro) cost[lane] -= 6;  // hurled for gold
          else if (tanker) cost[lane] += 1000 + 1000 * nearness(p.z);
          else cost[lane] += 40 + 40 * nearness(p.z);
        }
      }
    for (const eng::Ref<eng::GameObject>& r : gm.ListPath()) {
      eng::GameObject* path = r.Get();
      if (!path) continue;
      for (eng::Transform* t : path->transform().Children()) {
        eng::GameObject* go = t->gameObject();
        if (!go->ActiveInHierarchy()) continue;
        const eng::vec3 p = t->Position();
        if (go->CompareTag("Nitro") || go->CompareTag("Exploder")) {
          const int lane = laneOf(p.x);
          if (lane >= 0 && lane <= 4 && ahead(p.z, 0)) cost[lane] -= go->CompareTag("Nitro") ? 60 : 30;
        } else if (go->CompareTag("GoldPattern")) {
          for (eng::Transform* coin : t->Children()) {
            const eng::vec3 c = coin->Position();
            const int lane = laneOf(c.x);
            if (coin->gameObject()->ActiveSelf() && lane >= 0 && lane <= 4 && ahead(c.z, 0)) cost[lane] -= 2;
          }
        }
      }
    }
  }

  // -1: toward -X, +1: toward +X, kJump, or kStay.
  int ChooseMove(GameManager& gm, PlayerController& pc) {
    float cost[5];
    Score(gm, pc, cost);
    const int lane = std::clamp(eng::RoundToInt((pc.transform().Position().x + 8) / 4), 0, 4);
    int best = kStay;
    float bestCost = cost[lane] - 1;  // staying wins ties
    for (int d : {-1, +1}) {
      const int to = lane + d;
      if (to < 0 || to > 4) continue;
      // A lane two away counts a little: it can only be reached through this one.
      float c = cost[to];
      if (to + d >= 0 && to + d <= 4) c = std::min(c, (cost[to] + cost[to + d]) * 0.5f + 20);
      if (c < bestCost || (c == bestCost && Roll(2) == 0)) {
        best = d;
        bestCost = c;
      }
    }
    if (best != kStay) return best;
    // Hemmed in behind a car: jump it.
    if (!pc.HasNitro && cost[lane] >= 40 && cost[lane] < 1000 && Roll(2) == 0) return kJump;
    return kStay;
  }

  // 0 .. n-1 (splitmix64).
  int Roll(int n) {
    uint64_t z = (dice += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return int((z ^ (z >> 31)) % uint64_t(n));
  }

  // A gesture over four frames: press, move, (hold), release.
  void Begin(int dx, int dy) {
    from_ = eng::vec2(screenW * 0.5f, screenH * 0.3f);
    to_ = from_ + eng::vec2(float(dx), float(dy)) * (screenW / 4.0f);
    if (touch) eng::Input::Feed(eng::InputEvent::TouchDown(7, from_));
    else eng::Input::Feed(eng::InputEvent::MouseDown(from_));
    step_ = 1;
  }

  void Continue() {
    if (step_ == 1) {
      if (touch) eng::Input::Feed(eng::InputEvent::TouchMove(7, to_));
      else eng::Input::Feed(eng::InputEvent::MouseMove(to_));
    } else if (step_ == 3) {
      if (touch) eng::Input::Feed(eng::InputEvent::TouchUp(7, to_));
      else eng::Input::Feed(eng::InputEvent::MouseUp(to_));
      step_ = 0;
      return;
    }
    ++step_;
  }

  double nextAt_ = 0.3;
  int step_ = 0;
  eng::vec2 from_{0.0f}, to_{0.0f};
};

// What happened this frame, for the trace and the summary.
struct Recorder {
  json events = json::array();
  int deaths = 0;
  int restarts = 0;
  bool collecting = false;
  bool nitro = false, catched = false;  // last frame's, to see them change

  void Push(json e) {
    if (collecting) events.push_back(std::move(e));
  }
};

json Vec(eng::vec3 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

int CountChildren(const eng::Ref<eng::GameObject>& holder) {
  return holder ? holder->transform().ChildCount() : 0;
}

json TraceLine(eng::World& world, Recorder& rec) {
  json line;
  line["frame"] = eng::Time::FrameCount();
  line["t"] = eng::Time::RealTime();
  line["gameTime"] = eng::Time::GameTime();
  line["timeScale"] = eng::Time::TimeScale();
  GameManager* gm = GameManager::Instance();
  line["state"] = gm ? GameStateName(gm->GameState()) : "none";
  line["gameTimer"] = gm ? gm->GameTimer : 0.0f;
  PlayerController* pc = gm ? gm->playerController.Get() : world.FindObjectOfType<PlayerController>();
  if (pc) {
    line["player"] = Vec(pc->transform().Position());
    line["currentSpeed"] = pc->currentSpeed;
    line["minSpeed"] = pc->minSpeed;
    line["maxSpeed"] = pc->maxSpeed;
    line["finishTurn"] = pc->finishTurn;
    line["hasNitro"] = pc->HasNitro;
    line["nitroTime"] = pc->NitroTimeLeft();
    line["isCatched"] = pc->IsCatched;
  } else {
    line["player"] = nullptr;
    line["currentSpeed"] = line["minSpeed"] = line["maxSpeed"] = 0;
    line["finishTurn"] = false;
    line["hasNitro"] = line["isCatched"] = false;
    line["nitroTime"] = 0;
  }
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance;
  line["score"] = sm ? sm->Score : 0.0f;
  line["best"] = sm ? sm->HighScore : 0;
  line["coins"] = Korvo::CoinManager::Instance ? Korvo::CoinManager::Instance->Coins : 0;
  line["character"] = CharacterManager::CurrentCharacterIndex();
  if (eng::GameObject* cam = world.FindWithTag("MainCamera")) {
    json c = Vec(cam->transform().Position());
    eng::Camera* camera = cam->GetComponent<eng::Camera>();
    c["fov"] = camera ? camera->fieldOfView : 0.0f;
    line["camera"] = c;
  } else {
    line["camera"] = nullptr;
  }
  // The screens showing, by their fields' names, and what the HUD reads.
  json ui = json::array();
  if (UIManager* screens = world.FindObjectOfType<UIManager>()) {
    std::vector<const char*> showing;
    screens->ShowingScreens(showing);
    for (const char* name : showing) ui.push_back(name);
    line["scoreText"] = screens->score ? screens->score->text : std::string();
    line["dailyReward"] = {{"due", screens->DailyRewardDue()}, {"label", screens->DailyRewardLabel()}};
  } else {
    line["scoreText"] = "";
    line["dailyReward"] = {{"due", false}, {"label", ""}};
  }
  line["ui"] = ui;
  json active = json::object();
  for (const char* tag : {"Car", "Bus", "Tanker", "Char", "Gold", "GoldPattern", "Nitro", "Exploder", "LandElement"})
    active[tag] = world.FindGameObjectsWithTag(tag).size();
  json pooled = json::object();
  if (gm) {
    pooled["vehicles"] = CountChildren(gm->unactiveCarManager);
    pooled["goldPatterns"] = CountChildren(gm->goldPatternPool);
    pooled["landElements"] = CountChildren(gm->treeAndRockManager);
  }
  line["counts"] = {{"active", active}, {"pooled", pooled}, {"segments", gm ? gm->ListPath().size() : 0}};
  line["events"] = rec.events;
  return line;
}

int Fail(const std::string& msg) {
  std::fprintf(stderr, "stompede: %s\n", msg.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions opt;
  std::string error;
  if (!ParseRunOptions(argc, argv, opt, error)) return Fail(error);
  if (opt.help) {
    std::fputs(RunOptionsHelp(), stdout);
    return 0;
  }
  if (opt.version) {
    std::puts(kVersion);
    return 0;
  }
  if (opt.headless && !opt.screenshotFile.empty())
    return Fail("--screenshot needs a window (for no display, run with SDL_VIDEODRIVER=offscreen)");
  if (!opt.screenshotFile.empty() && !opt.frames) return Fail("--screenshot needs --frames N (the frame to save)");

  // A replay takes everything the outside gave the run from its recording.
  Session replay;
  const bool replaying = !opt.replayFile.empty();
  if (replaying) {
    std::string warning;
    if (!LoadSession(opt.replayFile, replay, error, &warning)) return Fail(error);
    if (!warning.empty()) eng::LogWarning("%s", warning.c_str());
    if (replay.start.version != kVersion)
      eng::LogWarning("replay: recorded by %s, played by %s; it may go another way",
                      eng::Excerpt(replay.start.version).c_str(), kVersion);
    opt.headless = true;
    opt.platform = replay.start.platform;
    opt.screenW = replay.start.screenW;
    opt.screenH = replay.start.screenH;
  }

  std::vector<ScriptEvent> scriptEvents;
  if (!opt.inputFile.empty() && !LoadScript(opt.inputFile, scriptEvents, error)) return Fail(error);
  // Close-on-exec ("e"), as every file the game opens: an opened address never holds it.
  std::unique_ptr<FILE, int (*)(FILE*)> trace(nullptr, &std::fclose);
  if (!opt.traceFile.empty()) {
    trace.reset(std::fopen(opt.traceFile.c_str(), "we"));
    if (!trace) return Fail(opt.traceFile + ": cannot write the trace file");
  }

  eng::Platform platform = eng::Platform::Desktop;
  eng::Application::ParsePlatform(opt.platform, platform);
  eng::Application::SetPlatform(platform);
  const uint64_t seed = replaying ? replay.start.seed
                       : opt.seed ? *opt.seed
                                  : uint64_t(std::random_device{}()) << 32 | std::random_device{}();
  eng::Random::Seed(seed);
  eng::Time::Reset();

  // Our own layers for the outside services; nothing leaves the machine.
  platform::DependencyStatus analyticsStatus = platform::DependencyStatus::Available;
  if (!opt.analyticsFail.empty()) platform::ParseFailureStatus(opt.analyticsFail, analyticsStatus);
  platform::LocalAnalytics analytics(analyticsStatus);
  if (!opt.analyticsFile.empty() && !analytics.OpenFile(opt.analyticsFile, error)) return Fail(error);
  platform::PicturesShareSheet shareSheet;
  platform::LocalSocialSdk social;
  platform::SetAnalytics(&analytics);
  platform::SetSharing(&shareSheet);
  platform::SetSocial(&social);
  struct PlatformGuard {
    ~PlatformGuard() {
      platform::SetAds(nullptr);
      platform::SetAnalytics(nullptr);
      platform::SetSharing(nullptr);
      platform::SetSocial(nullptr);
    }
  } platformGuard;

  // Declared before the store's guard, so the folder goes after the store closed.
  ReplayFolder replayFolder;
  if (replaying && !replayFolder.Create(replay.start, error)) return Fail(error);
  const std::string tuningPath = replaying               ? replayFolder.TuningPath()
                                 : opt.tuningFile.empty() ? DefaultTuningPath()
                                                          : opt.tuningFile;
  if (!PrepareGameContent(tuningPath, error)) return Fail(error);
  if (!eng::Store::Open(replaying ? replayFolder.Dir() : opt.dataDir))
    eng::LogWarning("settings stay in memory for this run");
  // A recorded or replayed run reads the wall clock as its start plus the loop's
  // real time, so that both read the same moments.
  const bool recording = !opt.recordFile.empty();
  const int64_t startUtc = replaying ? replay.start.utcTicks : Korvo::UtcNow().ticks;
  if (recording || replaying)
    Korvo::SetUtcNowSource([startUtc] { return startUtc + int64_t(std::llround(eng::Time::RealTime() * 1e7)); });

  // Every way out writes the settings and stops the store's writer.
  struct StoreGuard {
    ~StoreGuard() { eng::Store::Close(); }
  } storeGuard;

  // Window and sound for play; neither for a headless run.
  std::unique_ptr<eng::Window> window;
  int screenW = opt.screenW, screenH = opt.screenH;
  if (opt.headless) {
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    if (!screenW) screenW = 1080, screenH = 1920;
  } else {
    eng::WindowOptions wo;
    if (screenW) wo.width = screenW, wo.height = screenH;
    window = std::make_unique<eng::Window>(wo);
    if (!window->IsOpen()) return Fail("cannot open the game window (try --headless)");
    screenW = window->Width();
    screenH = window->Height();
  }
  eng::Application::SetScreenSize(screenW, screenH);
  eng::Input::SetScreenSize(screenW, screenH);

  SessionRecorder recorder;
  if (recording) {
    SessionStart start;
    start.version = kVersion;
    start.seed = seed;
    start.platform = opt.platform;
    start.screenW = screenW;
    start.screenH = screenH;
    start.utcTicks = startUtc;
    if (!eng::ReadWholeFile(tuningPath, start.tuning, error)) return Fail(tuningPath + ": " + error);
    std::string settings, why;
    if (eng::Store::IsOpen() && eng::ReadWholeFile(eng::Store::FilePath(), settings, why)) start.settings = settings;
    if (!recorder.Open(opt.recordFile, start, error)) return Fail(error);
  }

  eng::World world;
  RegisterGameScene(world);
  world.GetSystem<eng::UiSystem>();  // lays out and draws the UI, and presses scripted clicks
  // The phone builds get the simulated ad network; the desktop has no ads at all.
  if (platform != eng::Platform::Desktop) {
    platform::AdBehaviour behaviour = platform::AdBehaviour::Fill;
    platform::ParseAdBehaviour(opt.ads, behaviour);
    platform::SetAds(platform::SimulatedAdNetwork::CreateIn(world, behaviour));
  }

  eng::ScriptedInput script;
  FillScript(scriptEvents, script);
  world.GetSystem<eng::InputSystem>().SetScript(&script);
  eng::EventToken sdlToken = 0;
  if (window) sdlToken = eng::Window::SdlEvent.Subscribe([](const SDL_Event& e) { eng::Input::FeedSdlEvent(e); });

  Recorder rec;
  auto stateToken = GameManager::GameStateChanged.Subscribe([&](GameState to, GameState from) {
    rec.Push({{"type", "state"}, {"from", GameStateName(from)}, {"to", GameStateName(to)}});
  });
  auto deathToken = PlayerController::PlayerDied.Subscribe([&](bool tanker) {
    ++rec.deaths;
    rec.Push({{"type", "death"}, {"tanker", tanker}});
  });
  auto pickupToken = PlayerController::PickedUp.Subscribe(
      [&](const char* tag) { rec.Push({{"type", "pickup"}, {"tag", tag}}); });
  auto soundToken = Korvo::SoundManager::SoundStarted.Subscribe([&](const Korvo::Sound& sound) {
    Korvo::SoundManager* sm = Korvo::SoundManager::Instance;
    for (int i = 0; sm && i < Korvo::SoundManager::kSlotCount; ++i)
      if (sm->Slot(i) == &sound) rec.Push({{"type", "sound"}, {"name", Korvo::SoundManager::SlotName(i)}});
  });
  // What the traffic does, for the trace.
  auto contactToken = CarController::VehicleContact.Subscribe(
      [&](const CarController& c) { rec.Push({{"type", "vehicle_contact"}, {"tag", c.gameObject()->Tag()}}); });
  auto squeezeToken = CarController::Squeezed.Subscribe(
      [&](const CarController& c) { rec.Push({{"type", "squeeze"}, {"tag", c.gameObject()->Tag()}}); });
  auto hurtleToken = CarController::Hurtled.Subscribe([&](const CarController& c, int gold) {
    rec.Push({{"type", "hurtle"}, {"tag", c.gameObject()->Tag()}, {"gold", gold}});
  });
  auto laneToken = CarController::LaneChangeStarted.Subscribe([&](const CarController& c, int dir) {
    rec.Push({{"type", "lane_change"}, {"tag", c.gameObject()->Tag()}, {"dir", dir}});
  });
  auto buttonToken = eng::Button::Clicked().Subscribe(
      [&](eng::Button& b) { rec.Push({{"type", "button"}, {"name", b.gameObject()->Name()}}); });
  auto analyticsToken = GameServices::AnalyticsEventLogged().Subscribe(
      [&](const std::string& name) { rec.Push({{"type", "analytics"}, {"name", name}}); });
  auto adToken = platform::Ad::Activity().Subscribe([&](const platform::Ad& ad, const char* what) {
    rec.Push({{"type", "ad"}, {"kind", ad.Label()}, {"what", what}});
  });
  auto shareToken = ShareUIController::Shared.Subscribe(
      [&](const std::string& file) { rec.Push({{"type", "share"}, {"file", file}}); });
  auto unlockToken = CharacterScroller::CharacterUnlocked.Subscribe([&](const Character& c) {
    rec.Push({{"type", "unlock"}, {"name", c.characterName}, {"price", c.price}});
  });
  auto selectToken = CharacterScroller::CharacterSelected.Subscribe(
      [&](int index) { rec.Push({{"type", "select"}, {"index", index}}); });
  bool firstLoad = true;
  auto sceneToken = world.SceneLoaded.Subscribe([&](const std::string& name) {
    if (!firstLoad) ++rec.restarts;
    firstLoad = false;
    rec.Push({{"type", "scene_loaded"}, {"name", name}});
    if (opt.autoplay) {
      eng::GameObject* helpers = world.CreateObject("ProgramHelpers");
      auto* ap = helpers->AddComponent<AutoPlayer>();
      ap->dice = seed + uint64_t(rec.restarts);
      ap->touch = platform != eng::Platform::Desktop;
      ap->screenW = screenW;
      ap->screenH = screenH;
    }
  });
  rec.collecting = trace != nullptr;
  world.LoadSceneNow(kGameScene);

  int64_t maxFrames = -1;
  if (replaying) maxFrames = int64_t(replay.frames.size());
  else if (opt.frames) maxFrames = *opt.frames;
  else if (opt.seconds) maxFrames = int64_t(std::ceil(*opt.seconds * opt.fps - 1e-9));
  else if (opt.headless) maxFrames = int64_t(std::ceil(60 * opt.fps));

  eng::VirtualClock virtualClock(opt.fps);
  eng::RealClock realClock;
  int exitCode = 0;
  int64_t frames = 0;
  while (maxFrames < 0 || frames < maxFrames) {
    if (window && !window->PollEvents()) break;
    // The screenshot is the window's picture of the last frame: the game view and the interface over it.
    if (!opt.screenshotFile.empty() && frames + 1 == maxFrames)
      world.GetSystem<eng::RenderSystem>().RequestScreenCapture();
    double dt = 0;
    if (replaying) {
      const SessionFrame& f = replay.frames[size_t(frames)];
      if (f.screenW) {
        eng::Application::SetScreenSize(f.screenW, f.screenH);
        eng::Input::SetScreenSize(f.screenW, f.screenH);
      }
      for (const eng::InputEvent& e : f.events) eng::Input::Feed(e);
      dt = f.dt;
    } else {
      // A screenshot run steps the virtual clock too, so frame N is always the same moment.
      dt = window && opt.screenshotFile.empty() ? realClock.Tick() : virtualClock.Tick();
    }
    world.Frame(dt);
    ++frames;
    // The boost and the catch, as they change.
    if (GameManager* gm = GameManager::Instance())
      if (PlayerController* pc = gm->playerController.Get()) {
        if (pc->HasNitro != rec.nitro) rec.Push({{"type", "nitro"}, {"on", pc->HasNitro}});
        if (pc->IsCatched && !rec.catched) rec.Push({{"type", "catch"}});
        rec.nitro = pc->HasNitro;
        rec.catched = pc->IsCatched;
      }
    if (recording)
      recorder.Frame(dt, eng::Input::FrameEvents(), eng::Application::ScreenWidth(),
                     eng::Application::ScreenHeight());
    // Pads and the window's icon come after the first frame, off the way to the first
    // picture; pads plugged in already announce themselves at the next poll.
    if (window && frames == 1) {
      eng::Input::StartGamepads();
      int iw = 0, ih = 0;
      if (const std::string icon = GameIconPath(); !icon.empty()) window->SetIcon(eng::LoadPng(icon, &iw, &ih), iw, ih);
    }
    if (window && !window->PresentedThisFrame()) window->Present();
    // Pace play to the target frame rate; a screenshot run goes as fast as it can.
    if (window && opt.screenshotFile.empty()) window->WaitForNextFrame();
    // With --trace-every K, a line carries the events of all the frames since the last line.
    if (trace && (frames - 1) % opt.traceEvery == 0) {
      const std::string line = TraceLine(world, rec).dump() + '\n';
      std::fwrite(line.data(), 1, line.size(), trace.get());
      rec.events = json::array();
    }
    if (eng::Application::QuitRequested()) break;
  }
  if (!opt.screenshotFile.empty()) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = world.GetSystem<eng::RenderSystem>().TakeScreenCapture(&w, &h);
    eng::GameObject* camObj = world.FindWithTag("MainCamera");
    eng::Camera* cam = camObj ? camObj->GetComponent<eng::Camera>() : nullptr;
    if (pixels.empty() && cam) pixels = world.GetSystem<eng::RenderSystem>().ReadPixels(*cam, &w, &h);
    if (pixels.empty() || !eng::SavePng(opt.screenshotFile, pixels, w, h)) {
      std::fprintf(stderr, "stompede: could not save the screenshot %s\n", opt.screenshotFile.c_str());
      exitCode = 1;
    }
  }

  if (!recorder.Close(error)) {
    std::fprintf(stderr, "stompede: %s\n", error.c_str());
    exitCode = 1;
  }

  if (opt.headless) {
    GameManager* gm = GameManager::Instance();
    Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance;
    json summary = {{"frames", frames},
                    {"seconds", eng::Time::RealTime()},
                    {"state", gm ? GameStateName(gm->GameState()) : "none"},
                    {"score", sm ? sm->Score : 0.0f},
                    {"best", sm ? sm->HighScore : 0},
                    {"coins", Korvo::CoinManager::Instance ? Korvo::CoinManager::Instance->Coins : 0},
                    {"deaths", rec.deaths},
                    {"restarts", rec.restarts},
                    {"seed", seed}};
    std::puts(summary.dump().c_str());
  }
  GameManager::GameStateChanged.Unsubscribe(stateToken);
  PlayerController::PlayerDied.Unsubscribe(deathToken);
  PlayerController::PickedUp.Unsubscribe(pickupToken);
  GameServices::AnalyticsEventLogged().Unsubscribe(analyticsToken);
  eng::Button::Clicked().Unsubscribe(buttonToken);
  Korvo::SoundManager::SoundStarted.Unsubscribe(soundToken);
  CarController::VehicleContact.Unsubscribe(contactToken);
  CarController::Squeezed.Unsubscribe(squeezeToken);
  CarController::Hurtled.Unsubscribe(hurtleToken);
  CarController::LaneChangeStarted.Unsubscribe(laneToken);
  world.SceneLoaded.Unsubscribe(sceneToken);
  platform::Ad::Activity().Unsubscribe(adToken);
  ShareUIController::Shared.Unsubscribe(shareToken);
  CharacterScroller::CharacterUnlocked.Unsubscribe(unlockToken);
  CharacterScroller::CharacterSelected.Unsubscribe(selectToken);
  if (sdlToken) eng::Window::SdlEvent.Unsubscribe(sdlToken);
  eng::Input::StopGamepads();
  if (recording || replaying) Korvo::SetUtcNowSource(nullptr);
  eng::Application::NotifyQuit();
  return exitCode;
}
