#pragma once
// Colour reduction of one picture to at most 256 colours for a GIF frame: a palette
// of its own by median cut over a 15-bit histogram (each entry the mean of the
// pixels it stands for), then error-diffusion dithering onto that palette, so that
// gradients (the sky, fog, shading) keep their look instead of banding.
//
// The reducer keeps its scratch memory between pictures of one size: reducing a
// frame allocates nothing once the first one is done.
#include <array>
#include <cstdint>
#include <vector>

namespace eng {

struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> index;          // width x height, rows from the top
  std::array<uint8_t, 768> palette{};  // RGB of each entry
  int colours = 0;                     // entries used
};

class ColourReducer {
 public:
  // `rgba`: width x height pixels of 4 bytes; `bottomUp` when rows come from the
  // bottom (as GL reads them). `out` is sized to the picture.
  void Reduce(const uint8_t* rgba, int width, int height, bool bottomUp, IndexedPicture& out);

 private:
  struct Box {
    int begin, end;  // range of colours_ (15-bit keys) it holds
    int64_t pixels;
    int axis = 0;        // its widest channel
    int64_t score = 0;   // pixels x that channel's range: the next box split is the highest
  };
  void Measure(Box& b) const;
  void BuildPalette(IndexedPicture& out);
  uint8_t Nearest(int r, int g, int b, const IndexedPicture& pic);

  std::vector<uint32_t> count_ = std::vector<uint32_t>(32768);
  std::vector<uint32_t> sumR_ = std::vector<uint32_t>(32768), sumG_ = std::vector<uint32_t>(32768),
                        sumB_ = std::vector<uint32_t>(32768);
  std::vector<uint16_t> colours_;  // the 15-bit keys present
  std::vector<Box> boxes_;
  std::vector<int16_t> nearest_ = std::vector<int16_t>(32768);  // palette entry of a key, -1: not yet looked up
  std::vector<int32_t> error_;  // two rows of diffused error, 3 channels
  std::array<uint8_t, 256> byGreen_{};  // palette entries in order of green, for a pruned search
  int greenCount_ = 0;
};

}  // namespace eng
