#pragma once
// TrueType fonts through stb_truetype. A font is baked once, at a fixed pixel size,
// into an atlas of Latin-1 glyphs (white, coverage in alpha); texts of any size
// scale those quads. Fonts load from files and are shared by path.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace eng {

class Font {
 public:
  struct Glyph {
    vec2 uvMin{0.0f}, uvMax{0.0f};  // bottom-left and top-right in the atlas
    vec2 min{0.0f}, max{0.0f};      // quad around the pen at the baseline, y up, at BakeSize()
    float advance = 0;
  };

  // Null (and a logged error, once per path) when the file is missing or not a font.
  static std::shared_ptr<Font> Load(const std::string& path);
  // DejaVu Sans from the system's fonts (regular or bold).
  static std::shared_ptr<Font> Default(bool bold = false);
  static constexpr const char* kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kSansBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  ~Font();
  float BakeSize() const { return bakeSize_; }
  // At a text size of `size` pixels: baseline to top, baseline to bottom (negative)
  // and distance between baselines.
  float Ascent(float size) const { return ascent_ * size / bakeSize_; }
  float Descent(float size) const { return descent_ * size / bakeSize_; }
  float LineHeight(float size) const { return lineHeight_ * size / bakeSize_; }
  // Glyph of a code point; characters the atlas lacks show as '?'.
  const Glyph& Find(uint32_t codepoint) const;
  float Kerning(uint32_t a, uint32_t b) const;  // at BakeSize()
  const TexturePtr& Atlas() const { return atlas_; }

 private:
  Font() = default;
  bool Bake(std::vector<uint8_t> data);
  struct Info;
  std::unique_ptr<Info> info_;
  std::vector<uint8_t> data_;
  std::vector<Glyph> glyphs_;  // code points 32..255
  TexturePtr atlas_;
  float bakeSize_ = 64.0f, ascent_ = 0, descent_ = 0, lineHeight_ = 0;
};

using FontPtr = std::shared_ptr<Font>;

// Next code point of UTF-8 text at `i` (advanced past it); malformed bytes read as '?'.
uint32_t NextCodepoint(const std::string& s, size_t& i);

}  // namespace eng
