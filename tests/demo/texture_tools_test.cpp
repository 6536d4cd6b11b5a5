// Content preparation: a sprite cut from its sheet, and a texture kept as a PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/render/png.h"
#include "demo/texture_to_sprite.h"

using namespace eng;

namespace {

// A 4 x 3 RGB sheet whose pixel (x, y) is (10x, 10y, 7).
TexturePtr Sheet() {
  // Pixels go in row by row, three bytes each, so pixel (x, y) starts at byte 3 * (4y + x).
  std::vector<uint8_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) px.insert(px.end(), {uint8_t(10 * x), uint8_t(10 * y), 7});
  return std::make_shared<Texture>(4, 3, std::move(px), TextureFormat::RGB8);
}

struct LogLines {
  std::vector<std::pair<LogLevel, std::string>> lines;
  LogLines() {
    // The sink keeps a pointer to this object, so the object has to stay in place until its
    // destructor puts an empty sink back.
    SetLogSink([this](LogLevel l, const std::string& s) { lines.emplace_back(l, s); });
  }
  ~LogLines() { SetLogSink({}); }
};

TEST(TexturetoSprite, WholeWidthSpritesAreTheirSheetOthersACutOut) {
  TexturePtr sheet = Sheet();
  Sprite whole;
  whole.texture = sheet;
  EXPECT_EQ(TexturetoSprite::textureFromSprite(whole), sheet) << "no size: the whole sheet";
  // Only the width decides: 2 of the sheet's 3 rows are asked for, and still the sheet itself
  // comes back, not a copy.
  whole.size = vec2(4, 2);
  EXPECT_EQ(TexturetoSprite::textureFromSprite(whole), sheet) << "as wide as the sheet";

  Sprite part;
  part.texture = sheet;
  part.min = vec2(1.7f, 1.2f);  // cut to whole pixels: from (1, 1)
  part.size = vec2(2.9f, 2.0f);  // 2 x 2
  TexturePtr cut = TexturetoSprite::textureFromSprite(part);
  ASSERT_NE(cut, sheet);
  ASSERT_EQ(cut->Width(), 2);
  ASSERT_EQ(cut->Height(), 2);
  ASSERT_EQ(cut->Format(), TextureFormat::RGBA8);
  const std::vector<uint8_t>& p = cut->Pixels();
  // The first pixel is the sheet's (1, 1) and the last its (2, 2). The sheet has no alpha, so the
  // cut fills in 255.
  EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 4), (std::vector<uint8_t>{10, 10, 7, 255}));
  EXPECT_EQ(std::vector<uint8_t>(p.end() - 4, p.end()), (std::vector<uint8_t>{20, 20, 7, 255}));

  // Reaching past the sheet's edge leaves transparent black.
  part.min = vec2(3, 2);
  part.size = vec2(2, 2);
  cut = TexturetoSprite::textureFromSprite(part);
  ASSERT_EQ(cut->Pixels().size(), 16u);
  // Only the sheet's corner pixel (3, 2) lies inside the cut. It takes bytes 0 to 3, and the other
  // three pixels stay 0 in all channels, alpha included.
  EXPECT_EQ(cut->Pixels()[3], 255);
  for (size_t i = 4; i < 16; ++i) EXPECT_EQ(cut->Pixels()[i], 0) << i;
}

TEST(TexturetoSprite, SavesAsPngAndReportsAFailedWrite) {
  // The process number keeps test programs that run at the same time out of each other's folder.
  const std::string dir = ::testing::TempDir() + "stompede_texture_tools_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TexturePtr sheet = Sheet();
  {
    LogLines log;
    ASSERT_TRUE(TexturetoSprite::SaveTextureAsPNG(*sheet, dir + "/coin.asset"));
    ASSERT_FALSE(log.lines.empty());
    // The size is given in whole kilobytes, so this tiny picture reads as 0. The given extension
    // is replaced by .png.
    EXPECT_EQ(log.lines.back().second, "0Kb was saved as: " + dir + "/coin.png");
  }
  int w = 0, h = 0;
  const std::vector<uint8_t> back = LoadPng(dir + "/coin.png", &w, &h);
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 3);
  // Pixel (1, 1) is number 1 * 4 + 1 = 5 in a sheet 4 wide, at four bytes a pixel.
  EXPECT_EQ(back[4 * 5 + 0], 10);  // pixel (1, 1) as RGBA
  EXPECT_EQ(back[4 * 5 + 1], 10);
  EXPECT_FALSE(std::filesystem::exists(dir + "/coin.asset"));

  // Replacing a file there; then a folder that does not exist: reported, no crash.
  EXPECT_TRUE(TexturetoSprite::SaveTextureAsPNG(*sheet, dir + "/coin.png"));
  {
    LogLines log;
    // The missing folder is not created on the way: the call returns false and its last log line
    // is an error.
    EXPECT_FALSE(TexturetoSprite::SaveTextureAsPNG(*sheet, dir + "/missing/coin.asset"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().first, LogLevel::Error);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
