#pragma once
// Things a canvas draws. A Graphic fills its RectTransform's rectangle; the UI
// system collects quads from every active graphic in hierarchy order (a parent
// before its children, later siblings on top) into one draw list.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace eng {

struct UiVertex {
  vec2 position;  // window pixels, bottom-left origin
  vec2 uv;
  vec4 color;
};

// Consecutive triangles that share a texture (null: plain colour).
struct UiBatch {
  Texture* texture = nullptr;
  uint32_t first = 0, count = 0;  // vertices
};

class UiDrawList {
 public:
  void Clear() {
    vertices.clear();
    batches.clear();
  }
  // A quad from four corners (bottom-left, top-left, top-right, bottom-right) and
  // the matching texture coordinates.
  void Quad(Texture* texture, const vec2 (&corners)[4], const vec2 (&uvs)[4], vec4 color);
  // An axis-aligned quad in element space, mapped through `toScreen`.
  void Rect(Texture* texture, const mat3& toScreen, vec2 min, vec2 max, vec2 uvMin, vec2 uvMax, vec4 color);

  std::vector<UiVertex> vertices;
  std::vector<UiBatch> batches;
};

class Graphic : public Component {
 public:
  vec4 color{1.0f};
  // Whether the pointer can hit it (and so press a button on it or above it).
  bool raycastTarget = true;

  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }
  vec4 Color() const { return color; }
  void SetColor(vec4 c) { color = c; }

  // Adds this graphic's quads, with every colour multiplied by `tint`, offset by
  // `offset` pixels (a shadow draws the same shape again).
  virtual void Populate(UiDrawList& out, const mat3& toScreen, const UiRect& rect, vec4 tint, vec2 offset) = 0;
};

// Part of a texture, in its pixels counted from the top-left corner.
struct Sprite {
  TexturePtr texture;
  vec2 min{0.0f}, size{0.0f};  // size 0 = the whole texture
  static std::shared_ptr<Sprite> Whole(TexturePtr t) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(t);
    return s;
  }
  vec2 PixelSize() const;
};
using SpritePtr = std::shared_ptr<Sprite>;

class Image : public Graphic {
 public:
  SpritePtr sprite;  // null: a plain colour rectangle
  // Keep the sprite's width:height inside the rectangle (centred, letterboxed).
  bool preserveAspect = false;
  // Nine-slice: the sprite's edges this many sprite pixels wide (left, bottom,
  // right, top) keep their size, drawn at `borderScale` reference pixels per sprite
  // pixel, while the middle stretches. Rounded panels of any size from one texture.
  // All zero: the sprite stretches as a whole.
  vec4 border{0.0f};
  float borderScale = 1.0f;

  void SetTexture(TexturePtr t) { sprite = t ? Sprite::Whole(std::move(t)) : nullptr; }
  // The rectangle's size set to the sprite's own pixel size.
  void SetNativeSize();
  void Populate(UiDrawList& out, const mat3& toScreen, const UiRect& rect, vec4 tint, vec2 offset) override;
};

// Draws the graphic on the same object once more, behind it, shifted and in one colour.
class Shadow : public Component {
 public:
  vec4 effectColor{0.0f, 0.0f, 0.0f, 0.5f};
  vec2 effectDistance{4.0f, -4.0f};  // reference pixels
  vec4 EffectColor() const { return effectColor; }
  void SetEffectColor(vec4 c) { effectColor = c; }
};

}  // namespace eng
