#pragma once
// Small static helpers behind menu buttons: the click sound and the outside links.
namespace Korvo {

class Utilities {
 public:
  Utilities() = delete;

  // The button sound, through the sound service (nothing when it is absent).
  static void ButtonClickSound();
  // The game's store page: the app store link on iOS, the play store link on
  // Android, nothing elsewhere. False when nothing was opened.
  static bool RateApp();
  static bool OpenSocialPage();
  static bool OpenMicroblogPage();
};

}  // namespace Korvo
