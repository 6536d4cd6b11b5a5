/*
 * Turns images into coloured, textured triangles in window pixels. Image::Populate works out
 * rectangles in element space and their texture coordinates, Rect maps the corners through the
 * element's matrix, and Quad appends the vertices and extends or opens a batch. Vertex order is
 * drawing order, so what is added later lies on top.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"

#include <algorithm>

namespace eng {

void UiDrawList::Quad(Texture* texture, const vec2 (&c)[4], const vec2 (&uv)[4], vec4 color) {
  if (color.a <= 0.0f) return;  // fully transparent: nothing to draw
  // Only the last batch can grow, as joining an earlier one would change what overlaps what. Quads
  // with textures A, A, B, A make three batches of 12, 6 and 6 vertices.
  if (batches.empty() || batches.back().texture != texture)
    batches.push_back(UiBatch{texture, uint32_t(vertices.size()), 0});
  static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kOrder) vertices.push_back(UiVertex{c[i], uv[i], color});
  batches.back().count += 6;
}

void UiDrawList::Rect(Texture* texture, const mat3& m, vec2 mn, vec2 mx, vec2 uvMin, vec2 uvMax, vec4 color) {
  // The third component of 1 makes the matrix's translation apply.
  auto at = [&](float x, float y) { return vec2(m * vec3(x, y, 1.0f)); };
  const vec2 corners[4] = {at(mn.x, mn.y), at(mn.x, mx.y), at(mx.x, mx.y), at(mx.x, mn.y)};
  const vec2 uvs[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
  Quad(texture, corners, uvs, color);
}

vec2 Sprite::PixelSize() const {
  if (size.x > 0 && size.y > 0) return size;
  return texture ? vec2(float(texture->Width()), float(texture->Height())) : vec2(0.0f);
}

void Image::SetNativeSize() {
  if (!sprite) return;
  if (auto* r = gameObject()->GetComponent<RectTransform>()) r->SetSize(sprite->PixelSize());
}

void Image::Populate(UiDrawList& out, const mat3& toScreen, const UiRect& rect, vec4 tint, vec2 offset) {
  Texture* tex = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  vec2 mn = rect.min, mx = rect.max;
  vec2 uvMin(0.0f), uvMax(1.0f);  // uv (0, 0) is a texture's bottom-left
  if (tex) {
    const vec2 texSize(float(tex->Width()), float(tex->Height()));
    const vec2 px = sprite->PixelSize();
    // A 64 x 64 sprite at (64, 0) in a 256 x 256 texture gets uvMin (0.25, 0.75) and uvMax (0.5,
    // 1).
    if (texSize.x > 0 && texSize.y > 0) {
      // Sprite regions count rows from the top.
      uvMin = vec2(sprite->min.x / texSize.x, 1.0f - (sprite->min.y + px.y) / texSize.y);
      uvMax = vec2((sprite->min.x + px.x) / texSize.x, 1.0f - sprite->min.y / texSize.y);
    }
    if (preserveAspect && px.x > 0 && px.y > 0 && rect.Width() > 0 && rect.Height() > 0) {
      const float aspect = px.x / px.y;
      vec2 size = rect.Size();
      // The axis with room to spare shrinks: a 200 x 100 sprite in a 300 x 300 rectangle has
      // aspect 2, so it is drawn 300 x 150.
      if (size.x / size.y > aspect) size.x = size.y * aspect;
      else size.y = size.x / aspect;
      const vec2 c = rect.Center();
      mn = c - size * 0.5f;
      mx = c + size * 0.5f;
    }
  }
  // Requiring tex here also guarantees that sprite is set for the slicing code below.
  const bool sliced = tex && !preserveAspect && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
  if (!sliced) {
    out.Rect(tex, toScreen, mn + offset, mx + offset, uvMin, uvMax, color * tint);
    return;
  }
  // Three columns and three rows; a rectangle smaller than its borders shrinks them
  // evenly so the corners never overlap.
  const vec2 px = sprite->PixelSize();
  const vec2 uvPerPx = (uvMax - uvMin) / px;
  float l = border.x * borderScale, b = border.y * borderScale, r = border.z * borderScale, t = border.w * borderScale;
  const vec2 size = mx - mn;
  // With l = r = 60 in a width of 90, k is 0.75 and both become 45, leaving no middle column. The
  // second test avoids dividing by zero.
  if (l + r > size.x && l + r > 0) {
    const float k = size.x / (l + r);
    l *= k, r *= k;
  }
  if (b + t > size.y && b + t > 0) {
    const float k = size.y / (b + t);
    b *= k, t *= k;
  }
  const float xs[4] = {mn.x, mn.x + l, mx.x - r, mx.x};
  const float ys[4] = {mn.y, mn.y + b, mx.y - t, mx.y};
  // Texture cuts use the unscaled border, so borderScale and the shrinking above resize the edges
  // without cropping them.
  const float us[4] = {uvMin.x, uvMin.x + border.x * uvPerPx.x, uvMax.x - border.z * uvPerPx.x, uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + border.y * uvPerPx.y, uvMax.y - border.w * uvPerPx.y, uvMax.y};
  const vec4 c = color * tint;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Skips columns and rows with no extent, such as a side whose border is 0.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      out.Rect(tex, toScreen, vec2(xs[i], ys[j]) + offset, vec2(xs[i + 1], ys[j + 1]) + offset, vec2(us[i], vs[j]),
               vec2(us[i + 1], vs[j + 1]), c);
    }
}

}  // namespace eng
