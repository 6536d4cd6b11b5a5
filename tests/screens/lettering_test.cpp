// The outlined lettering of the titles: fill inside the glyphs, the outline all round
// them at its width and no further, and nothing painted until the picture is needed.
#include <gtest/gtest.h>

#include "content/asset_cache.h"
#include "content/ui_art.h"

namespace {

struct Px {
  int r, g, b, a;
};

Px At(const eng::Texture& t, int x, int y) {
  const auto& p = t.Pixels();
  const size_t i = (size_t(y) * size_t(t.Width()) + size_t(x)) * 4;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

TEST(Lettering, OutlineRunsAllRoundAtItsWidthAndNoFurther) {
  AssetCache::Get().Clear();
  const int outline = 10;
  const eng::vec4 fill(1, 1, 0, 1), ink(0, 0, 1, 1);
  eng::TexturePtr t = ui_art::Lettering("I", 100, fill, ink, outline);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->PixelsInMemory()) << "painted before anything needed it";
  const int w = t->Width(), h = t->Height();
  const int y = h / 2;
  // Walk in from the left at mid-height: clear, then outline, then fill.
  int firstInk = -1, firstFill = -1;
  for (int x = 0; x < w; ++x) {
    const Px p = At(*t, x, y);
    if (firstInk < 0 && p.a > 128) firstInk = x;
    if (firstFill < 0 && p.r > 200 && p.g > 200 && p.b < 60) firstFill = x;
  }
  ASSERT_GE(firstInk, 0) << "no outline";
  ASSERT_GT(firstFill, firstInk) << "the fill must sit inside the outline";
  EXPECT_NEAR(firstFill - firstInk, outline, 2) << "outline width";
  const Px mid = At(*t, (firstInk + firstFill) / 2, y);
  EXPECT_GT(mid.b, 200) << "the outline has the outline colour";
  EXPECT_EQ(mid.a, 255);
  // Above and below the stem the outline closes round the glyph too.
  int topInk = -1;
  const int stemX = firstFill + 2;
  for (int yy = 0; yy < h && topInk < 0; ++yy)
    if (At(*t, stemX, yy).a > 128) topInk = yy;
  int topFill = -1;
  for (int yy = 0; yy < h && topFill < 0; ++yy) {
    const Px p = At(*t, stemX, yy);
    if (p.r > 200 && p.g > 200 && p.b < 60) topFill = yy;
  }
  ASSERT_GE(topInk, 0);
  EXPECT_NEAR(topFill - topInk, outline, 2) << "outline over the top of the glyph";
  // The corners of the picture stay clear.
  EXPECT_EQ(At(*t, 0, 0).a, 0);
  EXPECT_EQ(At(*t, w - 1, h - 1).a, 0);
  AssetCache::Get().Clear();
}

}  // namespace
