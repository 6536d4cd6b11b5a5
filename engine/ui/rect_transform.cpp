/*
 * Computes element rectangles from anchors and answers screen-space queries from the last layout.
 * GetRect and SetSize walk the hierarchy on each call, whereas the screen functions call LaidOut
 * first and then read the stored matrix and rectangle. A change to the anchors therefore shows in
 * GetRect at once.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace eng {

void RectTransform::Place(vec2 anchor, vec2 position, vec2 size, vec2 pivotAt) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
}

void RectTransform::Stretch(float margin) {
  anchorMin = vec2(0.0f);
  anchorMax = vec2(1.0f);
  anchoredPosition = vec2(0.0f);
  // Under full-span anchors sizeDelta is added to the parent's size, so a margin of 20 in a 1080
  // wide parent leaves 1040.
  sizeDelta = vec2(-2.0f * margin);
  pivot = vec2(0.5f);
}

// The canvas test comes first, so an object with both components yields the canvas's root
// rectangle. With neither found up to the root, the result is empty.
UiRect ParentRectOf(const GameObject* go) {
  for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->Parent()) {
    const GameObject* o = t->gameObject();
    if (const Canvas* c = o->GetComponent<Canvas>()) return c->RootRect();
    if (const RectTransform* r = o->GetComponent<RectTransform>()) return r->GetRect();
  }
  return UiRect{vec2(0.0f), vec2(0.0f)};
}

// Recurses through ParentRectOf up to the canvas, so the cost grows with depth. A size of 100 with
// pivot 0.25 spans -25 to 75.
UiRect RectTransform::GetRect() const {
  const Transform* p = transform().Parent();
  const UiRect parent = p ? ParentRectOf(p->gameObject()) : UiRect{};
  const vec2 size = parent.Size() * (anchorMax - anchorMin) + sizeDelta;
  return UiRect{-pivot * size, (vec2(1.0f) - pivot) * size};
}

void RectTransform::SetSize(vec2 size) {
  const Transform* p = transform().Parent();
  const UiRect parent = p ? ParentRectOf(p->gameObject()) : UiRect{};
  sizeDelta = size - parent.Size() * (anchorMax - anchorMin);
}

void RectTransform::LaidOut() const {
  if (const GameObject* go = gameObject())
    if (const UiSystem* ui = go->GetWorld().FindSystem<UiSystem>()) ui->LayoutIfDue();
}

const mat3& RectTransform::LocalToScreen() const {
  LaidOut();
  return toScreen_;
}

std::array<vec2, 4> RectTransform::ScreenCorners() const {
  LaidOut();
  auto at = [&](vec2 p) { return vec2(toScreen_ * vec3(p, 1.0f)); };
  return {at(rect_.min), at({rect_.min.x, rect_.max.y}), at(rect_.max), at({rect_.max.x, rect_.min.y})};
}

bool RectTransform::ScreenPointToLocal(vec2 screen, vec2& local) const {
  LaidOut();
  // A collapsed matrix has no inverse; `local` is left unwritten, so callers must check the result
  // before reading it.
  if (std::fabs(glm::determinant(toScreen_)) < 1e-12f) return false;  // scaled to nothing
  local = vec2(glm::inverse(toScreen_) * vec3(screen, 1.0f));
  return true;
}

bool RectTransform::ContainsScreenPoint(vec2 screen) const {
  vec2 local;
  return ScreenPointToLocal(screen, local) && rect_.Contains(local);
}

}  // namespace eng
