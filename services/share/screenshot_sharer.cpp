#include "services/share/screenshot_sharer.h"

#include <memory>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/clip/clip_recorder.h"
#include "engine/render/readback_ring.h"
#include "engine/time/time.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/core/events.h"
#include "services/singleton.h"

namespace Korvo {

eng::Event<bool> ScreenshotSharer::Captured;
bool ScreenshotSharer::RecordClips = true;

namespace {
// Frames a read of the death's picture may take before it is waited for.
constexpr int kShotFrames = 30;
// Frames of the start screen before the clip recorder is made.
constexpr int kEarlyClipsFrames = 2;
}  // namespace

ScreenshotSharer::ScreenshotSharer() = default;
ScreenshotSharer::~ScreenshotSharer() = default;
// A copy (an instance of a template) starts with no recorder and no reads of its own.
ScreenshotSharer::ScreenshotSharer(const ScreenshotSharer& o)
    : eng::Component(o), disableSharing(o.disableSharing), sharedImageFormat(o.sharedImageFormat),
      crashShotDelay(o.crashShotDelay), catchShotDelay(o.catchShotDelay), CapturedScreenshot(o.CapturedScreenshot) {}

void ScreenshotSharer::OnCreate() {
  isInstance_ = ClaimSingleton(this, DuplicateRemoval::EndOfFrame);
}

void ScreenshotSharer::OnDestroy() {
  StopClips();
  ReleaseSingleton(this);
}

// The recorder's first read costs the driver tens of milliseconds of set-up: made in
// the start screen's third frame, held until play begins, that falls on the start
// screen rather than on the first frame of play.
void ScreenshotSharer::OnStart() {
  if (isInstance_ && RecordClips && !GetWorld().GetSystem<eng::RenderSystem>().Headless())
    StartRoutine(StartClipsEarly());
}

eng::Routine ScreenshotSharer::StartClipsEarly() {
  // Not in the first frames, which build the shaders and show the first picture.
  for (int i = 0; i < kEarlyClipsFrames; ++i) co_await eng::NextFrame{};
  if (clips_) co_return;  // play began first
  StartClips();
  if (clips_) clips_->Hold();  // nothing recorded before play
}

void ScreenshotSharer::StartClips() {
  auto& rs = GetWorld().GetSystem<eng::RenderSystem>();
  if (!RecordClips || rs.Headless() || clips_) return;
  clips_ = std::make_unique<eng::ClipRecorder>();
  eng::ClipRecorder* c = clips_.get();
  // After the picture is complete: a frame for the clip when one is due, then the
  // recorder's hand-overs (a finished clip's callback runs here, on the game's thread).
  clipPass_ = rs.AddFinishedPass([c](int w, int h) {
    c->Capture(w, h, eng::Time::RealTime());
    c->Pump();
  });
  eng::LogInfo("clips: recording the last %.0f s at %d x %d, %.0f fps (%.1f MB)", double(c->Settings().seconds),
               c->Settings().width, c->Settings().height, double(c->Settings().fps),
               double(c->MemoryBytes()) / (1 << 20));
}

void ScreenshotSharer::StopClips() {
  if (!clips_) return;
  GetWorld().GetSystem<eng::RenderSystem>().RemoveFinishedPass(clipPass_);
  clips_.reset();
}

bool ScreenshotSharer::ClipAvailable() const {
  return clips_ && clips_->Held() && !clips_->Encoding() && clips_->FramesKept() > 0;
}

bool ScreenshotSharer::MakeClip(std::function<void(eng::ClipResult)> done) {
  return clips_ && clips_->Encode(std::move(done));
}

void ScreenshotSharer::OnEnable() {
  if (!isInstance_) return;
  core::PlayerDied.Subscribe(this, &ScreenshotSharer::PlayerController_PlayerDied);
  core::StateChanged.Subscribe(this, &ScreenshotSharer::GameManager_GameStateChanged);
}

void ScreenshotSharer::OnDisable() {
  core::PlayerDied.Unsubscribe(this, &ScreenshotSharer::PlayerController_PlayerDied);
  core::StateChanged.Unsubscribe(this, &ScreenshotSharer::GameManager_GameStateChanged);
}

void ScreenshotSharer::PlayerController_PlayerDied(bool IsTanker) {
  // The clip is the seconds up to here.
  if (clips_) clips_->Hold();
  if (!disableSharing && (sharedImageFormat == SharedImageType::PNG || sharedImageFormat == SharedImageType::Both))
    StartRoutine(CRCaptureScreenshot(IsTanker ? crashShotDelay : catchShotDelay));
}

void ScreenshotSharer::GameManager_GameStateChanged(GameState newState, GameState) {
  if (newState != GameState::Playing) return;
  // Made at the first play unless the start screen made it (the window is there by
  // then; the services are made before it).
  if (!clips_ && isInstance_) StartClips();
  // Back in play (a new game, a continue): the next clip is of the next death.
  if (clips_) clips_->Release();
}

eng::Routine ScreenshotSharer::CRCaptureScreenshot(float delay) {
  co_await eng::WaitSeconds{delay};
  eng::GameObject* camObj = GetWorld().FindWithTag("Camera");
  eng::Ref<eng::Camera> cam = camObj ? camObj->GetComponent<eng::Camera>() : nullptr;
  if (!cam) {
    eng::LogWarning("screenshot: no camera tagged \"Camera\" in the scene");
    Captured.Raise(false);
    co_return;
  }
  // A run without a GL context (headless) draws nothing: the last picture stays.
  if (GetWorld().GetSystem<eng::RenderSystem>().Headless()) {
    eng::LogInfo("screenshot: nothing drawn to capture (no GL context)");
    Captured.Raise(false);
    co_return;
  }
  const int w = eng::Application::ScreenWidth(), h = eng::Application::ScreenHeight();
  // The window's own picture target when it is of the screen's size (a death is the
  // moment of the game's largest memory: a second one was 4 MB more), read at once,
  // before the next frame draws over it, into a pixel buffer taken a frame or two
  // later: the frame never waits for the GPU to finish the picture. The target and the
  // buffer go as soon as they are done with.
  auto target = GetWorld().GetSystem<eng::RenderSystem>().TemporaryTarget(w, h, 24);
  auto ring = std::make_unique<eng::ReadbackRing>(w, h, 1);
  cam->targetTexture = target;
  cam->Render();
  const bool reading = target->Framebuffer() && ring->Read(target->Framebuffer(), 0, 0, 0);
  co_await eng::NextFrame{};
  if (cam) cam->targetTexture = nullptr;
  target.reset();  // the read in flight keeps what it needs of it
  co_await eng::NextFrame{};
  std::vector<uint8_t> rgb;
  auto take = [&](const uint8_t* rgba, int pw, int ph, int64_t) {
    rgb.resize(size_t(pw) * size_t(ph) * 3);
    for (int y = 0; y < ph; ++y) {
      const uint8_t* src = rgba + size_t(ph - 1 - y) * size_t(pw) * 4;
      uint8_t* dst = rgb.data() + size_t(y) * size_t(pw) * 3;
      for (int x = 0; x < pw; ++x, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
  };
  if (reading) {
    for (int i = 0; i < kShotFrames && rgb.empty(); ++i) {
      co_await eng::NextFrame{};
      ring->Poll(take);
    }
    if (rgb.empty()) ring->Poll(take, true);
  }
  ring.reset();
  if (rgb.empty()) {  // no GL context (a headless run): the last picture stays
    eng::LogInfo("screenshot: nothing drawn to capture (no GL context)");
    Captured.Raise(false);
    co_return;
  }
  ++captures_;
  if (!CapturedScreenshot) CapturedScreenshot = std::make_shared<eng::Texture>(w, h, eng::TextureFormat::RGB8);
  // A later capture at a new screen size takes that size.
  if (CapturedScreenshot->Width() != w || CapturedScreenshot->Height() != h) CapturedScreenshot->Reinitialize(w, h);
  CapturedScreenshot->SetPixels(std::move(rgb));
  Captured.Raise(true);
}

}  // namespace Korvo
