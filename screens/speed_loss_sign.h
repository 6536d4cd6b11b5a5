#pragma once
// The sign of a squash's cost: "-2.5 SPEED" pops up over the animal in red, rises and
// fades in `seconds`. Hidden outside play.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/event/event.h"

namespace eng {
class Text;
}

class SpeedLossSign : public eng::Component {
 public:
  eng::Ref<eng::Text> label;
  float seconds = 0.9f;
  float rise = 160;  // reference pixels over its life

  // The sign's text for `lost` units of speed: "-2.5 SPEED".
  static std::string Format(float lost);
  void Show(float lost);
  bool Showing() const { return left_ > 0; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnFrame() override;

 private:
  float left_ = 0;
  eng::vec2 home_{0.0f};
  bool homeSet_ = false;
  eng::EventToken slowed_ = 0;
};
