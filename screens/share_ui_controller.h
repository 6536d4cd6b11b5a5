#pragma once
// The share panel of the game-over screen: the death's picture fitted into its
// frame at the picture's aspect, a format switch, Share through the share sheet with
// the outcome in the status bar, and the close button (the screens' HideShareUI).
// CLIP makes the last three seconds before the death into an animated GIF (off the
// frame) and shares it like the picture; with no clip recorded (no window, clips
// off) it shows the no-clip message.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"
#include "engine/routine/routine.h"

namespace eng {
class Image;
class RectTransform;
class Text;
}  // namespace eng

class ShareUIController : public eng::Component {
 public:
  enum class ScaleMode { AutoHeight = 0, AutoWidth = 1 };
  enum class ImageFormat { GIF = 0, PNG = 1 };

  // The picture to show and share; the screens set it just before showing the panel,
  // and a picture taken while the panel shows (a slow frame rate makes the death's
  // capture come after it) takes its place.
  eng::TexturePtr ImgTex;

  // --- scene objects ---
  eng::Ref<eng::GameObject> container;  // the frame of the picture
  eng::Ref<eng::GameObject> modal, mask;
  eng::Ref<eng::Image> staticImage;
  eng::Ref<eng::GameObject> noImageMsg, clipPlayer, noClipMsg, toolbar, statusbar;
  eng::Ref<eng::GameObject> gifButton, pngButton;
  eng::Ref<eng::GameObject> logo1, logo2;
  eng::Ref<eng::Text> statusText;  // the status bar's line

  ScaleMode scaleMode = ScaleMode::AutoHeight;
  eng::vec4 buttonEnableColor{1.0f};
  eng::vec4 buttonDisableColor{0.5f, 0.5f, 0.5f, 1.0f};
  ImageFormat ImageType = ImageFormat::PNG;

  // The file name handed to the share sheet.
  static constexpr const char* kShareFileName = "screenshot.png";
  static constexpr const char* kClipFileName = "clip.gif";

  // --- buttons ---
  void SwitchFormat();
  void Share();
  // Makes and shares the clip of the death.
  void ShareClip();
  bool MakingClip() const { return makingClip_; }

  // Raised with the file (or place) of each picture shared (the trace listens).
  static eng::Event<const std::string&> Shared;

  // What the last Share did (status bar, trace, tests).
  const std::string& LastStatus() const { return status_; }
  const std::string& LastSharedFile() const { return sharedFile_; }

  ShareUIController() = default;
  ShareUIController(const ShareUIController&) = default;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  void LoadImage();
  void PictureTaken(bool taken);
  eng::Routine ClipRoutine();
  void SetStatus(const std::string& line);

  eng::Ref<eng::Image> gifImage_, pngImage_;
  eng::Ref<eng::RectTransform> frame_;
  std::string status_, sharedFile_;
  bool makingClip_ = false;
};
