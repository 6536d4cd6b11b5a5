/*
 * Turns a TrueType file into a glyph atlas with metrics, and decodes UTF-8 for the text layout.
 * Load looks a path up in a process-wide cache under a lock and bakes it on a miss; Bake has to
 * succeed before Find, Kerning or the atlas can be used. Everything is stored at the bake size, so
 * callers scale it to their own text size.
 */
#include "engine/ui/font.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/app/log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace eng {

namespace {
constexpr uint32_t kFirst = 32, kLast = 255;
constexpr int kAtlasSize = 1024;
}  // namespace

struct Font::Info {
  stbtt_fontinfo info;
};

// Defined here because unique_ptr needs the complete Info to delete it, and the header only
// declares it.
Font::~Font() = default;

// Needs i < s.size(). Every path moves i forward by at least one byte, so a loop over the text
// ends even on malformed input. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 233.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return uint8_t(s[k]); };
  const uint8_t c = byte(i);
  int extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07;
  } else {
    ++i;
    return '?';
  }
  if (i + size_t(extra) >= s.size()) {  // cut short at the end
    i = s.size();
    return '?';
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(i + size_t(k));
    if ((b & 0xC0) != 0x80) {
      // Stops on the offending byte instead of past it, since it may begin a valid character of
      // its own.
      i += size_t(k);
      return '?';
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += size_t(extra) + 1;
  return cp;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  static std::mutex m;
  // Weak references let a font go once its last user drops it; a later Load bakes it again. A
  // failed path stays failed for the life of the process.
  static std::map<std::string, std::weak_ptr<Font>> cache;
  static std::map<std::string, bool> failed;
  std::lock_guard<std::mutex> lock(m);
  if (auto f = cache[path].lock()) return f;
  if (failed[path]) return nullptr;
  std::vector<uint8_t> data;
  if (FILE* fp = std::fopen(path.c_str(), "rbe")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(fp);
  }
  std::shared_ptr<Font> f(new Font());
  if (data.empty() || !f->Bake(std::move(data))) {
    LogError("font '%s' could not be loaded; texts using it show nothing", path.c_str());
    failed[path] = true;
    return nullptr;
  }
  cache[path] = f;
  return f;
}

std::shared_ptr<Font> Font::Default(bool bold) { return Load(bold ? kSansBoldPath : kSansPath); }

bool Font::Bake(std::vector<uint8_t> data) {
  // stb keeps a pointer into these bytes and Kerning reads them later, so data_ must stay
  // unchanged as long as info_ is used.
  data_ = std::move(data);
  info_ = std::make_unique<Info>();
  const int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info_->info, data_.data(), offset)) return false;

  std::vector<uint8_t> alpha(size_t(kAtlasSize) * kAtlasSize);
  stbtt_pack_context pc;
  // Two pixels of padding keep neighbouring glyphs from bleeding into each other when the atlas is
  // filtered.
  if (!stbtt_PackBegin(&pc, alpha.data(), kAtlasSize, kAtlasSize, 0, 2, nullptr)) return false;
  stbtt_PackSetOversampling(&pc, 1, 1);
  std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
  const int ok = stbtt_PackFontRange(&pc, data_.data(), 0, bakeSize_, int(kFirst), int(packed.size()), packed.data());
  stbtt_PackEnd(&pc);
  if (!ok) return false;

  const float scale = stbtt_ScaleForPixelHeight(&info_->info, bakeSize_);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info_->info, &asc, &desc, &gap);
  ascent_ = float(asc) * scale;
  descent_ = float(desc) * scale;
  // desc is negative, so subtracting it adds the depth below the baseline.
  lineHeight_ = float(asc - desc + gap) * scale;

  glyphs_.resize(packed.size());
  for (size_t i = 0; i < packed.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph& g = glyphs_[i];
    // Atlas rows count from the top, texture coordinates from the bottom.
    g.uvMin = vec2(float(p.x0), float(kAtlasSize - p.y1)) / float(kAtlasSize);
    g.uvMax = vec2(float(p.x1), float(kAtlasSize - p.y0)) / float(kAtlasSize);
    // stb measures y down from the baseline; we keep y up.
    g.min = vec2(p.xoff, -p.yoff2);
    // A glyph with yoff -46 and yoff2 0 spans y from 0 to 46.
    g.max = vec2(p.xoff2, -p.yoff);
    g.advance = p.xadvance;
  }

  // White glyphs with their coverage as alpha: one byte a pixel, here and in the driver.
  atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, std::move(alpha), TextureFormat::Coverage8);
  return true;
}

const Font::Glyph& Font::Find(uint32_t cp) const {
  if (cp < kFirst || cp > kLast) cp = '?';
  return glyphs_[cp - kFirst];
}

float Font::Kerning(uint32_t a, uint32_t b) const {
  const float scale = stbtt_ScaleForPixelHeight(&info_->info, bakeSize_);
  return float(stbtt_GetCodepointKernAdvance(&info_->info, int(a), int(b))) * scale;
}

}  // namespace eng
