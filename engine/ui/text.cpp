/*
 * Lays text out as one quad per visible glyph and draws those quads from the font's atlas.
 * Populate resolves the font, calls Layout only when one of its inputs differs from the last run,
 * then emits the outline and the fill from the stored quads. PreferredSize runs the same Layout
 * into a scratch list, so measuring leaves the stored quads alone.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {
// A line is the half-open range [first, last) of placed glyphs, not of characters.
struct LineRange {
  size_t first, last;
  float width;
};
// Kept between layouts to reuse its memory; the contents matter only within one Layout call.
thread_local std::vector<LineRange> tLines;
}  // namespace

const Font* Text::Resolve() const {
  if (font) return font.get();
  // Holding the pointer keeps the default font loaded, as the font cache alone would not.
  if (!fallback_) fallback_ = Font::Default();
  return fallback_.get();
}

// Works in two passes: glyphs are first placed with each line starting at x = 0 on a baseline of y
// = 0, then moved into the rectangle once line widths and block height are known.
vec2 Text::Layout(const Font& f, const UiRect& rect, bool wrapLines, std::vector<Placed>* placed, int* lineCount) const {
  placed->clear();
  auto& lines = tLines;
  lines.clear();
  const float size = std::max(fontSize, 0.0f);
  const float scale = size / f.BakeSize();
  const float lineH = f.LineHeight(size) * lineSpacing;
  const float maxW = wrapLines ? rect.Width() : std::numeric_limits<float>::infinity();

  size_t lineStart = 0, wordStart = 0;
  // lineEnd is the pen after the last character that is not a space or tab, so trailing blanks do
  // not count towards a line's width.
  float pen = 0, lineEnd = 0, widthBeforeWord = 0, wordStartPen = 0;
  uint32_t prev = 0;
  auto endLine = [&](size_t upTo, float width) {
    lines.push_back({lineStart, upTo, width});
    lineStart = wordStart = upTo;
  };
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      endLine(placed->size(), lineEnd);
      pen = lineEnd = widthBeforeWord = wordStartPen = 0;
      prev = 0;
      continue;
    }
    if (cp == '\r') continue;
    const Font::Glyph& g = f.Find(cp == '\t' ? ' ' : cp);
    if (cp == ' ' || cp == '\t') {
      if (prev != ' ') widthBeforeWord = lineEnd;
      pen += g.advance * scale;
      wordStart = placed->size();
      wordStartPen = pen;
      prev = ' ';
      continue;
    }
    if (prev) pen += f.Kerning(prev, cp) * scale;
    prev = cp;
    // Breaks only if the line already holds a glyph before this word; a single word wider than the
    // rectangle overflows instead. Say maxW is 200, the first word ends at 120 and the space moves
    // the pen to 140: when the next word passes 200, the line closes with width 120 and the word's
    // glyphs move left by 140.
    if (pen + g.max.x * scale > maxW && wordStart > lineStart) {
      // This word does not fit: it starts the next line.
      const float shift = wordStartPen;
      for (size_t k = wordStart; k < placed->size(); ++k) {
        (*placed)[k].min.x -= shift;
        (*placed)[k].max.x -= shift;
      }
      const size_t ws = wordStart;
      endLine(ws, widthBeforeWord);
      pen -= shift;
      lineEnd -= shift;
      wordStartPen = 0;
    }
    // Glyphs without width still advance the pen but get no quad.
    if (g.max.x > g.min.x) {
      placed->push_back({vec2(pen + g.min.x * scale, g.min.y * scale), vec2(pen + g.max.x * scale, g.max.y * scale),
                         g.uvMin, g.uvMax});
    }
    pen += g.advance * scale;
    lineEnd = pen;
  }
  // Closes the last line even if it is empty, so there is at least one line and lines.size() - 1
  // below cannot wrap around.
  endLine(placed->size(), lineEnd);

  const float ascent = f.Ascent(size), descent = f.Descent(size);
  const float blockH = ascent - descent + float(lines.size() - 1) * lineH;
  float blockW = 0;
  for (const LineRange& l : lines) blockW = std::max(blockW, l.width);
  // Relies on TextAnchor listing its values row by row: LowerCenter is 7, giving column 1 and row
  // 2.
  const int col = int(alignment) % 3, row = int(alignment) / 3;
  const float top = row == 0 ? rect.max.y : row == 1 ? rect.Center().y + blockH * 0.5f : rect.min.y + blockH;
  for (size_t n = 0; n < lines.size(); ++n) {
    const LineRange& l = lines[n];
    const float x = col == 0 ? rect.min.x : col == 1 ? rect.Center().x - l.width * 0.5f : rect.max.x - l.width;
    const vec2 d(x, top - ascent - float(n) * lineH);
    for (size_t k = l.first; k < l.last; ++k) {
      (*placed)[k].min += d;
      (*placed)[k].max += d;
    }
  }
  if (lineCount) *lineCount = int(lines.size());
  return vec2(blockW, blockH);
}

vec2 Text::PreferredSize(float maxWidth) const {
  const Font* f = Resolve();
  if (!f) return vec2(0.0f);
  std::vector<Placed> scratch;
  // The height can be 0 because it affects only where glyphs go, not the returned size.
  UiRect r{vec2(0.0f), vec2(maxWidth, 0.0f)};
  return Layout(*f, r, maxWidth > 0, &scratch, nullptr);
}

void Text::Populate(UiDrawList& out, const mat3& toScreen, const UiRect& rect, vec4 tint, vec2 offset) {
  const Font* f = Resolve();
  if (!f || text.empty()) {
    lines_ = 0;
    return;
  }
  // Colours, outline, tint, offset and matrix are left out, as they are applied while emitting and
  // need no new layout.
  if (laidFont_ != f || laidText_ != text || laidSize_ != fontSize || laidSpacing_ != lineSpacing ||
      laidAlign_ != alignment || laidWrap_ != wrap || laidRect_.min != rect.min || laidRect_.max != rect.max) {
    // Room for a HUD line up front, so a score that gains a digit mid-run allocates nothing.
    if (placed_.capacity() < 32) placed_.reserve(32);
    Layout(*f, rect, wrap, &placed_, &lines_);
    laidFont_ = f;
    laidText_ = text;
    laidSize_ = fontSize;
    laidSpacing_ = lineSpacing;
    laidAlign_ = alignment;
    laidWrap_ = wrap;
    laidRect_ = rect;
  }
  Texture* atlas = f->Atlas().get();
  if (outline && outlineWidth > 0) {
    static const vec2 kDirs[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f},
                                  {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
    vec4 oc = outlineColor * tint;
    // Lets the outline fade together with the label's own alpha.
    oc.a *= color.a;
    for (const vec2& d : kDirs) {
      // Eight shifted copies go underneath the fill; 0.7071 keeps the diagonal ones at the same
      // distance as the straight ones.
      const vec2 o = offset + d * outlineWidth;
      for (const Placed& p : placed_) out.Rect(atlas, toScreen, p.min + o, p.max + o, p.uvMin, p.uvMax, oc);
    }
  }
  const vec4 c = color * tint;
  for (const Placed& p : placed_) out.Rect(atlas, toScreen, p.min + offset, p.max + offset, p.uvMin, p.uvMax, c);
}

}  // namespace eng
