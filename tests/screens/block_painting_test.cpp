// The interface's pictures are painted block by block, skipping what a shape misses
// or covers whole. That shortcut must give the very bytes of working out every pixel,
// for every picture the screens use.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/asset_cache.h"
#include "content/ui_art.h"

namespace {

using ui_art::Icon;

// The picture is made only when called, so Paint can empty the cache and choose the way of
// painting first.
struct Picture {
  std::string name;
  std::function<eng::TexturePtr()> make;
};

std::vector<Picture> EveryPicture() {
  std::vector<Picture> all;
  // This counts through the enum's values from None to Heart, so an icon added after Heart is not
  // covered until the bound moves. The lambdas copy the icon because they run after the loop has
  // ended.
  for (int i = int(Icon::None); i <= int(Icon::Heart); ++i) {
    const Icon icon = Icon(i);
    all.push_back({"round " + std::to_string(i), [icon] { return ui_art::RoundButton(icon, ui_art::kGreen); }});
    // An odd size leaves part blocks at the right and bottom edges.
    if (icon != Icon::None)
      all.push_back({"icon " + std::to_string(i), [icon] { return ui_art::IconOnly(icon, ui_art::kWhite, 101); }});
  }
  all.push_back({"pill", [] { return ui_art::PillButton(ui_art::kOrange); }});
  all.push_back({"pill, small", [] { return ui_art::PillButton(ui_art::kBlue, 61); }});
  all.push_back({"panel", [] { return ui_art::Panel(ui_art::kCream, ui_art::kInk); }});
  all.push_back({"coin", [] { return ui_art::Coin(); }});
  all.push_back({"gift box", [] { return ui_art::GiftBox(); }});
  all.push_back({"arrow", [] { return ui_art::Arrow(); }});
  all.push_back({"finger", [] { return ui_art::Finger(); }});
  all.push_back({"badge", [] { return ui_art::Badge(); }});
  all.push_back({"disc", [] { return ui_art::Disc(ui_art::kRed); }});
  all.push_back({"focus ring", [] { return ui_art::FocusRing(); }});
  return all;
}

std::vector<uint8_t> Paint(const Picture& picture, bool blocks) {
  // Without this the second painting could get the first one's texture from the cache, and the
  // comparison would pass without testing anything.
  AssetCache::Get().Clear();
  ui_art::SetBlockPainting(blocks);
  const eng::TexturePtr t = picture.make();
  // The bytes are copied, so the result doesn't depend on the texture or the cache, which the next
  // call clears.
  std::vector<uint8_t> bytes = t->Pixels();
  // The switch is shared by all painting, so it goes back on for whatever paints next.
  ui_art::SetBlockPainting(true);
  return bytes;
}

TEST(BlockPainting, GivesTheBytesOfPaintingEveryPixel) {
  for (const Picture& picture : EveryPicture()) {
    SCOPED_TRACE(picture.name);
    const std::vector<uint8_t> exact = Paint(picture, false), blocks = Paint(picture, true);
    ASSERT_EQ(exact.size(), blocks.size());
    // Only the first mismatch sets the position: with bytes 8 and 12 differing, the count is 0 at
    // byte 8, so first becomes 8, and at byte 12 it is already 1, so first stays.
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < exact.size(); ++i)
      if (exact[i] != blocks[i] && !differ++) first = i;
    EXPECT_EQ(differ, 0u) << "first at byte " << first << ": " << int(exact[first]) << " painted as "
                          << int(blocks[first]);
    // Two blank pictures would also match, so at least one alpha byte, every fourth from byte 3,
    // must be set.
    size_t inked = 0;
    for (size_t i = 3; i < exact.size(); i += 4) inked += exact[i] != 0;
    EXPECT_GT(inked, 0u) << "the picture is blank";
  }
  AssetCache::Get().Clear();
}

}  // namespace
