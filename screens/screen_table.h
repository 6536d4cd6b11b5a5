#pragma once
// The screens of the game scene, one row each: its object (a UIManager field), how
// high it lies when it shows, the button Enter presses on it, whether its buttons
// take the arrows, and what the back key does over it. The trace lists the showing
// rows in table order.
#include <array>
#include <span>

#include "engine/core/object.h"

class UIManager;
namespace eng {
class GameObject;
}

struct ScreenRow {
  using Field = eng::Ref<eng::GameObject> UIManager::*;
  using Action = void (UIManager::*)();
  // The button named `name` somewhere below `in`; with no name, `in`'s own button.
  struct Press {
    Field in = nullptr;
    const char* name = nullptr;
  };
  // What the arrows do while it shows: move between its buttons when it is the top
  // layer, nothing (play, the tutorial, the carousel read them), or, on the base,
  // move between the base's buttons when nothing above takes them.
  enum class Focus { None, Layer, Blocks, Base };

  const char* name;  // the field's name
  Field object;
  int height = 0;       // over what it shows: the highest showing row decides Enter and the arrows
  bool modal = false;   // showing, it decides Enter even when it has no button to press
  std::array<Press, 2> enter{};  // tried in order
  Focus focus = Focus::None;
  Action back = nullptr;  // the back key while it shows; none: the flow's (BackButtonAction)
};

// In table order.
std::span<const ScreenRow> ScreenRows();
// The rows with a height, highest first.
std::span<const ScreenRow* const> ScreensTopFirst();
