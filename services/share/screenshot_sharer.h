#pragma once
// Takes the picture of a death: 0.16 s after a tanker crash (1 s after a catch) the camera tagged "Camera"
// draws the game view once into a render target of the screen's size, and the
// picture is read back without stalling the frame (a pixel buffer read, taken in a
// frame or two later) into CapturedScreenshot (made at the first capture's size and
// reused). The game-over screen hands it to the share panel. Kept through scene loads;
// a game whose death captured nothing leaves the last picture in place.
//
// In a window it also records the clip: the last three seconds of play, held at the
// death, made into an animated GIF when the share panel asks (ClipRecorder).
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/event/event.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"
#include "engine/core/service_registry.h"

namespace eng {
class ClipRecorder;
struct ClipResult;
}  // namespace eng

enum class GameState : int32_t;  // game/core/game_state.h

namespace Korvo {

enum class SharedImageType { PNG = 0, GIF = 1, Both = 2 };

class ScreenshotSharer : public eng::Component {
 public:
  static ScreenshotSharer* Instance() { return eng::Services::Get<ScreenshotSharer>(); }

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

  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  eng::Routine CRCaptureScreenshot(float delay = 0.16f);

  // Whether windowed runs record clips (the program's --no-clips turns it off).
  static bool RecordClips;
  // A clip of the last death is held and can be made.
  bool ClipAvailable() const;
  // Makes the held clip; `done` runs on the game's thread when the GIF is in memory.
  // False when there is no clip to make (or one is being made).
  bool MakeClip(std::function<void(eng::ClipResult)> done);
  eng::ClipRecorder* Clips() const { return clips_.get(); }

  ScreenshotSharer();
  ~ScreenshotSharer() override;
  // Copies the settings (every public field above); a copy records no clip and reads
  // nothing of its own. A new setting needs its line there.
  ScreenshotSharer(const ScreenshotSharer&);

 private:
  void StartClips();
  void StopClips();
  eng::Routine StartClipsEarly();
  void PlayerController_PlayerDied(bool IsTanker);
  void GameManager_GameStateChanged(GameState newState, GameState oldState);
  bool isInstance_ = false;
  int captures_ = 0;
  std::unique_ptr<eng::ClipRecorder> clips_;
  int clipPass_ = 0;
};

}  // namespace Korvo
