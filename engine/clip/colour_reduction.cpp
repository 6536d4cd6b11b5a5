/*
 * Turns an RGBA picture into at most 256 colours and one palette index per pixel, ignoring alpha.
 * Pixels are first counted into 32768 bins of 5 bits a channel, the filled bins are split into
 * boxes by median cut, and each box's average becomes a palette entry. A second pass over the
 * pixels picks the nearest entry and spreads the error left over to its neighbours. The bins,
 * boxes, error rows and lookup cache are members refilled for each picture, so one reducer can
 * serve only one picture at a time.
 */
#include "engine/clip/colour_reduction.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

// Packs the top 5 bits of each channel, red highest: (255, 128, 7) gives 31, 16, 0, so key 32256.
// Channel undoes it, with c = 0 for red.
inline int Key(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }
inline int Channel(int key, int c) { return (key >> (10 - 5 * c)) & 31; }
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

void ColourReducer::Reduce(const uint8_t* rgba, int width, int height, bool bottomUp, IndexedPicture& out) {
  out.width = width;
  out.height = height;
  out.index.resize(size_t(width) * size_t(height));
  std::fill(count_.begin(), count_.end(), 0u);
  std::fill(sumR_.begin(), sumR_.end(), 0u);
  std::fill(sumG_.begin(), sumG_.end(), 0u);
  std::fill(sumB_.begin(), sumB_.end(), 0u);
  const size_t n = size_t(width) * size_t(height);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = rgba + i * 4;
    const int k = Key(p[0], p[1], p[2]);
    ++count_[size_t(k)];
    sumR_[size_t(k)] += p[0];
    sumG_[size_t(k)] += p[1];
    sumB_[size_t(k)] += p[2];
  }
  BuildPalette(out);

  // Error diffusion, serpentine: the error of each pixel goes 7/16 ahead, 3/16, 5/16
  // and 1/16 onto the next row. Errors are kept in 1/16ths.
  std::fill(nearest_.begin(), nearest_.end(), int16_t(-1));
  // One spare cell at each end of a row lets the edge pixels push error to x - 1 and x + 1 without
  // a bounds test.
  const size_t rowErr = size_t(width + 2) * 3;
  error_.assign(rowErr * 2, 0);
  for (int y = 0; y < height; ++y) {
    int32_t* cur = error_.data() + (y & 1) * rowErr;
    int32_t* next = error_.data() + ((y + 1) & 1) * rowErr;
    // The two rows swap roles each line, so this one still holds errors already used up and must
    // be cleared before new ones are added.
    std::memset(next, 0, rowErr * sizeof(int32_t));
    // The indices come out top row first whichever way the source is stored.
    const uint8_t* src = rgba + size_t(bottomUp ? height - 1 - y : y) * size_t(width) * 4;
    uint8_t* dst = out.index.data() + size_t(y) * size_t(width);
    const bool ltr = (y & 1) == 0;
    for (int i = 0; i < width; ++i) {
      const int x = ltr ? i : width - 1 - i;
      const int dir = ltr ? 1 : -1;
      int32_t* e = cur + size_t(x + 1) * 3;
      int want[3];
      // The division truncates towards zero, so the 8 takes the sign of the error to round both
      // ways alike: 24 gives 2, -24 gives -2.
      for (int c = 0; c < 3; ++c) want[c] = Clamp255(src[x * 4 + c] + (e[c] + (e[c] >= 0 ? 8 : -8)) / 16);
      const uint8_t idx = Nearest(want[0], want[1], want[2], out);
      dst[x] = idx;
      for (int c = 0; c < 3; ++c) {
        // Measured from the clamped value, so an error that could not be shown is dropped instead
        // of building up along the row.
        const int err = want[c] - out.palette[size_t(idx) * 3 + size_t(c)];
        e[dir * 3 + c] += err * 7;
        next[size_t(x + 1 - dir) * 3 + size_t(c)] += err * 3;
        next[size_t(x + 1) * 3 + size_t(c)] += err * 5;
        next[size_t(x + 1 + dir) * 3 + size_t(c)] += err;
      }
    }
  }
}

void ColourReducer::BuildPalette(IndexedPicture& out) {
  colours_.clear();
  int64_t total = 0;
  for (int k = 0; k < 32768; ++k)
    if (count_[size_t(k)]) {
      colours_.push_back(uint16_t(k));
      total += count_[size_t(k)];
    }
  boxes_.clear();
  if (!colours_.empty()) {
    boxes_.push_back({0, int(colours_.size()), total});
    Measure(boxes_.back());
  }
  // Split the box with the most pixels times its widest range, at the pixel median of
  // that range, until there are 256 boxes or none can be split.
  while (boxes_.size() < 256) {
    int best = -1;
    for (size_t i = 0; i < boxes_.size(); ++i)
      if (boxes_[i].score > 0 && (best < 0 || boxes_[i].score > boxes_[size_t(best)].score)) best = int(i);
    if (best < 0) break;
    // A copy, because its slot is overwritten below and push_back may move the whole vector.
    Box b = boxes_[size_t(best)];
    const int axis = b.axis;
    // Sorts only this box's own range, so the ranges of the other boxes stay valid.
    std::sort(colours_.begin() + b.begin, colours_.begin() + b.end,
              [axis](uint16_t p, uint16_t q) { return Channel(p, axis) < Channel(q, axis); });
    int64_t acc = 0;
    int cut = b.begin;
    while (cut < b.end - 1 && acc + count_[colours_[size_t(cut)]] <= b.pixels / 2) acc += count_[colours_[size_t(cut++)]];
    // A first colour holding more than half the pixels goes alone, so the left side is never
    // empty; the loop's end - 1 bound does the same for the right.
    if (cut == b.begin) acc += count_[colours_[size_t(cut++)]];
    boxes_[size_t(best)] = {b.begin, cut, acc};
    Measure(boxes_[size_t(best)]);
    boxes_.push_back({cut, b.end, b.pixels - acc});
    Measure(boxes_.back());
  }
  out.palette.fill(0);
  out.colours = int(boxes_.size());
  for (size_t i = 0; i < boxes_.size(); ++i) {
    // Averages the full 8-bit sums, not the 5-bit keys, rounded to nearest: a sum of 31 over 2
    // pixels gives 16.
    uint64_t r = 0, g = 0, bl = 0, px = 0;
    for (int j = boxes_[i].begin; j < boxes_[i].end; ++j) {
      const size_t k = colours_[size_t(j)];
      r += sumR_[k];
      g += sumG_[k];
      bl += sumB_[k];
      px += count_[k];
    }
    if (px == 0) px = 1;
    out.palette[i * 3] = uint8_t((r + px / 2) / px);
    out.palette[i * 3 + 1] = uint8_t((g + px / 2) / px);
    out.palette[i * 3 + 2] = uint8_t((bl + px / 2) / px);
  }
  if (out.colours == 0) out.colours = 1;  // an empty picture: one black entry
  // Nearest searches by this order, so it has to be rebuilt whenever the palette changes.
  greenCount_ = out.colours;
  for (int i = 0; i < greenCount_; ++i) byGreen_[size_t(i)] = uint8_t(i);
  std::sort(byGreen_.begin(), byGreen_.begin() + greenCount_,
            [&](uint8_t a, uint8_t b) { return out.palette[size_t(a) * 3 + 1] < out.palette[size_t(b) * 3 + 1]; });
}

void ColourReducer::Measure(Box& b) const {
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  for (int j = b.begin; j < b.end; ++j)
    for (int c = 0; c < 3; ++c) {
      const int v = Channel(colours_[size_t(j)], c);
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  b.axis = 0;
  for (int c = 1; c < 3; ++c)
    if (hi[c] - lo[c] > hi[b.axis] - lo[b.axis]) b.axis = c;
  // A box of one colour scores 0, which marks it as not splittable.
  b.score = b.end - b.begin < 2 ? 0 : b.pixels * (hi[b.axis] - lo[b.axis]);
}

uint8_t ColourReducer::Nearest(int r, int g, int b, const IndexedPicture& pic) {
  // Looked up once per 15-bit colour and picture: the dithered values keep to a few
  // thousand of them.
  const int k = Key(r, g, b);
  // A reference into the cache, filled at the end. Reduce resets it to -1 after building the
  // palette, as old entries would point into the previous one.
  int16_t& hit = nearest_[size_t(k)];
  if (hit >= 0) return uint8_t(hit);
  // The middle of the key's cell stands for it.
  const int cr = (Channel(k, 0) << 3) | 4, cg = (Channel(k, 1) << 3) | 4, cb = (Channel(k, 2) << 3) | 4;
  // Outward from the entries of the nearest green: once green alone is farther than
  // the best so far, nothing beyond can be nearer.
  auto green = [&](int i) { return int(pic.palette[size_t(byGreen_[size_t(i)]) * 3 + 1]); };
  // Binary search for the first entry whose green is at least cg; lo equals greenCount_ when there
  // is none.
  int lo = 0, hi = greenCount_;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (green(mid) < cg) lo = mid + 1;
    else hi = mid;
  }
  int best = byGreen_[size_t(std::min(lo, greenCount_ - 1))], bestD = 1 << 30;
  auto consider = [&](int i) {
    const int e = byGreen_[size_t(i)];
    const int dr = cr - pic.palette[size_t(e) * 3], dg = cg - pic.palette[size_t(e) * 3 + 1],
              db = cb - pic.palette[size_t(e) * 3 + 2];
    // Weighted as the eye weighs them, roughly.
    const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (d < bestD) bestD = d, best = e;
  };
  for (int up = lo, down = lo - 1; up < greenCount_ || down >= 0;) {
    bool moved = false;
    if (up < greenCount_) {
      // 4 * dg * dg is the least this entry's distance can be, and it only grows further out. With
      // a best of 100, a green 5 away already closes this side.
      const int dg = green(up) - cg;
      if (4 * dg * dg < bestD) consider(up++), moved = true;
      else up = greenCount_;
    }
    if (down >= 0) {
      const int dg = cg - green(down);
      if (4 * dg * dg < bestD) consider(down--), moved = true;
      else down = -1;
    }
    if (!moved && up >= greenCount_ && down < 0) break;
  }
  hit = int16_t(best);
  return uint8_t(best);
}

}  // namespace eng
