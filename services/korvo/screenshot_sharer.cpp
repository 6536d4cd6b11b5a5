/*
 * Turns a player's death into a picture by way of a delayed routine. The death event starts the
 * routine, which points the tagged camera at an off-screen target, renders, reads the pixels back
 * over the next frames and copies them into the shared texture. Each way out of the routine raises
 * Captured, so a listener also hears of a capture that failed.
 */
#include "services/korvo/screenshot_sharer.h"

#include <memory>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/log.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "game/game_manager.h"
#include "player/player_controller.h"
#include "services/korvo/singleton.h"

namespace Korvo {

ScreenshotSharer* ScreenshotSharer::Instance = nullptr;
eng::Event<bool> ScreenshotSharer::Captured;

void ScreenshotSharer::OnCreate() {
  isInstance_ = ClaimSingleton(this, Instance, DuplicateRemoval::EndOfFrame);
}

void ScreenshotSharer::OnDestroy() { ReleaseSingleton(this, Instance); }

void ScreenshotSharer::OnEnable() {
  // Only the instance that claimed the slot listens; a second listener would start a second
  // capture for the same death.
  if (!isInstance_) return;
  PlayerController::PlayerDied.Subscribe(this, &ScreenshotSharer::PlayerController_PlayerDied);
  GameManager::GameStateChanged.Subscribe(this, &ScreenshotSharer::GameManager_GameStateChanged);
}

void ScreenshotSharer::OnDisable() {
  PlayerController::PlayerDied.Unsubscribe(this, &ScreenshotSharer::PlayerController_PlayerDied);
  GameManager::GameStateChanged.Unsubscribe(this, &ScreenshotSharer::GameManager_GameStateChanged);
}

void ScreenshotSharer::PlayerController_PlayerDied(bool IsTanker) {
  // With the format set to GIF alone, a death starts no capture.
  if (!disableSharing && (sharedImageFormat == SharedImageType::PNG || sharedImageFormat == SharedImageType::Both))
    StartRoutine(CRCaptureScreenshot(IsTanker ? crashShotDelay : catchShotDelay));
}

void ScreenshotSharer::GameManager_GameStateChanged(GameState, GameState) {}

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
  // The size is read once, after the delay, and serves both the target and the texture, so a
  // screen resize during the following frames cannot make them disagree.
  const int w = eng::Application::ScreenWidth(), h = eng::Application::ScreenHeight();
  auto target = std::make_shared<eng::RenderTexture>(w, h, 24);
  cam->targetTexture = target;
  cam->Render();
  co_await eng::NextFrame{};
  // The camera may have been destroyed during the wait, so the reference is tested again. Clearing
  // the target lets the camera draw to the screen again; the local pointer keeps the picture alive
  // for the read below.
  if (cam) cam->targetTexture = nullptr;
  co_await eng::NextFrame{};
  std::vector<uint8_t> rgb = target->ReadPixels();
  if (rgb.empty()) {  // no GL context (a headless run): the last picture stays
    eng::LogInfo("screenshot: nothing drawn to capture (no GL context)");
    Captured.Raise(false);
    co_return;
  }
  // Counts only captures that gave pixels; the early exits leave it unchanged.
  ++captures_;
  if (!CapturedScreenshot) CapturedScreenshot = std::make_shared<eng::Texture>(w, h, eng::TextureFormat::RGB8);
  // A later capture at a new screen size takes that size.
  if (CapturedScreenshot->Width() != w || CapturedScreenshot->Height() != h) CapturedScreenshot->Reinitialize(w, h);
  CapturedScreenshot->SetPixels(std::move(rgb));
  Captured.Raise(true);
}

}  // namespace Korvo
