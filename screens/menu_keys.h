#pragma once
// The keys of the menus (keyboard and pad): the arrows move a focus ring between
// the buttons of the screen on top, Enter presses the focused button or else the
// screen's main one, P pauses during play, and the back key runs the action of the
// screen in view. The screens table says which screen is on top and what it takes.
#include <vector>

#include "engine/core/object.h"

class UIManager;
namespace eng {
class Button;
class GameObject;
}  // namespace eng

class MenuKeys {
 public:
  // A ring drawn around the focused button (a scene reference).
  eng::Ref<eng::GameObject> focusRing;

  // The arrows, Enter and P of this frame.
  void Read(UIManager& u);
  // The back key (Escape) of this frame.
  void ReadBackKey(UIManager& u);
  // A screen opened over the focused button this frame takes the ring away at once.
  void DropCoveredFocus(UIManager& u);
  // The button that Enter presses on the screen in view; null when none.
  eng::Button* MainButton(const UIManager& u) const;
  // Null until an arrow is pressed on a menu.
  eng::Button* Focused() const { return focused_.Get(); }

 private:
  void ReadNavigation(UIManager& u);
  // The screen whose buttons take the focus and Enter: the topmost one in view;
  // null in play, under the tutorial, in the countdown and in the character view.
  eng::GameObject* FocusLayer(const UIManager& u) const;
  bool InFocusLayer(const UIManager& u, const eng::Button* b) const;
  void Focusable(const UIManager& u, std::vector<eng::Button*>& out) const;
  void SetFocus(eng::Button* b);

  eng::Ref<eng::Button> focused_;
};
