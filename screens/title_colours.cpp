#include "screens/title_colours.h"

#include "game/core/motion_preference.h"
#include "screens/scene_objects.h"
#include "screens/ui_manager.h"

void TitleColours::Start(UIManager& u) {
  u.StopRoutine(colorCycle_);
  colorCycle_ = u.StartRoutine(DOCOLOR(u));
}

void TitleColours::Restart(UIManager& u) {
  u.StopRoutine(colorCycle_);
  colorTween_.Stop();
  if (IsShowing(u.title)) colorCycle_ = u.StartRoutine(DOCOLOR(u));
}

eng::Routine TitleColours::DOCOLOR(UIManager& u) {
  if (u.ColorArray.empty() || !u.title_shadow) co_return;
  u.title_shadow->effectColor = u.ColorArray[0];
  if (MotionPreference::Reduced()) co_return;  // the title keeps its first colour
  size_t index = 0;
  for (;;) {
    index = (index + 1) % u.ColorArray.size();
    if (eng::Shadow* sh = u.title_shadow.Get()) {
      colorTween_.Stop();
      // The tween is the screens' object's, so the screens outlive it; a pointer-sized
      // setter is kept inside the tween, with no allocation every colour.
      colorTween_ = eng::Tween::Colour(u.gameObject(), sh->effectColor, u.ColorArray[index], u.transition_time,
                                       [ui = &u](eng::vec4 c) {
                                         if (eng::Shadow* s = ui->title_shadow.Get()) s->effectColor = c;
                                       });
    }
    co_await eng::WaitSeconds{u.transition_time};
  }
}
