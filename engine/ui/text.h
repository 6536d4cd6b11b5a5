#pragma once
// A text label: UTF-8 text in a TrueType font, laid out in its rectangle with an
// alignment, optional word wrapping and an optional outline. Layout is redone only
// when the text, font, size or rectangle changes.
#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace eng {

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels do not catch the pointer unless asked

  std::string text;
  FontPtr font;        // null: the default sans font
  float fontSize = 48;  // height from the font's highest to its lowest point, reference pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;     // break lines at spaces to fit the width
  float lineSpacing = 1.0f;
  bool outline = false;
  vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 3.0f;  // reference pixels

  const std::string& GetText() const { return text; }
  void SetText(std::string s) { text = std::move(s); }

  // Width and height the text needs with no wrapping (wrapping at `maxWidth` when > 0).
  vec2 PreferredSize(float maxWidth = 0) const;
  // Lines after the last layout (tests and tools).
  int LineCount() const { return lines_; }

  void Populate(UiDrawList& out, const mat3& toScreen, const UiRect& rect, vec4 tint, vec2 offset) override;

 private:
  struct Placed {
    vec2 min, max, uvMin, uvMax;
  };
  const Font* Resolve() const;
  // Lays out into `placed` (element space); returns the block's size.
  vec2 Layout(const Font& f, const UiRect& rect, bool wrapLines, std::vector<Placed>* placed, int* lines) const;

  std::vector<Placed> placed_;
  std::string laidText_;
  const Font* laidFont_ = nullptr;
  UiRect laidRect_;
  float laidSize_ = -1, laidSpacing_ = -1;
  TextAnchor laidAlign_ = TextAnchor::UpperLeft;
  bool laidWrap_ = false;
  int lines_ = 0;
  mutable FontPtr fallback_;
};

}  // namespace eng
