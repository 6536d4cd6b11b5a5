#pragma once
// The reward panel: a gift box that shakes, bursts and gives way to the amount,
// counted up with a tick per coin, then a congratulation. It only shows the amount:
// the coins were stored when the reward was granted. While the animation runs the
// panel ignores a second reward and its close button.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"

namespace Korvo {

class RewardUIController : public eng::Component {
 public:
  eng::Ref<eng::GameObject> animatedGiftBox;
  eng::Ref<eng::GameObject> congratsText, sunburst, reward;
  eng::Ref<eng::Text> rewardText;
  bool isRewarding = false;

  // Starts the animation for that amount unless one is running.
  void Reward(int rewardValue);
  // Hides the panel unless the animation is running.
  void Close();

 private:
  eng::Routine CRPlayRewardAnim(int rewardValue);
  std::string count_;
};

}  // namespace Korvo
