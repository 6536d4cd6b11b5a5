#pragma once
// Takes the picture of a death: 0.16 s after a tanker crash (1 s after a catch) the camera tagged "Camera"
// draws the game view once into a render target of the screen's size, and the
// picture is copied into CapturedScreenshot (made at the first capture's size and
// reused). The game-over screen hands it to the share panel. Kept through scene loads;
// a game whose death captured nothing leaves the last picture in place.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"

enum class GameState : int32_t;

namespace Korvo {

enum class SharedImageType { PNG = 0, GIF = 1, Both = 2 };

class ScreenshotSharer : public eng::Component {
 public:
  static ScreenshotSharer* Instance;

  bool disableSharing = false;
  SharedImageType sharedImageFormat = SharedImageType::PNG;
  // A catch's picture waits until the keeper has hold of the animal, so it shows who
  // caught it; a crash's is taken in the blast.
  float crashShotDelay = 0.16f;
  float catchShotDelay = 1.0f;
  // RGB, no alpha, no mipmaps; null until the first capture.
  eng::TexturePtr CapturedScreenshot;

  // Raised when a capture finished (true) or found nothing to draw with (false).
  static eng::Event<bool> Captured;
  int CaptureCount() const { return captures_; }

  ScreenshotSharer() = default;
  ScreenshotSharer(const ScreenshotSharer&) = default;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  eng::Routine CRCaptureScreenshot(float delay = 0.16f);

 private:
  void PlayerController_PlayerDied(bool IsTanker);
  void GameManager_GameStateChanged(GameState newState, GameState oldState);
  bool isInstance_ = false;
  int captures_ = 0;
};

}  // namespace Korvo
