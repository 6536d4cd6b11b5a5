#pragma once
// The crowd's warning: a red glow along the screen's lower edge that shows once the
// nearest keeper is `far` behind the animal and grows, brightens and beats faster as it
// closes in, full at the catch distance. It pulses unless the player asked for
// reduced motion (then it only grows). Off outside play.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace eng {
class Image;
class RectTransform;
}  // namespace eng
class PlayerController;

class DangerCue : public eng::Component {
 public:
  eng::Ref<PlayerController> player;
  eng::Ref<eng::Image> glow;  // anchored along the bottom edge, pivot at its foot
  float far = 0;              // keepers closer than this light the cue (the tuning's)
  float minHeight = 140, maxHeight = 420;

  // 0 (no danger) to 1 (the nearest keeper is at the catch distance), this frame.
  float Level() const { return level_; }

  void OnFrame() override;

 private:
  float level_ = 0;
  float phase_ = 0;
  std::vector<eng::GameObject*> scratch_;
};
