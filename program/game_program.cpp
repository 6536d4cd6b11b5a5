#include "program/game_program.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "content/game_scene.h"
#include "content/sounds.h"
#include "engine/app/application.h"
#include "engine/app/excerpt.h"
#include "engine/app/heap.h"
#include "engine/app/log.h"
#include "engine/app/output_file.h"
#include "engine/app/read_file.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/driver_preload.h"
#include "engine/render/gl.h"
#include "engine/render/png.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/render/window.h"
#include "engine/store/store.h"
#include "engine/time/frame_phases.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/daily_road.h"
#include "services/share/screenshot_sharer.h"
#include "game/game_manager.h"
#include "game/tuning.h"
#include "player/player_controller.h"
#include "program/auto_player.h"
#include "services/coins/coin_manager.h"
#include "services/clock/date_time.h"
#include "services/score/score_manager.h"
#include "services/sound/sound_manager.h"
#include "traffic/car_controller.h"
#include "platform/ad_network.h"
#include "platform/analytics_service.h"
#include "platform/browser_share_sheet.h"
#include "platform/share_sheet.h"
#include "platform/simulated_ad_network.h"
#include "platform/social_sdk.h"
#include "roster/character.h"
#include "roster/character_scroller.h"
#include "screens/share_ui_controller.h"
#include "screens/ui_manager.h"
#include "content/game_icon.h"
#include "content/tuning_schema.h"

using nlohmann::json;

namespace {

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

}  // namespace

GameProgram::GameProgram(RunOptions options, ProgramSettings settings)
    : opt_(std::move(options)), settings_(settings), startNs_(FrameStats::NowNs()), virtualClock_(opt_.fps) {
  stats_.SetStart(startNs_);
}

GameProgram::~GameProgram() {
  listeners_.clear();  // before the world, whose scene-loaded event one of them hears
  if (phased_) eng::FramePhases::Enable(false);
  if (gamepads_) eng::Input::StopGamepads();
  if (recording_ || replaying_) Korvo::SetUtcNowSource(nullptr);
  if (opened_) eng::Application::NotifyQuit();
  // The scene goes before the window that holds its GL objects, and after the
  // pictures being painted for it.
  eng::Texture::FinishPaintingAhead();
  eng::WaitForGlDriverPreload();  // a run stopped before its window still waits for the loading
  world_.reset();
  window_.reset();
  if (storeOpen_) eng::Store::Close();
}

// The program opens in steps, each with the options it reads.
bool GameProgram::Open(std::string& error) {
  if (!CheckOptions(error) || !LoadReplay(error) || !OpenFiles(error)) return false;
  eng::Platform platform = eng::Platform::Desktop;
  if (!SeedAndPlatform(platform, error) || !WirePlatformServices(error)) return false;
  std::string tuningPath;
  int64_t startUtc = 0;
  if (!PrepareContentAndSettings(tuningPath, startUtc, error)) return false;
  const eng::WindowOptions wo = SizeTheScreen();
  // A recording starts from the files as the run found them, before the scene reads
  // (and may write) the settings.
  SessionStart start;
  if (recording_ && !BeginRecording(start, tuningPath, startUtc, error)) return false;
  MakeWorld(platform);
  ListenForTrace(platform != eng::Platform::Desktop);
  stats_.Mark("world");
  world_->LoadSceneNow(kGameScene);
  stats_.Mark("scene");
  if (!opt_.headless && !OpenWindow(wo, error)) return false;
  if (recording_) {
    start.screenW = eng::Application::ScreenWidth();
    start.screenH = eng::Application::ScreenHeight();
    if (!recorder_.Open(opt_.recordFile, start, error)) return false;
  }
  SetRunLength();
  realClock_ = eng::RealClock();  // the first frame's step starts now, not at launch
  opened_ = true;
  return true;
}

bool GameProgram::CheckOptions(std::string& error) {
  if (opt_.headless && !opt_.screenshotFile.empty()) {
    error = "--screenshot needs a window (for no display, run with SDL_VIDEODRIVER=offscreen)";
    return false;
  }
  if (!opt_.screenshotFile.empty() && !opt_.frames) {
    error = "--screenshot needs --frames N (the frame to save)";
    return false;
  }
  return true;
}

// A replay takes everything the outside gave the run from its recording.
bool GameProgram::LoadReplay(std::string& error) {
  replaying_ = !opt_.replayFile.empty();
  if (!replaying_) return true;
  std::string warning;
  if (!LoadSession(opt_.replayFile, replay_, error, &warning)) return false;
  if (!warning.empty()) eng::LogWarning("%s", warning.c_str());
  if (replay_.start.version != kProgramVersion)
    eng::LogWarning("replay: recorded by %s, played by %s; it may go another way",
                    eng::Excerpt(replay_.start.version).c_str(), kProgramVersion);
  opt_.headless = true;
  opt_.platform = replay_.start.platform;
  opt_.ads = replay_.start.ads;
  opt_.analyticsFail = replay_.start.analyticsFail;
  opt_.screenW = replay_.start.screenW;
  opt_.screenH = replay_.start.screenH;
  return true;
}

// The input script, and the trace and stats files, opened before anything runs.
bool GameProgram::OpenFiles(std::string& error) {
  if (!opt_.inputFile.empty() && !LoadScript(opt_.inputFile, scriptEvents_, error)) return false;
  // Close-on-exec, as every file the game opens (an opened address never holds it),
  // and never waiting on a FIFO that nothing reads.
  std::string why;
  if (!opt_.traceFile.empty()) {
    trace_.reset(eng::OpenOutputFile(opt_.traceFile, false, why));
    if (!trace_) {
      error = eng::Excerpt(opt_.traceFile, 160) + ": cannot write the trace file (" + why + ")";
      return false;
    }
  }
  if (!opt_.statsFile.empty()) {
    statsOut_.reset(eng::OpenOutputFile(opt_.statsFile, false, why));
    if (!statsOut_) {
      error = eng::Excerpt(opt_.statsFile, 160) + ": cannot write the stats file (" + why + ")";
      return false;
    }
    // The slowest frames are told with their phases and what happened in them.
    eng::FramePhases::Enable(true);
    phased_ = true;
    screensShown_.reserve(64);
    screensBefore_.reserve(64);
  }

  return true;
}

// The platform, the seed, and the day of a daily road.
bool GameProgram::SeedAndPlatform(eng::Platform& platform, std::string& error) {
  eng::Application::ParsePlatform(opt_.platform, platform);
  eng::Application::SetPlatform(platform);
  seed_ = replaying_ ? replay_.start.seed
          : opt_.seed ? *opt_.seed
                      : uint64_t(std::random_device{}()) << 32 | std::random_device{}();
  eng::Random::Seed(seed_);
  eng::Time::Reset();
  Korvo::ScreenshotSharer::RecordClips = opt_.clips;
  DailyRoad::Stop();
  if (!opt_.daily.empty()) {
    int64_t day = 0;
    if (opt_.daily == "today") day = DailyRoad::Today();
    else if (!DailyRoad::ParseDate(opt_.daily, day)) {
      error = "--daily needs a date (YYYY-MM-DD, 1970 or later) or \"today\", not \"" + eng::Excerpt(opt_.daily) + "\"";
      return false;
    }
    DailyRoad::Start(day, opt_.daily == "today");
  }

  return true;
}

// Our own layers for the outside services.
bool GameProgram::WirePlatformServices(std::string& error) {
  platform::DependencyStatus analyticsStatus = platform::DependencyStatus::Available;
  if (!opt_.analyticsFail.empty()) platform::ParseFailureStatus(opt_.analyticsFail, analyticsStatus);
  analytics_ = std::make_unique<platform::LocalAnalytics>(analyticsStatus);
  if (!opt_.analyticsFile.empty() && !analytics_->OpenFile(opt_.analyticsFile, error)) return false;
#ifdef __EMSCRIPTEN__
  shareSheet_ = std::make_unique<platform::BrowserShareSheet>();
#else
  shareSheet_ = std::make_unique<platform::PicturesShareSheet>();
#endif
  social_ = std::make_unique<platform::LocalSocialSdk>();
  analyticsProvision_ = eng::Provision<platform::AnalyticsService>(analytics_.get());
  shareSheetProvision_ = eng::Provision<platform::ShareSheet>(shareSheet_.get());
  socialProvision_ = eng::Provision<platform::SocialSdk>(social_.get());

  return true;
}

// The tuning and the content made from it, the sounds, the stored settings, and the
// wall clock of a recorded or replayed run.
bool GameProgram::PrepareContentAndSettings(std::string& tuningPath, int64_t& startUtc, std::string& error) {
  if (replaying_ && !replayFolder_.Create(replay_.start, error)) return false;
  tuningPath = replaying_               ? replayFolder_.TuningPath()
                                 : opt_.tuningFile.empty() ? DefaultTuningPath()
                                                           : opt_.tuningFile;
  // The sounds take a while to synthesize: they are made while the scene is built.
  PrepareSoundsInBackground();
  if (!PrepareGameContent(tuningPath, error)) {
    // The private copy is gone when the program ends: name what the player gave.
    if (replaying_)
      for (size_t at = error.find(tuningPath); at != std::string::npos; at = error.find(tuningPath, at))
        error.replace(at, tuningPath.size(), eng::Excerpt(opt_.replayFile, 160) + " (its recorded tuning)");
    return false;
  }
  stats_.Mark("content");
  if (!eng::Store::Open(replaying_ ? replayFolder_.Dir() : opt_.dataDir))
    eng::LogWarning("settings stay in memory for this run");
  storeOpen_ = true;
  // A recorded or replayed run reads the wall clock as its start plus the loop's
  // real time, so that both read the same moments.
  recording_ = !opt_.recordFile.empty();
  startUtc = replaying_ ? replay_.start.utcTicks : Korvo::UtcNow().ticks;
  if (recording_ || replaying_)
    Korvo::SetUtcNowSource([startUtc] { return startUtc + int64_t(std::llround(eng::Time::RealTime() * 1e7)); });

  return true;
}

// Window and sound for play; neither for a headless run. The window opens once the
// scene is built: the GL driver loads on a thread of its own meanwhile, and the
// scene needs no GL context (its GPU objects are made when first drawn). Until then
// the screen is the size the window is asked for.
eng::WindowOptions GameProgram::SizeTheScreen() {
  eng::WindowOptions wo;
  int screenW = opt_.screenW, screenH = opt_.screenH;
  if (opt_.headless) {
    eng::AudioSystem::SetPreferredBackend(eng::AudioBackend::Silent);
    if (!screenW) screenW = 1080, screenH = 1920;
  } else {
    eng::PreloadGlDriver();
    if (screenW) wo.width = screenW, wo.height = screenH;
    wo.hidden = settings_.hiddenWindow;
    if (!settings_.pace) wo.vsync = false;
    screenW = wo.width;
    screenH = wo.height;
  }
  eng::Application::SetScreenSize(screenW, screenH);
  eng::Input::SetScreenSize(screenW, screenH);
  return wo;
}

bool GameProgram::BeginRecording(SessionStart& start, const std::string& tuningPath, int64_t startUtc,
                                 std::string& error) {
  start.version = kProgramVersion;
  start.seed = seed_;
  start.platform = opt_.platform;
  start.ads = opt_.ads;
  start.analyticsFail = opt_.analyticsFail;
  start.utcTicks = startUtc;
  if (!eng::ReadWholeFile(tuningPath, start.tuning, error, Tuning::kMaxFileBytes)) {
    error = tuningPath + ": " + error;
    return false;
  }
  std::string settings, why;
  if (eng::Store::IsOpen() && eng::ReadWholeFile(eng::Store::FilePath(), settings, why, eng::Store::kMaxFileBytes))
    start.settings = settings;
  return true;
}

void GameProgram::MakeWorld(eng::Platform platform) {
  world_ = std::make_unique<eng::World>();
  eng::World& world = *world_;
  RegisterGameScene(world);
  world.GetSystem<eng::UiSystem>();  // lays out and draws the UI, and presses scripted clicks
  // The phone builds get the simulated ad network; the desktop has no ads at all.
  if (platform != eng::Platform::Desktop) {
    platform::AdBehaviour behaviour = platform::AdBehaviour::Fill;
    platform::ParseAdBehaviour(opt_.ads, behaviour);
    platform::SimulatedAdNetwork* network = platform::SimulatedAdNetwork::CreateIn(world, behaviour);
    eng::Services::Provide<platform::AdNetwork>(network, network);
  }
  // Headless, nobody looks at the draw list: the renderer does no work.
  if (opt_.headless) world.GetSystem<eng::RenderSystem>().SetHeadlessCounting(false);

  FillScript(scriptEvents_, script_);
  world.GetSystem<eng::InputSystem>().SetScript(&script_);
  if (!opt_.headless) listeners_.push_back(eng::Window::SdlEvent.Listen([](const SDL_Event& e) { eng::Input::FeedSdlEvent(e); }));

}

// What the trace tells of each frame's events. The listeners build their events only
// when a trace is written.
void GameProgram::ListenForTrace(bool touch) {
  eng::World& world = *world_;
  rec_.collecting = trace_ != nullptr;
  listeners_.push_back(GameManager::GameStateChanged.Listen([this](GameState to, GameState from) {
    returnMemoryAt_ = frames_ + int64_t(opt_.fps);
    eng::FramePhases::Event("state", GameStateName(to));
    if (rec_.collecting) rec_.Push({{"type", "state"}, {"from", GameStateName(from)}, {"to", GameStateName(to)}});
  }));
  listeners_.push_back(PlayerController::PlayerDied.Listen([this](bool tanker) {
    ++rec_.deaths;
    eng::FramePhases::Event("death");
    if (rec_.collecting) rec_.Push({{"type", "death"}, {"tanker", tanker}});
  }));
  listeners_.push_back(GameManager::SegmentDressed.Listen([this](int64_t n, const std::vector<GameManager::Placed>& placed) {
    if (!rec_.collecting || !DailyRoad::Active()) return;
    json items = json::array();
    for (const GameManager::Placed& p : placed)
      items.push_back({{"kind", std::string(1, p.kind)}, {"name", *p.name}, {"x", p.at.x}, {"y", p.at.y}, {"z", p.at.z}});
    rec_.Push({{"type", "segment"}, {"n", n}, {"placed", std::move(items)}});
  }));
  listeners_.push_back(PlayerController::PickedUp.Listen([this](const char* tag) {
    if (rec_.collecting) rec_.Push({{"type", "pickup"}, {"tag", tag}});
  }));
  listeners_.push_back(Korvo::SoundManager::SoundStarted.Listen([this](const Korvo::Sound& sound) {
    if (!rec_.collecting) return;
    Korvo::SoundManager* sm = Korvo::SoundManager::Instance();
    for (int i = 0; sm && i < Korvo::SoundManager::kSlotCount; ++i)
      if (sm->Slot(i) == &sound) rec_.Push({{"type", "sound"}, {"name", Korvo::SoundManager::SlotName(i)}});
  }));
  // What the traffic does, for the trace.
  listeners_.push_back(CarController::VehicleContact.Listen([this](const CarController& c) {
    if (rec_.collecting) rec_.Push({{"type", "vehicle_contact"}, {"tag", c.gameObject()->Tag()}});
  }));
  listeners_.push_back(CarController::Squeezed.Listen([this](const CarController& c) {
    if (rec_.collecting) rec_.Push({{"type", "squeeze"}, {"tag", c.gameObject()->Tag()}});
  }));
  listeners_.push_back(core::VehicleHurtled.Listen([this](const eng::GameObject& v, core::VehicleKind, int gold) {
    if (rec_.collecting) rec_.Push({{"type", "hurtle"}, {"tag", v.Tag()}, {"gold", gold}});
  }));
  listeners_.push_back(CarController::LaneChangeStarted.Listen([this](const CarController& c, int dir) {
    if (rec_.collecting) rec_.Push({{"type", "lane_change"}, {"tag", c.gameObject()->Tag()}, {"dir", dir}});
  }));
  listeners_.push_back(eng::Button::Clicked().Listen([this](eng::Button& b) {
    if (rec_.collecting) rec_.Push({{"type", "button"}, {"name", b.gameObject()->Name()}});
  }));
  listeners_.push_back(platform::AnalyticsEventLogged().Listen([this](const std::string& name) {
    if (rec_.collecting) rec_.Push({{"type", "analytics"}, {"name", name}});
  }));
  listeners_.push_back(platform::Ad::Activity().Listen([this](const platform::Ad& ad, const char* what) {
    if (rec_.collecting) rec_.Push({{"type", "ad"}, {"kind", ad.Label()}, {"what", what}});
  }));
  listeners_.push_back(ShareUIController::Shared.Listen([this](const std::string& file) {
    if (rec_.collecting) rec_.Push({{"type", "share"}, {"file", file}});
  }));
  listeners_.push_back(CharacterScroller::CharacterUnlocked.Listen([this](const Character& c) {
    if (rec_.collecting) rec_.Push({{"type", "unlock"}, {"name", c.characterName}, {"price", c.price}});
  }));
  listeners_.push_back(CharacterScroller::CharacterSelected.Listen([this](int index) {
    if (rec_.collecting) rec_.Push({{"type", "select"}, {"index", index}});
  }));
  listeners_.push_back(world.SceneLoaded.Listen([this, touch](const std::string& name) {
    if (!firstLoad_) ++rec_.restarts;
    if (!firstLoad_) eng::FramePhases::Event("restart");
    lookForScreens_ = true;
    returnMemoryAt_ = frames_ + int64_t(opt_.fps);
    firstLoad_ = false;
    if (rec_.collecting) rec_.Push({{"type", "scene_loaded"}, {"name", name}});
    if (opt_.autoplay) {
      eng::GameObject* helpers = world_->CreateObject("ProgramHelpers");
      auto* ap = helpers->AddComponent<AutoPlayer>();
      ap->dice = seed_ + uint64_t(rec_.restarts);
      ap->touch = touch;
    }
  }));
}

bool GameProgram::OpenWindow(const eng::WindowOptions& wo, std::string& error) {
  eng::World& world = *world_;
  window_ = std::make_unique<eng::Window>(wo);
  if (!window_->IsOpen()) {
    error = "cannot open the game window (try --headless)";
    return false;
  }
  eng::Application::SetScreenSize(window_->Width(), window_->Height());
  eng::Input::SetScreenSize(window_->Width(), window_->Height());
  stats_.Mark("window");
  dynamicScale_ = opt_.renderScale == 0 && opt_.screenshotFile.empty() && !replaying_;
  if (dynamicScale_) stats_.SetScaleRule(scaleRule_.Describe());
  if (opt_.renderScale > 0) world.GetSystem<eng::RenderSystem>().Settings().renderScale = opt_.renderScale;
  // The first frame's pictures are painted on the other core while the frame
  // builds its shaders.
  std::vector<eng::Texture*> pictures;
  eng::UiSystem& ui = world.GetSystem<eng::UiSystem>();
  ui.Layout();
  for (const eng::UiBatch& b : ui.BuildDrawList().batches) pictures.push_back(b.texture);
  eng::Texture::PaintAhead(pictures);
  return true;
}

// How long the run lasts. Virtual time counts frames; play counts wall seconds.
void GameProgram::SetRunLength() {
  virtualTime_ = opt_.headless || opt_.frames || !opt_.screenshotFile.empty();
  if (replaying_) maxFrames_ = int64_t(replay_.frames.size());
  else if (opt_.frames) maxFrames_ = *opt_.frames;
  else if (opt_.seconds && virtualTime_) maxFrames_ = int64_t(std::ceil(*opt_.seconds * opt_.fps - 1e-9));
  else if (opt_.seconds) timed_ = true;
  else if (opt_.headless) maxFrames_ = int64_t(std::ceil(60 * opt_.fps));
}

bool GameProgram::Over() const {
  if (maxFrames_ >= 0 && frames_ >= maxFrames_) return true;
  if (timed_ && eng::Time::RealTime() >= *opt_.seconds - 1e-9) return true;
  return eng::Application::QuitRequested();
}

bool GameProgram::Step() {
  if (!opened_ || Over()) return false;
  const int64_t t0 = FrameStats::NowNs();
  eng::FramePhases::BeginFrame();
  eng::FramePhases::Enter(eng::FramePhase::Events);
  if (window_ && !window_->PollEvents()) return false;
  eng::FramePhases::Enter(eng::FramePhase::Program);
  // The screenshot is the window's picture of the last frame: the game view and the interface over it.
  if (!opt_.screenshotFile.empty() && frames_ + 1 == maxFrames_)
    world_->GetSystem<eng::RenderSystem>().RequestScreenCapture();
  double dt = 0;
  if (replaying_) {
    const SessionFrame& f = replay_.frames[size_t(frames_)];
    if (f.screenW) {
      eng::Application::SetScreenSize(f.screenW, f.screenH);
      eng::Input::SetScreenSize(f.screenW, f.screenH);
    }
    for (const eng::InputEvent& e : f.events) eng::Input::Feed(e);
    dt = f.dt;
  } else {
    dt = virtualTime_ ? virtualClock_.Tick() : realClock_.Tick();
  }
  world_->Frame(dt);
  ++frames_;
  // The boost and the catch, as they change.
  if (GameManager* gm = GameManager::Instance())
    if (PlayerController* pc = gm->playerController.Get()) {
      if (pc->HasNitro != rec_.nitro) eng::FramePhases::Event(pc->HasNitro ? "boost start" : "boost end");
      if (rec_.collecting && pc->HasNitro != rec_.nitro) rec_.Push({{"type", "nitro"}, {"on", pc->HasNitro}});
      if (rec_.collecting && pc->IsCatched && !rec_.catched) rec_.Push({{"type", "catch"}});
      rec_.nitro = pc->HasNitro;
      rec_.catched = pc->IsCatched;
    }
  if (recording_)
    recorder_.Frame(dt, eng::Input::FrameEvents(), eng::Application::ScreenWidth(), eng::Application::ScreenHeight());
  // The heap's long-run set-up waits for the first frame: the start-up's many big
  // short-lived blocks are cheaper in the heap than in pages of their own.
  if (frames_ == 1) eng::SetUpHeap();
  // Pads and the window's icon come after the first frame, off the way to the first
  // picture; pads plugged in already announce themselves at the next poll.
  if (window_ && frames_ == 1) {
    eng::Input::StartGamepads();
    gamepads_ = true;
    int iw = 0, ih = 0;
    if (const std::string icon = GameIconPath(); !icon.empty()) window_->SetIcon(eng::LoadPng(icon, &iw, &ih), iw, ih);
  }
  if (window_) {
    // A frame that ended in a scene load drew nothing: the last picture stays up.
    if (!window_->PresentedThisFrame() && world_->DrewLastFrame()) window_->Present();
    if (settings_.finishFrames || !opt_.statsFile.empty()) {
      eng::PhaseScope finishing(eng::FramePhase::Finish);
      glFinish();
    }
  }
  if (phased_) NoteScreensShown();
  // With --trace-every K, a line carries the events of all the frames since the last line.
  if (trace_ && (frames_ - 1) % opt_.traceEvery == 0) {
    const std::string line = TraceLine(*world_, rec_).dump() + '\n';
    if (std::fwrite(line.data(), 1, line.size(), trace_.get()) != line.size() && traceError_.empty())
      traceError_ = std::strerror(errno);
    rec_.events = json::array();
  }
  if (frames_ == returnMemoryAt_) eng::ReturnFreeMemory();
  eng::FramePhases::EndFrame();
  const int64_t t1 = FrameStats::NowNs();
  stats_.AddFrame(t1 - t0, t1);
  // A big screen or a slow machine draws the 3-D picture smaller to keep the frame in
  // its budget (a screenshot or a replay keeps the full picture).
  if (dynamicScale_) {
    eng::RenderSettings& rs = world_->GetSystem<eng::RenderSystem>().Settings();
    rs.renderScale = scaleRule_.Update(double(t1 - t0) / 1e6);
    stats_.AddScale(rs.renderScale);
  }
  // Pace play to the target frame rate. A run on the virtual clock keeps to its own
  // step (frame N at N / fps seconds); a screenshot run goes as fast as it can.
  if (window_ && settings_.pace && opt_.screenshotFile.empty()) {
    if (!virtualTime_) {
      window_->WaitForNextFrame();
    } else {
      if (frames_ == 1) pacedFrom_ = t1;
      const int64_t due = pacedFrom_ + int64_t(double(frames_) / opt_.fps * 1e9);
      const int64_t left = due - FrameStats::NowNs();
      if (left > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    }
  }
  return !Over();
}

// The screens that came up this frame, for the slowest frames' log.
void GameProgram::NoteScreensShown() {
  if (lookForScreens_) {
    lookForScreens_ = false;
    UIManager* ui = FindUIManager();
    screens_ = ui ? eng::Ref<UIManager>(ui) : eng::Ref<UIManager>();
    screensBefore_.clear();
  }
  UIManager* ui = screens_.Get();
  if (!ui) return;
  ui->ShowingScreens(screensShown_);
  for (const char* name : screensShown_)
    if (std::find(screensBefore_.begin(), screensBefore_.end(), name) == screensBefore_.end())
      eng::FramePhases::Event("shown", name);
  screensBefore_.swap(screensShown_);
}

int GameProgram::Run() {
  while (Step()) {
  }
  return Finish();
}

json GameProgram::Summary() const {
  GameManager* gm = GameManager::Instance();
  Korvo::ScoreManager* sm = Korvo::ScoreManager::Instance();
  return {{"frames", frames_},
          {"seconds", eng::Time::RealTime()},
          {"state", gm ? GameStateName(gm->GameState()) : "none"},
          {"score", sm ? sm->Score : 0.0f},
          {"best", sm ? sm->HighScore : 0},
          {"coins", Korvo::CoinManager::Instance() ? Korvo::CoinManager::Instance()->Coins : 0},
          {"deaths", rec_.deaths},
          {"restarts", rec_.restarts},
          {"seed", seed_}};
}

int GameProgram::Finish() {
  int exitCode = 0;
  if (!opt_.screenshotFile.empty()) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = world_->GetSystem<eng::RenderSystem>().TakeScreenCapture(&w, &h);
    eng::GameObject* camObj = world_->FindWithTag("MainCamera");
    eng::Camera* cam = camObj ? camObj->GetComponent<eng::Camera>() : nullptr;
    if (pixels.empty() && cam) pixels = world_->GetSystem<eng::RenderSystem>().ReadPixels(*cam, &w, &h);
    if (pixels.empty() || !eng::SavePng(opt_.screenshotFile, pixels, w, h)) {
      std::fprintf(stderr, "stompede: could not save the screenshot %s\n", opt_.screenshotFile.c_str());
      exitCode = 1;
    }
  }
  std::string error;
  if (!recorder_.Close(error)) {
    std::fprintf(stderr, "stompede: %s\n", error.c_str());
    exitCode = 1;
  }
  if (opt_.headless) std::puts(Summary().dump().c_str());
  // Every file written as the run goes is checked at its end: a full disk is said.
  const auto failed = [&](const std::string& path, const char* what, const std::string& why) {
    std::fprintf(stderr, "stompede: %s: could not write the %s (%s)\n", eng::Excerpt(path, 160).c_str(), what,
                 why.c_str());
    exitCode = 1;
  };
  if (statsOut_ && !stats_.Write(statsOut_.get())) failed(opt_.statsFile, "stats", std::strerror(errno));
  if (trace_ && std::fflush(trace_.get()) != 0 && traceError_.empty()) traceError_ = std::strerror(errno);
  if (!traceError_.empty()) failed(opt_.traceFile, "trace", traceError_);
  if (analytics_ && !analytics_->WriteError().empty()) failed(opt_.analyticsFile, "analytics", analytics_->WriteError());
  return exitCode;
}
