/*
 * Builds UI objects under a given parent, which must not be null, and returns the component a
 * caller is likely to adjust next. Node creates and pins the object, Box and Label add a graphic
 * to it, and MakeButton adds a Button to a Box.
 */
#include "engine/ui/ui_build.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace eng::ui {

GameObject* Node(GameObject* parent, const char* name, vec2 anchor, vec2 position, vec2 size) {
  GameObject* go = parent->GetWorld().CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Place(anchor, position, size);
  return go;
}

Image* Box(GameObject* parent, const char* name, vec2 anchor, vec2 position, vec2 size, vec4 color) {
  auto* img = Node(parent, name, anchor, position, size)->AddComponent<Image>();
  img->color = color;
  return img;
}

Image* Stretched(GameObject* parent, const char* name, vec4 color, float margin) {
  // Node would pin the object to a single point, so the stretched one is created directly.
  GameObject* go = parent->GetWorld().CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Stretch(margin);
  auto* img = go->AddComponent<Image>();
  img->color = color;
  return img;
}

Text* Label(GameObject* parent, const char* name, std::string text, vec2 anchor, vec2 position, vec2 size,
            float fontSize, TextAnchor alignment, vec4 color) {
  auto* t = Node(parent, name, anchor, position, size)->AddComponent<Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->alignment = alignment;
  t->color = color;
  return t;
}

Button* MakeButton(GameObject* parent, const char* name, std::string label, vec2 anchor, vec2 position, vec2 size,
                   vec4 color, std::function<void()> onClick, float fontSize) {
  Image* img = Box(parent, name, anchor, position, size, color);
  auto* b = img->gameObject()->AddComponent<Button>();
  // An empty function is not registered, so a click never tries to call it.
  if (onClick) b->AddListener(std::move(onClick));
  if (!label.empty()) {
    GameObject* l = parent->GetWorld().CreateObject("Label", img->gameObject());
    // Insets the label by 8 on each side: a 140 x 140 button leaves it 124 x 124.
    l->AddComponent<RectTransform>()->Stretch(8);
    // Text turns raycastTarget off by default, so the pointer hits the button's Image and not the
    // label.
    auto* t = l->AddComponent<Text>();
    t->text = std::move(label);
    t->fontSize = fontSize;
    t->alignment = TextAnchor::MiddleCenter;
    t->wrap = false;
  }
  return b;
}

}  // namespace eng::ui
