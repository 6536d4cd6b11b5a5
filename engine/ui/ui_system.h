#pragma once
// Lays out, hit-tests and draws every canvas. Each frame (after the frame hooks and
// animations) it lays the canvases out, then turns the pointer into button presses
// and clicks: the left mouse button and every touch, one press at a time. Drawing
// runs in the renderer's overlay pass, which lays out again as drawn; with no GL
// (headless) that second layout is made when something reads it (a hit test, the
// draw list, a rect's place on screen), so tests see what would be drawn and a frame
// nobody looks at does not pay for it.
//
// Clicks are extra: the game still reads the same raw mouse and touch input.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace eng {

class UiSystem final : public System {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;
  int Order() const override { return 200; }  // after animations, before rendering
  void Frame(float dt) override;
  void Render() override;

  // Window pixels the canvases fill: a size set here (tests), else the open window's
  // drawable, else the size input knows.
  void SetScreenSize(int width, int height) { override_ = glm::ivec2(width, height); }
  vec2 ScreenSize() const;
  static vec2 CurrentScreenSize();

  // Lays out every canvas now (the system does it each frame).
  void Layout();
  // Lays out if the frame's drawing was due to and nobody has read it since.
  void LayoutIfDue() const {
    if (layoutDue_) const_cast<UiSystem*>(this)->Layout();
  }
  // The quads of the last layout in drawing order.
  const UiDrawList& BuildDrawList();
  const UiDrawList& DrawList() const {
    LayoutIfDue();
    return list_;
  }
  int LastDrawCalls() const { return drawCalls_; }
  // Layouts made so far (tests).
  uint64_t LayoutCount() const { return layouts_; }

  // Topmost graphic that takes the pointer at a window point, as last laid out.
  Graphic* Raycast(vec2 screen) const;
  // The button that a press at this point would press (null when none, or when
  // something that is not a button lies on top).
  Button* ButtonAt(vec2 screen) const;

  void Add(Canvas* c);
  void Remove(Canvas* c);

  // Draws the last layout with GL into a window of this many pixels.
  void Draw(int width, int height);

 private:
  struct Node {
    Graphic* graphic;
    mat3 toScreen;
    UiRect rect;
    vec4 tint;
  };
  struct Gl;
  void Visit(GameObject* go, const mat3& parentToScreen, const UiRect& parentRect, bool root);
  void HandlePointer();
  void Press(Button* b, int64_t source);

  World& world_;
  std::vector<Canvas*> canvases_;
  std::vector<Node> nodes_;
  std::vector<std::pair<Graphic*, vec4>> tints_;
  UiDrawList list_;
  std::vector<std::string> clicks_;
  EventToken clickToken_ = 0;
  Ref<Button> pressed_;
  int64_t pressSource_ = 0;
  glm::ivec2 override_{0, 0};
  int overlayId_ = 0, drawCalls_ = 0;
  bool layoutDue_ = false;
  uint64_t layouts_ = 0;
  std::unique_ptr<Gl> gl_;
};

}  // namespace eng
