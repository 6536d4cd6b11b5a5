/*
 * Each builder adds one component to an object, fills it in and returns it, so a caller can chain
 * an element with a label or picture and adjust the result afterwards.
 */
#include "content/panel_parts.h"

#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"

using namespace eng;

namespace panel_parts {

GameObject* Element(World& w, const char* name, GameObject* parent, vec2 anchor, vec2 pos, vec2 size) {
  GameObject* go = w.CreateObject(name, parent);
  go->AddComponent<RectTransform>()->Place(anchor, pos, size);
  return go;
}

Text* Label(GameObject* go, const std::string& s, float size, vec4 color, bool wrap) {
  auto* t = go->AddComponent<Text>();
  t->text = s;
  t->font = Font::Default(true);
  t->fontSize = size;
  t->color = color;
  t->alignment = TextAnchor::MiddleCenter;
  t->wrap = wrap;
  t->outline = true;
  t->outlineColor = ui_art::kInk;
  // The outline grows with the text: size 40 gets a width of 2.8.
  t->outlineWidth = size * 0.07f;
  return t;
}

Image* Picture(GameObject* go, const TexturePtr& tex, vec4 color) {
  auto* img = go->AddComponent<Image>();
  img->SetTexture(tex);
  img->color = color;
  return img;
}

}  // namespace panel_parts
