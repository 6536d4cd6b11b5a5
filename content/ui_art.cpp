/*
 * Paints the interface's pictures in code: buttons, panels, icons, glows and outlined lettering.
 * Each public function makes a cache key from its parameters and gives the asset cache a maker,
 * which returns a texture whose painter runs later, so painters hold their values by copy. Most
 * painters fill a Raster from back to front with shapes given as signed distance functions, while
 * the sunburst, the edge glow and the lettering work out their bytes directly. Lettering measures
 * its text at once, then at painting time draws the glyphs and takes the outline from a distance
 * transform of their coverage.
 */
#include "content/ui_art.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "content/asset_cache.h"
#include "engine/app/log.h"
#include "engine/ui/font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

using eng::vec2;
using eng::vec4;

namespace ui_art {

namespace {

constexpr float kPi = 3.14159265f;

// Off only in tests, which compare block painting with working out every pixel.
std::atomic<bool> g_blockPainting{true};

// A straight-alpha RGBA picture that shapes are painted onto, each given by its
// signed distance in pixels (negative inside), anti-aliased over one pixel.
class Raster {
 public:
  // Even, so that half a block is a whole number of pixels and the sample in Paint falls on the
  // exact centre.
  static constexpr int kBlock = 8;
  // Starts fully transparent.
  Raster(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), vec4(0.0f)) {}
  int W() const { return w_; }
  int H() const { return h_; }

  // Shapes are painted block by block. A distance changes by at most one pixel per
  // pixel (every shape here is built so), so the distance at a block's centre tells
  // when the shape cannot reach the block (nothing to paint) or covers all of it
  // (painted without asking each pixel); only blocks on an edge ask every pixel.
  template <class Sdf>
  void Paint(Sdf&& sdf, vec4 color, float soft = 1.0f) {
    // Read once per shape, so switching it cannot change the method halfway through one.
    const bool blocks = g_blockPainting.load(std::memory_order_relaxed);
    // With blocks off, a single step spans the whole picture and every pixel is asked.
    const int step = blocks ? kBlock : std::max(w_, h_);
    // Centre to corner, and a little for rounding.
    const float reach = float(kBlock) * 0.70711f + 0.01f;
    for (int by = 0; by < h_; by += step)
      for (int bx = 0; bx < w_; bx += step) {
        // Blocks at the right and bottom edges can be cut short; they fail the size test below and
        // go pixel by pixel, as their centre would not be at half a block.
        const int ex = std::min(bx + step, w_), ey = std::min(by + step, h_);
        if (blocks && ex - bx == kBlock && ey - by == kBlock) {
          // Rows are stored from the top but shapes have y up, so the row is flipped: in a picture
          // 64 high the first block's centre is at y = 60.
          const float d = sdf(vec2(float(bx + kBlock / 2), float(h_ - by - kBlock / 2)));
          // `d - reach` is the least distance the block can hold. With reach about 5.67 and soft
          // 1, a block is skipped from d = 6.17 on; the same distance inside fills it whole. A
          // distance function that changed faster than one per pixel would lose parts of its shape
          // here.
          if (d - reach >= 0.5f * soft) continue;
          if (d + reach <= -0.5f * soft) {
            for (int y = by; y < ey; ++y)
              for (int x = bx; x < ex; ++x) Over(px_[size_t(y) * size_t(w_) + size_t(x)], color, 1.0f);
            continue;
          }
        }
        for (int y = by; y < ey; ++y)
          for (int x = bx; x < ex; ++x) {
            // y up, pixel centres.
            const vec2 p(float(x) + 0.5f, float(h_ - y) - 0.5f);
            const float d = sdf(p);
            // Half covered on the edge itself, fading over `soft` pixels across it: with soft 4 a
            // pixel 1 outside gets 0.25 and one 2 outside gets nothing.
            const float cov = std::clamp(0.5f - d / soft, 0.0f, 1.0f);
            if (cov > 0) Over(px_[size_t(y) * size_t(w_) + size_t(x)], color, cov);
          }
      }
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i)
      for (int c = 0; c < 4; ++c) bytes[i * 4 + size_t(c)] = uint8_t(std::clamp(px_[i][c], 0.0f, 1.0f) * 255.0f + 0.5f);
    return bytes;
  }

 private:
  // Source over destination with colours not multiplied by alpha, hence the division by the
  // resulting alpha. White at half coverage over opaque black gives a = 0.5, outA = 1 and a grey
  // of 0.5.
  static void Over(vec4& dst, vec4 src, float cov) {
    const float a = src.a * cov;
    const float outA = a + dst.a * (1 - a);
    // Both are clear; dividing by zero would spoil the pixel.
    if (outA <= 0) return;
    const eng::vec3 rgb = (eng::vec3(src) * a + eng::vec3(dst) * dst.a * (1 - a)) / outA;
    dst = vec4(rgb, outA);
  }
  int w_, h_;
  std::vector<vec4> px_;
};

// Pictures are painted when first drawn: most screens are not up at start.
eng::TexturePtr Painted(int w, int h, eng::Texture::Painter paint) {
  return std::make_shared<eng::Texture>(w, h, std::move(paint));
}

// --- distances ---
float Circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }
// `half` includes the rounding: the box is shrunk by r and the distance then reduced by r, so
// larger corners do not make it larger. r should not exceed the smaller half; equal to it, that
// side becomes a half circle, which is how the pills are made.
float Box(vec2 p, vec2 c, vec2 half, float r) {
  const vec2 q = glm::abs(p - c) - half + vec2(r);
  return glm::length(glm::max(q, vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// The nearest point on the line is clamped to its ends, which makes the ends round and adds
// halfWidth to the length at both. The two ends must differ, since their squared distance is a
// divisor.
float Segment(vec2 p, vec2 a, vec2 b, float halfWidth) {
  const vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - halfWidth;
}
// Convex polygon, corners counter-clockwise.
float Poly(vec2 p, std::initializer_list<vec2> corners) {
  const vec2* v = corners.begin();
  const size_t count = corners.size();
  // The result is the largest distance to any edge's line, negative only where the point is inside
  // them all. Past a corner this is less than the true distance, so growing a polygon by
  // subtracting from it keeps the corners sharp.
  float d = -1e9f;
  for (size_t i = 0; i < count; ++i) {
    const vec2 a = v[i], b = v[(i + 1) % count];
    const vec2 e = glm::normalize(b - a);
    // For a bottom edge running toward +x, e is (1, 0) and n is (0, -1), pointing down and out.
    // Corners given clockwise would turn the shape inside out.
    const vec2 n(e.y, -e.x);  // outward for counter-clockwise
    d = std::max(d, glm::dot(p - a, n));
  }
  return d;
}
float Ring(vec2 p, vec2 c, float r, float halfWidth) { return std::fabs(glm::length(p - c) - r) - halfWidth; }
// Part of a ring between two angles (radians, counter-clockwise from +x).
float Arc(vec2 p, vec2 c, float r, float halfWidth, float from, float to) {
  const vec2 d = p - c;
  // atan2 gives -pi to pi, so the angle is raised by full turns until it is not below `from`. For
  // an arc from 0.6 to 6.08, a point at -0.5 becomes 5.78 and lies on it, while one at 0 becomes
  // 6.28 and lies in the gap.
  float a = std::atan2(d.y, d.x);
  while (a < from) a += 2 * kPi;
  if (a <= to) return Ring(p, c, r, halfWidth);
  const vec2 e0 = c + r * vec2(std::cos(from), std::sin(from)), e1 = c + r * vec2(std::cos(to), std::sin(to));
  // In the gap the nearer end counts, which rounds both ends and joins the ring's distance without
  // a jump.
  return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}
// A five-pointed star; not convex, so the union of five kites, their corners worked
// out once rather than at every pixel.
class Star {
 public:
  // The first tip points straight up and the others follow every 72 degrees, with the inner
  // corners 36 degrees to either side of a tip.
  Star(vec2 c, float r, float inner) {
    for (int i = 0; i < 5; ++i) {
      const float a = kPi / 2 + float(i) * 2 * kPi / 5;
      const vec2 tip = c + r * vec2(std::cos(a), std::sin(a));
      const vec2 l = c + inner * vec2(std::cos(a + kPi / 5), std::sin(a + kPi / 5));
      const vec2 rr = c + inner * vec2(std::cos(a - kPi / 5), std::sin(a - kPi / 5));
      // Centre, right, tip, left is counter-clockwise, as Poly needs. Neighbouring kites share an
      // inner corner, so the union has no gaps.
      kites_[i] = {c, rr, tip, l};
    }
  }
  float operator()(vec2 p) const {
    float d = 1e9f;
    for (const auto& k : kites_) d = std::min(d, Poly(p, {k[0], k[1], k[2], k[3]}));
    return d;
  }

 private:
  std::array<std::array<vec2, 4>, 5> kites_;
};

// Icons in a square of side s centred at c; u is one hundredth of the side.
void DrawIcon(Raster& r, Icon icon, vec2 c, float s, vec4 col) {
  const float u = s / 100.0f;
  // Icon coordinates run from about -50 to 50 with y up; lengths that are not points have to be
  // multiplied by u themselves.
  auto P = [&](float x, float y) { return c + vec2(x, y) * u; };
  auto speaker = [&] {
    r.Paint([&](vec2 p) { return Box(p, P(-24, 0), vec2(9, 11) * u, 2 * u); }, col);
    r.Paint([&](vec2 p) { return Poly(p, {P(-20, -10), P(-2, -28), P(-2, 28), P(-20, 10)}); }, col);
  };
  auto note = [&] {
    r.Paint([&](vec2 p) { return Circle(p, P(-14, -22), 12 * u); }, col);
    r.Paint([&](vec2 p) { return Circle(p, P(20, -14), 12 * u); }, col);
    r.Paint([&](vec2 p) { return Segment(p, P(-4, -22), P(-4, 30), 4.5f * u); }, col);
    r.Paint([&](vec2 p) { return Segment(p, P(30, -14), P(30, 38), 4.5f * u); }, col);
    r.Paint([&](vec2 p) { return Poly(p, {P(-8, 22), P(34, 32), P(34, 44), P(-8, 34)}); }, col);
  };
  // Red whatever colour the icon has, and laid over what is already painted.
  auto slash = [&] {
    r.Paint([&](vec2 p) { return Segment(p, P(-34, -34), P(34, 34), 7 * u); }, kRed);
  };
  switch (icon) {
    case Icon::None: break;
    case Icon::Play:
      // Subtracting from a distance grows the shape, here by 4 units on each side.
      r.Paint([&](vec2 p) { return Poly(p, {P(-18, -30), P(32, 0), P(-18, 30)}) - 4 * u; }, col);
      break;
    case Icon::Pause:
      r.Paint([&](vec2 p) { return Box(p, P(-14, 0), vec2(8, 28) * u, 4 * u); }, col);
      r.Paint([&](vec2 p) { return Box(p, P(14, 0), vec2(8, 28) * u, 4 * u); }, col);
      break;
    case Icon::Gear:
      for (int i = 0; i < 8; ++i) {
        const float a = float(i) * kPi / 4;
        const vec2 d(std::cos(a), std::sin(a));
        // The rounded teeth reach from 12 to 44 units from the centre, so their inner ends stay
        // clear of the hole of 11 cut below; a tooth begun further in would show inside it.
        r.Paint([&](vec2 p) { return Segment(p, c + d * 20.0f * u, c + d * 36.0f * u, 8 * u); }, col);
      }
      // The larger of one distance and another's negative is the first shape with the second cut
      // out.
      r.Paint([&](vec2 p) { return std::max(Circle(p, c, 28 * u), -Circle(p, c, 11 * u)); }, col);
      break;
    case Icon::SoundOn:
      speaker();
      // The waves are centred on the icon's middle and open 0.9 radians, about 52 degrees, up and
      // down from +x.
      r.Paint([&](vec2 p) { return Arc(p, P(0, 0), 16 * u, 3.5f * u, -0.9f, 0.9f); }, col);
      r.Paint([&](vec2 p) { return Arc(p, P(0, 0), 30 * u, 3.5f * u, -0.9f, 0.9f); }, col);
      break;
    case Icon::SoundOff:
      speaker();
      r.Paint([&](vec2 p) { return Segment(p, P(8, -12), P(30, 12), 4 * u); }, col);
      r.Paint([&](vec2 p) { return Segment(p, P(8, 12), P(30, -12), 4 * u); }, col);
      break;
    case Icon::MusicOn: note(); break;
    case Icon::MusicOff:
      note();
      slash();
      break;
    case Icon::Podium:
      r.Paint([&](vec2 p) { return Box(p, P(0, -8), vec2(12, 26) * u, 2 * u); }, col);
      r.Paint([&](vec2 p) { return Box(p, P(-26, -18), vec2(12, 16) * u, 2 * u); }, col);
      r.Paint([&](vec2 p) { return Box(p, P(26, -24), vec2(12, 10) * u, 2 * u); }, col);
      // The star is made once in the capture, and the painter asks that copy at each pixel.
      r.Paint([star = Star(P(0, 30), 13 * u, 5.5f * u)](vec2 p) { return star(p); }, col);
      break;
    case Icon::Star: r.Paint([&, star = Star(c, 38 * u, 16 * u)](vec2 p) { return star(p) - 2 * u; }, col); break;
    case Icon::Social:
      r.Paint([&](vec2 p) { return Circle(p, P(-14, 14), 11 * u); }, col);
      // The second term is positive below y = -18, so the larger of the two keeps the part of the
      // disc above that line: shoulders with a flat foot.
      r.Paint([&](vec2 p) { return std::max(Circle(p, P(-14, -26), 22 * u), P(0, -18).y - p.y); }, col);
      r.Paint([&](vec2 p) { return Circle(p, P(18, 18), 10 * u); }, col);
      r.Paint([&](vec2 p) { return std::max(Circle(p, P(18, -18), 19 * u), P(0, -14).y - p.y); }, col);
      break;
    case Icon::Bubble:
      r.Paint([&](vec2 p) { return Box(p, P(0, 6), vec2(34, 24) * u, 12 * u); }, col);
      r.Paint([&](vec2 p) { return Poly(p, {P(-24, -32), P(-2, -12), P(-18, -12)}); }, col);
      // The dots keep their orange whatever `col` is, so the bubble needs another colour for them
      // to show.
      r.Paint([&](vec2 p) { return Circle(p, P(-14, 6), 5 * u); }, kOrange);
      r.Paint([&](vec2 p) { return Circle(p, P(0, 6), 5 * u); }, kOrange);
      r.Paint([&](vec2 p) { return Circle(p, P(14, 6), 5 * u); }, kOrange);
      break;
    case Icon::Paw:
      r.Paint([&](vec2 p) { return Box(p, P(0, -14), vec2(20, 15) * u, 14 * u); }, col);
      r.Paint([&](vec2 p) { return Circle(p, P(-26, 8), 8 * u); }, col);
      r.Paint([&](vec2 p) { return Circle(p, P(-10, 24), 9 * u); }, col);
      r.Paint([&](vec2 p) { return Circle(p, P(10, 24), 9 * u); }, col);
      r.Paint([&](vec2 p) { return Circle(p, P(26, 8), 8 * u); }, col);
      break;
    case Icon::Close:
      r.Paint([&](vec2 p) { return Segment(p, P(-22, -22), P(22, 22), 8 * u); }, col);
      r.Paint([&](vec2 p) { return Segment(p, P(-22, 22), P(22, -22), 8 * u); }, col);
      break;
    case Icon::Home:
      r.Paint([&](vec2 p) { return Poly(p, {P(-36, 2), P(36, 2), P(0, 36)}) - 2 * u; }, col);
      // The doorway is cut out rather than painted over, so whatever is behind the icon shows
      // through it.
      r.Paint([&](vec2 p) { return std::max(Box(p, P(0, -14), vec2(24, 20) * u, 3 * u), -Box(p, P(0, -20), vec2(7, 14) * u, 2 * u)); }, col);
      break;
    case Icon::Restart:
      // The gap runs from 0.2 radians below +x to 0.6 above it, and the arrowhead painted next
      // sits at its upper end.
      r.Paint([&](vec2 p) { return Arc(p, c, 26 * u, 7 * u, 0.6f, 2 * kPi - 0.2f); }, col);
      r.Paint([&](vec2 p) { return Poly(p, {P(10, 16), P(38, 24), P(26, 44)}) - 2 * u; }, col);
      break;
    case Icon::Check:
      // Both strokes are one shape, so a translucent colour is not laid on twice where they join.
      r.Paint([&](vec2 p) { return std::min(Segment(p, P(-26, 2), P(-8, -18), 8 * u), Segment(p, P(-8, -18), P(28, 22), 8 * u)); }, col);
      break;
    case Icon::Gift:
      r.Paint([&](vec2 p) { return Box(p, P(0, -12), vec2(30, 22) * u, 4 * u); }, col);
      r.Paint([&](vec2 p) { return Box(p, P(0, 16), vec2(34, 8) * u, 3 * u); }, col);
      r.Paint([&](vec2 p) { return Box(p, P(0, -4), vec2(5, 32) * u, 0); }, kRed);
      r.Paint([&](vec2 p) { return Ring(p, P(-10, 32), 8 * u, 3.5f * u); }, kRed);
      r.Paint([&](vec2 p) { return Ring(p, P(10, 32), 8 * u, 3.5f * u); }, kRed);
      break;
    case Icon::Heart:
      r.Paint([&](vec2 p) {
        // Two discs and a four-cornered polygon that fills the dip between them and narrows to the
        // point.
        return std::min({Circle(p, P(-15, 10), 18 * u), Circle(p, P(15, 10), 18 * u),
                         Poly(p, {P(-31, 2), P(0, -34), P(31, 2), P(0, 16)})});
      }, col);
      break;
  }
}

// A factor above 1 lightens instead, as for the gift's lid; the alpha is kept.
eng::vec4 Darker(vec4 c, float k) { return vec4(eng::vec3(c) * k, c.a); }

// The key has to hold everything the picture depends on, or two different pictures would share one
// entry. Colours are written to three decimals, so those that round alike share a key.
std::string Key(const char* kind, int a, vec4 c = vec4(0.0f), int b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "ui:%s:%d:%d:%.3f,%.3f,%.3f,%.3f", kind, a, b, c.r, c.g, c.b, c.a);
  return buf;
}

}  // namespace

void SetBlockPainting(bool on) { g_blockPainting = on; }

eng::TexturePtr RoundButton(Icon icon, vec4 fill, int size) {
  return AssetCache::Get().Texture(Key("round", int(icon), fill, size), [=] {
    // Everything is copied into the painter, since it can run long after this call has returned.
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float s = float(size);
      const vec2 c(s / 2, s / 2);
      // Layers share this radius and shrink from it. At size 128 it is 61: the ink disc is about
      // 57.2, the dark rim 52.0 and the face 49.5. The face sits a little above the rim, which
      // leaves a thicker dark edge below.
      const float R = s / 2 - 3;
      r.Paint([&](vec2 p) { return Circle(p, c + vec2(0, -s * 0.03f), R - s * 0.02f); }, vec4(0, 0, 0, 0.25f), 4.0f);
      r.Paint([&](vec2 p) { return Circle(p, c, R - s * 0.03f); }, kInk);
      r.Paint([&](vec2 p) { return Circle(p, c + vec2(0, -s * 0.02f), R - s * 0.07f); }, Darker(fill, 0.72f));
      r.Paint([&](vec2 p) { return Circle(p, c + vec2(0, s * 0.015f), R - s * 0.09f); }, fill);
      // A soft highlight on the upper half.
      r.Paint([&](vec2 p) { return std::max(Circle(p, c + vec2(0, s * 0.05f), R - s * 0.16f), c.y + s * 0.06f - p.y); },
              vec4(1, 1, 1, 0.18f));
      DrawIcon(r, icon, c + vec2(0, s * 0.015f), s * 0.62f, kWhite);
      return r.Bytes();
    });
  });
}

eng::TexturePtr PillButton(vec4 fill, int height) {
  return AssetCache::Get().Texture(Key("pill", height, fill), [=] {
    // Two round ends with a short straight part between them, whatever the height.
    const int w = height + 8;
    return Painted(w, height, [=] {
      Raster r(w, height);
      // Each layer takes more off R, up to 24 for the highlight, so the height has to be above 54
      // for that radius to stay positive. At 96, R is 45 and the highlight's radius 21.
      const float h = float(height), R = h / 2 - 3;
      const vec2 c(float(w) / 2, h / 2);
      // The radius equals the half height, so the ends are half circles.
      auto pill = [&](vec2 p, vec2 at, float rad) { return Box(p, at, vec2(float(w) / 2 - 3, rad), rad); };
      r.Paint([&](vec2 p) { return pill(p, c + vec2(0, -3), R - 2); }, vec4(0, 0, 0, 0.25f), 4.0f);
      r.Paint([&](vec2 p) { return pill(p, c, R - 4); }, kInk);
      r.Paint([&](vec2 p) { return Box(p, c + vec2(0, -4), vec2(float(w) / 2 - 10, R - 11), R - 11); }, Darker(fill, 0.72f));
      r.Paint([&](vec2 p) { return Box(p, c + vec2(0, 3), vec2(float(w) / 2 - 12, R - 14), R - 14); }, fill);
      r.Paint([&](vec2 p) { return std::max(Box(p, c + vec2(0, 8), vec2(float(w) / 2 - 20, R - 24), R - 24), c.y + 6 - p.y); },
              vec4(1, 1, 1, 0.18f));
      return r.Bytes();
    });
  });
}

eng::TexturePtr Panel(vec4 fill, vec4 outline, int rad) {
  // A key carries one colour, so the outline's is added as a second key.
  return AssetCache::Get().Texture(Key("panel", rad, fill) + Key("o", 0, outline), [=] {
    // Room on each side for the corner and 8 more, and a straight 8 in the middle: a radius of 24
    // gives 72.
    const int size = 2 * (rad + 8) + 8;
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float s = float(size);
      const vec2 c(s / 2, s / 2);
      r.Paint([&](vec2 p) { return Box(p, c + vec2(0, -4), vec2(s / 2 - 4), float(rad)); }, vec4(0, 0, 0, 0.3f), 4.0f);
      r.Paint([&](vec2 p) { return Box(p, c, vec2(s / 2 - 5), float(rad)); }, outline);
      // Inset 8 further than the outline and rounded 8 less, so the corners share a centre and the
      // border keeps one width. The radius must therefore be at least 8.
      r.Paint([&](vec2 p) { return Box(p, c, vec2(s / 2 - 13), float(rad - 8)); }, fill);
      return r.Bytes();
    });
  });
}

eng::TexturePtr IconOnly(Icon icon, vec4 color, int size) {
  return AssetCache::Get().Texture(Key("icon", int(icon), color, size), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float s = float(size);
      DrawIcon(r, icon, vec2(s / 2), s, color);
      return r.Bytes();
    });
  });
}

eng::TexturePtr Coin(int size) {
  return AssetCache::Get().Texture(Key("coin", size), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float s = float(size), u = s / 100;
      const vec2 c(s / 2);
      r.Paint([&](vec2 p) { return Circle(p, c, 48 * u); }, kInk);
      r.Paint([&](vec2 p) { return Circle(p, c, 42 * u); }, vec4(0.85f, 0.55f, 0.05f, 1));
      r.Paint([&](vec2 p) { return Circle(p, c + vec2(0, 2 * u), 38 * u); }, kYellow);
      // Ring and star share the face's centre, 2 units above the rim's, so the lower edge looks
      // thicker.
      r.Paint([&](vec2 p) { return Ring(p, c + vec2(0, 2 * u), 28 * u, 3 * u); }, vec4(0.9f, 0.6f, 0.05f, 1));
      r.Paint([star = Star(c + vec2(0, 2 * u), 18 * u, 8 * u)](vec2 p) { return star(p); }, vec4(1, 0.95f, 0.6f, 1));
      return r.Bytes();
    });
  });
}

eng::TexturePtr GiftBox(int size) {
  return AssetCache::Get().Texture(Key("gift", size), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float u = float(size) / 100;
      const vec2 c(float(size) / 2);
      auto P = [&](float x, float y) { return c + vec2(x, y) * u; };
      const vec4 box = kPink, lid = Darker(kPink, 1.1f), ribbon = kYellow;
      // Each part is painted in ink first and then 4 units smaller in its colour, so the later
      // part's ink also separates it from the earlier ones.
      r.Paint([&](vec2 p) { return Box(p, P(0, -18), vec2(36, 28) * u, 4 * u); }, kInk);
      r.Paint([&](vec2 p) { return Box(p, P(0, -18), vec2(32, 24) * u, 2 * u); }, box);
      r.Paint([&](vec2 p) { return Box(p, P(0, 16), vec2(42, 11) * u, 4 * u); }, kInk);
      r.Paint([&](vec2 p) { return Box(p, P(0, 16), vec2(38, 7) * u, 2 * u); }, lid);
      r.Paint([&](vec2 p) { return Box(p, P(0, -4), vec2(8, 35) * u, 1 * u); }, kInk);
      r.Paint([&](vec2 p) { return Box(p, P(0, -4), vec2(5, 33) * u, 0); }, ribbon);
      // The two loops of the bow mirror each other; the ink ring is 2.5 units wider on both sides
      // of the ribbon.
      for (float side : {-1.0f, 1.0f}) {
        r.Paint([&](vec2 p) { return Ring(p, P(side * 13, 37), 11 * u, 5 * u); }, kInk);
        r.Paint([&](vec2 p) { return Ring(p, P(side * 13, 37), 11 * u, 2.5f * u); }, ribbon);
      }
      r.Paint([&](vec2 p) { return Circle(p, P(0, 30), 7 * u); }, kInk);
      r.Paint([&](vec2 p) { return Circle(p, P(0, 30), 4.5f * u); }, ribbon);
      return r.Bytes();
    });
  });
}

eng::TexturePtr Sunburst(int size) {
  return AssetCache::Get().Texture(Key("sunburst", size), [=] {
    return Painted(size, size, [=] {
      // Sixteen soft rays from a warm glow, fading out toward the rim.
      std::vector<uint8_t> bytes(size_t(size) * size_t(size) * 4);
      const float R = float(size) / 2;
      const int rays = 16;
      // A ray and the gap after it: 22.5 degrees.
      const float sector = 2 * kPi / float(rays);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const vec2 d(float(x) + 0.5f - R, float(y) + 0.5f - R);
          const float len = glm::length(d);
          // The full turn added keeps the angle positive, because fmod keeps the sign of its
          // argument and would mirror the sectors of the negative half.
          const float a = std::atan2(d.y, d.x) + 2 * kPi;
          const float m = std::fabs(std::fmod(a, sector) - sector / 2);  // 0 at a ray's middle
          // A ray fills half its sector, a quarter to either side of its middle. Multiplying the
          // angle by the distance from the centre turns it into pixels, so the edges stay equally
          // sharp at any radius.
          const float edge = (sector / 4 - m) * len;                      // pixels inside the ray
          const float ray = std::clamp(edge + 0.5f, 0.0f, 1.0f);
          const float fade = std::pow(std::clamp(1.0f - len / R, 0.0f, 1.0f), 0.8f);
          // Falls to 1/e at about 0.28 of the radius, since 0.28 squared is about 0.08.
          const float glow = std::exp(-len * len / (0.08f * R * R));
          const float alpha = std::clamp(ray * fade * 0.85f + glow * 0.9f, 0.0f, 1.0f);
          uint8_t* p = &bytes[(size_t(y) * size_t(size) + size_t(x)) * 4];
          p[0] = 255;
          // The glow also whitens the colour: green rises from 225 to 255 and blue from 120 to
          // 220, which stays within a byte.
          p[1] = uint8_t(225 + 30 * glow);
          p[2] = uint8_t(120 + 100 * glow);
          p[3] = uint8_t(alpha * 255 + 0.5f);
        }
      return bytes;
    });
  });
}

eng::TexturePtr Arrow(int size) {
  return AssetCache::Get().Texture(Key("arrow", size), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float u = float(size) / 100;
      const vec2 c(float(size) / 2);
      auto P = [&](float x, float y) { return c + vec2(x, y) * u; };
      // Shaft and head are joined before growing, so the ink outlines the whole arrow with no line
      // between them.
      auto shape = [&](vec2 p, float grow) {
        return std::min(Box(p, P(-12, 0), vec2(30, 10) * u, 4 * u), Poly(p, {P(14, -28), P(44, 0), P(14, 28)}) - 2 * u) -
               grow;
      };
      r.Paint([&](vec2 p) { return shape(p, 5 * u); }, kInk);
      r.Paint([&](vec2 p) { return shape(p, 0); }, kWhite);
      return r.Bytes();
    });
  });
}

eng::TexturePtr Finger(int size) {
  return AssetCache::Get().Texture(Key("finger", size), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float u = float(size) / 100;
      const vec2 c(float(size) / 2);
      r.Paint([&](vec2 p) { return Ring(p, c, 40 * u, 4 * u); }, vec4(1, 1, 1, 0.6f));
      r.Paint([&](vec2 p) { return Circle(p, c, 26 * u); }, kInk);
      r.Paint([&](vec2 p) { return Circle(p, c, 21 * u); }, kWhite);
      return r.Bytes();
    });
  });
}

eng::TexturePtr Badge(int size) {
  return AssetCache::Get().Texture(Key("badge", size), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      const float u = float(size) / 100;
      const vec2 c(float(size) / 2);
      // A scalloped rosette.
      auto rosette = [&](vec2 p, float grow) {
        // Twelve bumps of radius 10 sit on the rim of a disc of 36, one every 30 degrees. Their
        // centres are about 18.6 apart, so neighbours overlap; with the ink's 3 added the badge
        // reaches 49 of the 50 units available.
        float d = Circle(p, c, 36 * u);
        for (int i = 0; i < 12; ++i) {
          const float a = float(i) * kPi / 6;
          d = std::min(d, Circle(p, c + vec2(std::cos(a), std::sin(a)) * 36.0f * u, 10 * u));
        }
        return d - grow;
      };
      r.Paint([&](vec2 p) { return rosette(p, 3 * u); }, kInk);
      r.Paint([&](vec2 p) { return rosette(p, 0); }, kRed);
      r.Paint([&](vec2 p) { return Circle(p, c, 30 * u); }, kYellow);
      r.Paint([star = Star(c, 22 * u, 9 * u)](vec2 p) { return star(p); }, kOrange);
      return r.Bytes();
    });
  });
}

eng::TexturePtr Disc(vec4 color, int size) {
  return AssetCache::Get().Texture(Key("disc", size, color), [=] {
    return Painted(size, size, [=] {
      Raster r(size, size);
      // One pixel short of the border, so the soft edge is not cut off.
      r.Paint([&](vec2 p) { return Circle(p, vec2(float(size) / 2), float(size) / 2 - 1); }, color);
      return r.Bytes();
    });
  });
}

eng::TexturePtr EdgeGlow(vec4 color, int height) {
  return AssetCache::Get().Texture(Key("edgeglow", height, color), [=] {
    // The colour does not change across the picture, so four columns are enough. The height must
    // be above 1, because height - 1 is a divisor below.
    return Painted(4, height, [=] {
      std::vector<uint8_t> bytes(size_t(4 * height) * 4);
      for (int y = 0; y < height; ++y) {
        // Row 0 is the top; the glow eases in toward the foot.
        const float t = float(y) / float(height - 1);
        // Squared, so halfway down the glow has a quarter of its alpha.
        const float a = color.a * t * t;
        for (int x = 0; x < 4; ++x) {
          uint8_t* px = &bytes[(size_t(y) * 4 + size_t(x)) * 4];
          for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::clamp(color[c], 0.0f, 1.0f) * 255.0f + 0.5f);
          px[3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
      }
      return bytes;
    });
  });
}

eng::TexturePtr FocusRing() {
  return AssetCache::Get().Texture(Key("focus", 0), [] {
    const int size = 192;
    return Painted(size, size, [=] {
      Raster r(size, size);
      const vec2 c(float(size) / 2);
      // The absolute value turns the filled box into a band along its edge. The ink reaches 86 + 9
      // = 95 of the 96 pixels from the centre, and the yellow, 5 to each side, leaves 4 of ink
      // around it.
      r.Paint([&](vec2 p) { return std::fabs(Box(p, c, vec2(86), 78)) - 9; }, kInk);
      r.Paint([&](vec2 p) { return std::fabs(Box(p, c, vec2(86), 78)) - 5; }, kYellow);
      return r.Bytes();
    });
  });
}

namespace {
// Squared distance from every pixel to the nearest pixel at least half covered, in
// linear time: the one-dimensional lower envelope of parabolas, over the columns
// and then over the rows.
void Envelope(const float* f, int n, float* out, std::vector<int>& v, std::vector<float>& z) {
  constexpr float kInf = 1e20f;
  // v holds the positions of the parabolas kept so far, and z[i] to z[i + 1] is the stretch where
  // the i-th is lowest. z needs one entry more than n for the closing bound. The caller lends both
  // so that their memory is reused from line to line.
  v.assign(size_t(n), 0);
  z.assign(size_t(n) + 1, 0.0f);
  int k = 0;
  z[0] = -kInf;
  z[1] = kInf;
  for (int q = 1; q < n; ++q) {
    float sq;
    for (;;) {
      const int p = v[size_t(k)];
      // Where the parabolas of p and q cross: with both values 0 at positions 0 and 2 this is 4 /
      // 4 = 1, midway.
      sq = ((f[q] + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
      // A crossing at or before the start of the last parabola's stretch means the new one hides
      // it entirely, so it is dropped and the one before is tried.
      if (sq > z[size_t(k)] || k == 0) break;
      --k;
    }
    if (sq <= z[size_t(k)]) sq = z[size_t(k)];
    ++k;
    v[size_t(k)] = q;
    z[size_t(k)] = sq;
    // Closes the last stretch, which also stops the walk in the second pass at the end of the
    // list.
    z[size_t(k) + 1] = kInf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[size_t(k) + 1] < float(q)) ++k;
    const float dq = float(q - v[size_t(k)]);
    // f is still read at positions already passed, so `out` must not be the same memory as `f`.
    out[q] = dq * dq + f[v[size_t(k)]];
  }
}

std::vector<float> SquaredDistanceToInside(const std::vector<float>& cover, int w, int h) {
  // Stands for no pixel inside; it must exceed any real squared distance in the picture and stay
  // well below the bound used in Envelope.
  constexpr float kFar = 1e10f;
  std::vector<float> grid(cover.size());
  for (size_t i = 0; i < cover.size(); ++i) grid[i] = cover[i] >= 0.5f ? 0.0f : kFar;
  // Long enough for a row or a column, and reused for both passes.
  std::vector<float> line(size_t(std::max(w, h))), out(line.size());
  std::vector<int> v;
  std::vector<float> z;
  // After this pass a pixel holds the squared distance within its own column, and the rows then
  // add the sideways part. For an inside pixel 3 across and 4 down, the column gives 16 and the
  // row makes it 16 + 9 = 25.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) line[size_t(y)] = grid[size_t(y) * size_t(w) + size_t(x)];
    Envelope(line.data(), h, out.data(), v, z);
    for (int y = 0; y < h; ++y) grid[size_t(y) * size_t(w) + size_t(x)] = out[size_t(y)];
  }
  for (int y = 0; y < h; ++y) {
    float* row = &grid[size_t(y) * size_t(w)];
    // The row is copied out first because Envelope writes its result straight back into it.
    std::copy(row, row + w, line.begin());
    Envelope(line.data(), w, row, v, z);
  }
  return grid;
}

// The bold font's file, read once for every lettering of the run.
std::shared_ptr<const std::vector<uint8_t>> BoldFontData() {
  // Initialized once, even with several threads calling. A file that cannot be opened leaves the
  // data empty for the rest of the run, which Lettering tests for.
  static const std::shared_ptr<const std::vector<uint8_t>> data = [] {
    auto d = std::make_shared<std::vector<uint8_t>>();
    if (FILE* f = std::fopen(eng::Font::kSansBoldPath, "rbe")) {
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d->insert(d->end(), buf, buf + n);
      std::fclose(f);
    }
    return std::shared_ptr<const std::vector<uint8_t>>(std::move(d));
  }();
  return data;
}
}  // namespace

eng::TexturePtr Lettering(const std::string& text, int pixelHeight, vec4 fill, vec4 outline, int outlinePx) {
  // The text goes last and whole, after the sizes and both colours.
  return AssetCache::Get().Texture(Key("text", pixelHeight, fill, outlinePx) + Key("o", 0, outline) + text, [=] {
    // The font info points into these bytes, and the painter copies the shared pointer, so they
    // stay alive until it has run.
    const std::shared_ptr<const std::vector<uint8_t>> data = BoldFontData();
    stbtt_fontinfo info;
    // Emptiness is tested first, so the font library is not handed a null pointer.
    if (data->empty() || !stbtt_InitFont(&info, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0))) {
      eng::LogError("lettering: the bold font is missing; '%s' shows as a blank", text.c_str());
      return std::make_shared<eng::Texture>(4, 4);
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, float(pixelHeight));
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // Room for the outline on every side and 4 pixels more.
    const int pad = outlinePx + 4;
    // Lay the glyphs out on one line now (the size is needed at once); paint later.
    struct G {
      int cp;
      float x;
    };
    std::vector<G> glyphs;
    float pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // Each byte is taken as one code point, which suits ASCII and Latin-1; a character of
      // several UTF-8 bytes would come out as several glyphs. The cast keeps bytes above 127 from
      // turning negative.
      const int cp = (unsigned char)text[i];
      int adv, lsb;
      stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
      glyphs.push_back({cp, pen});
      // The pen keeps its fraction, so rounding errors do not add up along the line.
      pen += float(adv) * scale;
      if (i + 1 < text.size()) pen += float(stbtt_GetCodepointKernAdvance(&info, cp, (unsigned char)text[i + 1])) * scale;
    }
    // The descent is negative, so asc - desc is the full height of a line. A pen at 100.3 with an
    // outline of 6 gives a pad of 10 and a width of 101 + 20 = 121.
    const int w = int(std::ceil(pen)) + 2 * pad, h = int(std::ceil(float(asc - desc) * scale)) + 2 * pad;
    const float baseline = float(pad) + float(asc) * scale;  // from the top
    return Painted(w, h, [=] {
      stbtt_fontinfo font;
      stbtt_InitFont(&font, data->data(), stbtt_GetFontOffsetForIndex(data->data(), 0));
      // The glyphs' coverage, then the distance of every pixel outside them to the
      // nearest pixel inside, for the outline.
      std::vector<float> cover(size_t(w) * size_t(h), 0.0f);
      std::vector<unsigned char> glyph;
      // The baseline goes to a whole pixel, so glyphs need a subpixel shift only sideways.
      const int base = int(std::lround(baseline));
      for (const G& g : glyphs) {
        // A pen at 12.3 is split into pixel 12 and a shift of 0.3, which the font library works
        // into the glyph's coverage.
        const float ix = std::floor(g.x), shift = g.x - ix;
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBoxSubpixel(&font, g.cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // Blank characters such as a space have an empty box; they have already moved the pen.
        if (gw <= 0 || gh <= 0) continue;
        glyph.assign(size_t(gw) * size_t(gh), 0);
        stbtt_MakeCodepointBitmapSubpixel(&font, glyph.data(), gw, gh, gw, scale, scale, shift, 0, g.cp);
        // y0 is measured downward from the baseline, so it is negative for the parts above it.
        const int ox = pad + int(ix) + x0, oy = base + y0;
        for (int y = 0; y < gh; ++y)
          for (int x = 0; x < gw; ++x) {
            const int X = ox + x, Y = oy + y;
            if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
            float& c = cover[size_t(Y) * size_t(w) + size_t(X)];
            // The larger coverage wins where neighbouring glyphs overlap, so a glyph's empty
            // corner cannot erase the one before.
            c = std::max(c, float(glyph[size_t(y) * size_t(gw) + size_t(x)]) / 255.0f);
          }
      }
      const std::vector<float> far = SquaredDistanceToInside(cover, w, h);
      std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4, 0);
      for (size_t i = 0; i < cover.size(); ++i) {
        const float c = cover[i];
        // Signed distance to the edge in pixels, positive inside.
        const float d = c > 0 ? c - 0.5f : 0.5f - std::sqrt(far[i]);
        const float inFill = c;
        // With an outline of 6, a pixel 4 from the nearest inside pixel has d = -3.5 and is fully
        // outlined; at 6.5 it has half, and at 7 nothing.
        const float inLine = std::clamp(d + float(outlinePx) + 0.5f, 0.0f, 1.0f);
        // Outline under the fill.
        const float a = inFill * fill.a + inLine * outline.a * (1 - inFill * fill.a);
        // Colours are not multiplied by alpha, so the mix is divided by the total; a clear pixel
        // stays black instead of dividing by zero.
        eng::vec3 rgb(0.0f);
        if (a > 0)
          rgb = (eng::vec3(fill) * inFill * fill.a + eng::vec3(outline) * inLine * outline.a * (1 - inFill * fill.a)) / a;
        for (int k = 0; k < 3; ++k) bytes[i * 4 + size_t(k)] = uint8_t(std::clamp(rgb[k], 0.0f, 1.0f) * 255 + 0.5f);
        bytes[i * 4 + 3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
      }
      return bytes;
    });
  });
}

}  // namespace ui_art
