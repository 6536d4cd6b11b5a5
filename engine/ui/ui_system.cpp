/*
 * Turns the canvas trees into a flat list of placed graphics, which both drawing and hit testing
 * read. Layout walks each outermost canvas through Visit and fills nodes_ from back to front;
 * BuildDrawList goes through it forward to make quads, and Raycast goes backward to find the
 * topmost hit. Frame lays out before it handles clicks and presses, so they meet current
 * positions. Render registers the overlay pass or, when headless, marks a layout as due, which the
 * readers settle through LayoutIfDue.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_gl_state.h"

namespace eng {

namespace {
constexpr int64_t kMouseSource = INT64_MIN;  // no finger has this id
}

UiSystem::UiSystem(World& world) : world_(world) {
  world.GetSystem<InputSystem>();
  // Made now rather than from a click handler that first shows an animated panel or
  // starts a tween: a system made while the world walks its systems upsets the walk.
  world.GetSystem<AnimationSystem>();
  world.GetSystem<TweenSystem>();
  // Names are only queued here; Frame clicks them after its layout. The handler captures `this`,
  // so the destructor must unsubscribe it.
  clickToken_ = Input::ClickRequested().Subscribe([this](const std::string& name) { clicks_.push_back(name); });
  // Layout clears these vectors but keeps their capacity, so usual frames need not allocate.
  nodes_.reserve(256);
  tints_.reserve(64);
  list_.vertices.reserve(4096);
}

UiSystem::~UiSystem() { Input::ClickRequested().Unsubscribe(clickToken_); }

vec2 UiSystem::ScreenSize() const {
  // Both sides must be positive, so setting 0 by 0 returns to the window's size.
  if (override_.x > 0 && override_.y > 0) return vec2(override_);
  if (Window* w = Window::Current(); w && w->IsOpen() && w->Width() > 0 && w->Height() > 0)
    return vec2(float(w->Width()), float(w->Height()));
  return vec2(Input::ScreenSize());
}

vec2 UiSystem::CurrentScreenSize() {
  if (World* w = World::CurrentOrNull())
    if (UiSystem* s = w->FindSystem<UiSystem>()) return s->ScreenSize();
  return vec2(Input::ScreenSize());
}

void UiSystem::Add(Canvas* c) {
  // A canvas listed twice would be laid out and drawn twice.
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Remove(Canvas* c) { canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), c), canvases_.end()); }

// --- layout ------------------------------------------------------------------------------

void UiSystem::Layout() {
  layoutDue_ = false;
  ++layouts_;
  nodes_.clear();
  tints_.clear();
  // Lower sorting orders first; equal ones in the order they were enabled.
  // (An insertion sort: stable, in place, and the list is short and nearly sorted.)
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
  const vec2 screen = ScreenSize();
  for (Canvas* c : canvases_) {
    GameObject* go = c->gameObject();
    // A canvas inside another canvas is drawn as part of that one.
    const Transform* p = go->transform().Parent();
    if (p && p->gameObject()->GetComponentInParent<Canvas>()) continue;
    // k is pixels per canvas unit: a 1600 by 900 screen at k = 2 gives the root a rect of 800 by
    // 450 units.
    const float k = c->ScaleFactorFor(screen);
    const mat3 toScreen(vec3(k, 0, 0), vec3(0, k, 0), vec3(0, 0, 1));
    Visit(go, toScreen, UiRect{vec2(0.0f), screen / k}, true);
  }
  // Button tints reach graphics wherever they sit.
  for (const auto& [g, tint] : tints_)
    for (Node& n : nodes_)
      if (n.graphic == g) n.tint = tint;
}

// Places one object, then its children, in the parent's units. Parents enter nodes_ before their
// children and earlier siblings before later ones, which sets the drawing order. An inactive
// object ends its whole branch; one without a RectTransform hands its parent's rect and matrix on
// unchanged.
void UiSystem::Visit(GameObject* go, const mat3& parentToScreen, const UiRect& parentRect, bool root) {
  if (!go->ActiveInHierarchy()) return;
  mat3 toScreen = parentToScreen;
  UiRect rect = parentRect;
  if (root) {
    // the canvas itself: set up by Layout
  } else if (RectTransform* rt = go->GetComponent<RectTransform>()) {
    // Anchors that span the parent stretch with it: parent width 800, anchors 0 to 1 and sizeDelta
    // -20 give 780. Equal anchors leave sizeDelta as the size.
    const vec2 size = parentRect.Size() * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    const vec2 anchorMin = parentRect.min + parentRect.Size() * rt->anchorMin;
    const vec2 anchorMax = parentRect.min + parentRect.Size() * rt->anchorMax;
    const vec2 pivotPos = anchorMin + (anchorMax - anchorMin) * rt->pivot + rt->anchoredPosition;
    const Transform& tf = go->transform();
    const quat q = tf.LocalRotation();
    const vec3 s = tf.LocalScale();
    // The rotated axes are flattened to x and y, so a turn about the X or Y axis shows as
    // foreshortening.
    const vec2 ax = vec2(q * vec3(1, 0, 0)) * s.x, ay = vec2(q * vec3(0, 1, 0)) * s.y;
    const mat3 local(vec3(ax, 0), vec3(ay, 0), vec3(pivotPos, 1));
    toScreen = parentToScreen * local;
    // The local origin is the pivot: width 100 with pivot 0.25 spans -25 to 75. Children's anchors
    // are measured in this rect.
    rect = UiRect{-rt->pivot * size, (vec2(1.0f) - rt->pivot) * size};
    rt->toScreen_ = toScreen;
    rt->rect_ = rect;
  }
  if (Graphic* g = go->GetComponent<Graphic>(); g && g->IsActiveAndEnabled())
    nodes_.push_back(Node{g, toScreen, rect, vec4(1.0f)});
  // Tints wait until the walk is over, because a button's target may be visited before the button
  // or sit in another branch.
  if (Button* b = go->GetComponent<Button>(); b && b->IsActiveAndEnabled())
    if (Graphic* t = b->Target())
      tints_.emplace_back(t, !b->interactable ? b->disabledColor : b->pressed_ ? b->pressedColor : b->normalColor);
  const auto& kids = go->transform().Children();
  for (size_t i = 0; i < kids.size(); ++i) Visit(kids[i]->gameObject(), toScreen, rect, false);
}

const UiDrawList& UiSystem::BuildDrawList() {
  LayoutIfDue();
  list_.Clear();
  for (const Node& n : nodes_) {
    GameObject* go = n.graphic->gameObject();
    if (Shadow* sh = go->GetComponent<Shadow>(); sh && sh->IsActiveAndEnabled()) {
      // The same shape again, behind, in the shadow's colour.
      const vec4 keep = n.graphic->color;
      const bool keepOutline = [&] {
        if (auto* t = dynamic_cast<Text*>(n.graphic)) return t->outline;
        return false;
      }();
      // The alphas multiply, so a shadow fades with its graphic: 0.5 times 0.5 gives 0.25.
      // Populate reads the graphic's own fields, hence the temporary change, which must be undone
      // before the real shape is added below.
      n.graphic->color = vec4(vec3(sh->effectColor), sh->effectColor.a * keep.a);
      if (auto* t = dynamic_cast<Text*>(n.graphic)) t->outline = false;
      n.graphic->Populate(list_, n.toScreen, n.rect, vec4(1.0f), sh->effectDistance);
      n.graphic->color = keep;
      if (auto* t = dynamic_cast<Text*>(n.graphic)) t->outline = keepOutline;
    }
    n.graphic->Populate(list_, n.toScreen, n.rect, n.tint, vec2(0.0f));
  }
  return list_;
}

// --- pointer -----------------------------------------------------------------------------

Graphic* UiSystem::Raycast(vec2 screen) const {
  LayoutIfDue();
  // Last drawn is topmost, so the search runs backward and the first hit wins.
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    if (!n.graphic->raycastTarget || !n.graphic->IsActiveAndEnabled()) continue;
    // A graphic scaled to zero has no inverse matrix and cannot be hit.
    if (std::fabs(glm::determinant(n.toScreen)) < 1e-12f) continue;
    // Taking the point into the graphic's own units lets a rotated or scaled rect be tested as a
    // plain box.
    const vec2 local = vec2(glm::inverse(n.toScreen) * vec3(screen, 1.0f));
    if (n.rect.Contains(local)) return n.graphic;
  }
  return nullptr;
}

Button* UiSystem::ButtonAt(vec2 screen) const {
  Graphic* g = Raycast(screen);
  if (!g) return nullptr;
  // A label or icon inside a button counts as the button, so the search climbs from the graphic
  // hit. The nearest enabled button decides: if it is not interactable the answer is null, even
  // with another button above it. A canvas ends the climb after its own button has been checked.
  for (const Transform* t = &g->transform(); t; t = t->Parent()) {
    GameObject* o = t->gameObject();
    if (Button* b = o->GetComponent<Button>(); b && b->IsActiveAndEnabled()) return b->interactable ? b : nullptr;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

void UiSystem::Press(Button* b, int64_t source) {
  if (!b) return;
  pressed_ = b;
  pressSource_ = source;
  b->pressed_ = true;
}

void UiSystem::HandlePointer() {
  // Ends the press before clicking, so a click handler runs with nothing held. The click counts
  // only if the pointer is still over the button that was pressed.
  auto release = [&](vec2 at, bool click) {
    Button* b = pressed_.Get();
    pressed_.Reset();
    if (!b) return;
    b->pressed_ = false;
    if (click && ButtonAt(at) == b) b->Click();
  };
  if (pressed_ && !pressed_->IsActiveAndEnabled()) pressed_.Reset();  // hidden while held
  for (const Touch& t : Input::Touches()) {
    // The first press holds until its own source ends it; other fingers and the mouse are ignored
    // meanwhile. A cancelled touch releases without a click.
    if (t.phase == TouchPhase::Began && !pressed_) Press(ButtonAt(t.position), t.fingerId);
    else if ((t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) && pressed_ &&
             pressSource_ == t.fingerId)
      release(t.position, t.phase == TouchPhase::Ended);
  }
  const vec2 mouse(Input::MousePosition());
  if (Input::GetMouseButtonDown(0) && !pressed_) Press(ButtonAt(mouse), kMouseSource);
  if (Input::GetMouseButtonUp(0) && pressed_ && pressSource_ == kMouseSource) release(mouse, true);
}

void UiSystem::Frame(float) {
  Layout();
  if (!clicks_.empty()) {
    std::vector<std::string> names;
    // Swapped out first, so a name queued by a click handler waits for the next frame and does not
    // disturb this loop.
    names.swap(clicks_);
    for (const std::string& n : names) {
      GameObject* go = world_.Find(n);
      Button* b = go ? go->GetComponent<Button>() : nullptr;
      if (!b) LogWarning("scripted click: no active button named '%s'", n.c_str());
      else if (!b->Click()) LogWarning("scripted click: button '%s' is not interactable", n.c_str());
    }
  }
  HandlePointer();
}

void UiSystem::Render() {
  RenderSystem* rs = world_.FindSystem<RenderSystem>();
  // The pass is added once, when a renderer is first found; a nonzero overlayId_ marks it as done.
  if (rs && !overlayId_) overlayId_ = rs->AddOverlayPass([this](int w, int h) { Draw(w, h); });
  if (!rs || rs->Headless()) {
    // Nothing to draw on: the layout the drawing would make is made when something
    // reads it (pointer input hits by it, tests and tools look at it), and the draw
    // list too, unless nobody asks for counts.
    layoutDue_ = true;
    // BuildDrawList settles the layout just marked as due, so counts are current at once.
    if (!rs || rs->HeadlessCounting()) BuildDrawList();
    drawCalls_ = 0;
  }
}

}  // namespace eng
