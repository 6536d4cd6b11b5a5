// The clip of the last seconds: frames reduced to 256 colours with dithering, kept in
// a fixed ring, held at a death and written as a GIF that giflib reads back with the
// right size, frame count, timing, looping and colours, on a worker thread and in
// slices without one. A recorder that falls behind drops frames, never waits.
#include <gtest/gtest.h>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/clip/clip_recorder.h"
#include "engine/clip/colour_reduction.h"
#include "engine/clip/gif_writer.h"

using namespace eng;

namespace {

constexpr int W = 270, H = 480;

// A moving picture of smooth gradients (far more than 256 colours) and a block
// whose place tells the time.
std::vector<uint8_t> Picture(double t) {
  std::vector<uint8_t> p(size_t(W) * H * 4);
  const int block = int(t * 60) % (H - 40);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
      q[0] = uint8_t(x * 255 / (W - 1));
      q[1] = uint8_t(y * 255 / (H - 1));
      q[2] = uint8_t(128 + 100 * std::sin(x * 0.05 + t));
      q[3] = 255;
      if (y >= block && y < block + 40 && x < 40) q[0] = q[1] = q[2] = 255;
    }
  return p;
}

struct Decoded {
  int width = 0, height = 0, frames = 0, totalDelay = 0;
  bool loops = false, everyFrameHasItsPalette = true;
  std::vector<std::vector<uint8_t>> rgb;  // each frame, rows from the top
};

Decoded Decode(const std::vector<uint8_t>& bytes) {
  struct Reader {
    const std::vector<uint8_t>* b;
    size_t at = 0;
  } reader{&bytes};
  int err = 0;
  GifFileType* gif = DGifOpen(&reader, [](GifFileType* g, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(g->UserData);
    const int left = int(r->b->size() - r->at);
    n = n < left ? n : left;
    std::memcpy(out, r->b->data() + r->at, size_t(n));
    r->at += size_t(n);
    return n;
  }, &err);
  Decoded d;
  if (!gif) return d;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &err);
    return d;
  }
  d.width = gif->SWidth;
  d.height = gif->SHeight;
  d.frames = gif->ImageCount;
  // The looping block comes before the first frame (giflib files it with that frame).
  auto findLoop = [&](const ExtensionBlock* blocks, int count) {
    for (int e = 0; e < count; ++e)
      if (blocks[e].Function == APPLICATION_EXT_FUNC_CODE && blocks[e].ByteCount == 11 &&
          std::memcmp(blocks[e].Bytes, "NETSCAPE2.0", 11) == 0)
        d.loops = true;
  };
  findLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
  if (gif->ImageCount > 0) findLoop(gif->SavedImages[0].ExtensionBlocks, gif->SavedImages[0].ExtensionBlockCount);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& im = gif->SavedImages[i];
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) d.totalDelay += gcb.DelayTime;
    const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
    d.everyFrameHasItsPalette &= im.ImageDesc.ColorMap != nullptr;
    std::vector<uint8_t> rgb(size_t(d.width) * size_t(d.height) * 3);
    for (size_t p = 0; map && p < size_t(d.width) * size_t(d.height); ++p) {
      const GifColorType c = map->Colors[im.RasterBits[p]];
      rgb[p * 3] = c.Red;
      rgb[p * 3 + 1] = c.Green;
      rgb[p * 3 + 2] = c.Blue;
    }
    d.rgb.push_back(std::move(rgb));
  }
  DGifCloseFile(gif, &err);
  return d;
}

// Means of 8 x 8 blocks compared, channel by channel: dithering keeps a block's colour
// where plain rounding to 256 colours bands (this picture: 3.4 on average without
// dithering, 1.2 with). The 99th percentile is loose: the palette's entries are means,
// so the gamut's far corners sit a little inside and dithering cannot reach them.
struct Fidelity {
  double mean, p99;
};
Fidelity BlockError(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb) {
  std::vector<double> e;
  for (int by = 0; by + 8 <= H; by += 8)
    for (int bx = 0; bx + 8 <= W; bx += 8)
      for (int c = 0; c < 3; ++c) {
        double a = 0, b = 0;
        for (int y = by; y < by + 8; ++y)
          for (int x = bx; x < bx + 8; ++x) {
            a += rgba[(size_t(y) * W + size_t(x)) * 4 + size_t(c)];
            b += rgb[(size_t(y) * W + size_t(x)) * 3 + size_t(c)];
          }
        e.push_back(std::fabs(a - b) / 64);
      }
  std::sort(e.begin(), e.end());
  double sum = 0;
  for (double v : e) sum += v;
  return {sum / double(e.size()), e[e.size() * 99 / 100]};
}

void ExpectFaithful(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb, const char* what) {
  const Fidelity f = BlockError(rgba, rgb);
  EXPECT_LT(f.mean, 2.0) << what;
  EXPECT_LT(f.p99, 16.0) << what;
}

TEST(ColourReduction, DitheringKeepsTheGradientsColours) {
  const std::vector<uint8_t> src = Picture(1.0);
  ColourReducer r;
  IndexedPicture out;
  r.Reduce(src.data(), W, H, false, out);
  EXPECT_LE(out.colours, 256);
  EXPECT_GT(out.colours, 200) << "a picture of many colours gets a full palette";
  std::vector<uint8_t> rgb(size_t(W) * H * 3);
  for (size_t p = 0; p < out.index.size(); ++p) {
    ASSERT_LT(out.index[p], out.colours);
    for (int c = 0; c < 3; ++c) rgb[p * 3 + size_t(c)] = out.palette[size_t(out.index[p]) * 3 + size_t(c)];
  }
  ExpectFaithful(src, rgb, "gradients");
  // A picture of few colours keeps them exactly.
  std::vector<uint8_t> flat(size_t(W) * H * 4, 0);
  for (size_t p = 0; p < flat.size(); p += 4) flat[p] = (p / 4) % W < W / 2 ? 200 : 16, flat[p + 3] = 255;
  r.Reduce(flat.data(), W, H, false, out);
  EXPECT_EQ(out.colours, 2);
  EXPECT_EQ(out.palette[size_t(out.index[0]) * 3], 200);
  EXPECT_EQ(out.palette[size_t(out.index[W - 1]) * 3], 16);
}

TEST(ClipRecorder, HoldsTheLastSecondsAndWritesThemAsALoopingGif) {
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "worker thread" : "slices, no thread");
    ClipSettings s;
    s.threaded = threaded;
    ClipRecorder rec(s);
    EXPECT_LT(rec.MemoryBytes(), size_t(10) << 20);
    // Five seconds at 60 fps; a frame is taken at 15 fps (as Capture would).
    double t = 0;
    for (int f = 0; f < 300; ++f, t += 1.0 / 60) {
      if (f % 4 == 0) {
        const std::vector<uint8_t> p = Picture(t);
        rec.AddPicture(p.data(), W, H, t);
      }
      rec.Pump();
      if (threaded) rec.Drain();  // as a frame's worth of time would let the worker do
    }
    const double death = t - 4.0 / 60;
    rec.Hold();
    const std::vector<uint8_t> after = Picture(t + 1);
    rec.AddPicture(after.data(), W, H, t + 1);  // after the death: not in the clip
    ClipResult got;
    bool done = false;
    ASSERT_TRUE(rec.Encode([&](ClipResult r) {
      got = std::move(r);
      done = true;
    }));
    EXPECT_FALSE(rec.Encode([](ClipResult) {})) << "one clip at a time";
    for (int i = 0; i < 10000 && !done; ++i) {
      rec.Drain();
      rec.Pump();
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(got.ok) << got.error;
    const Decoded d = Decode(got.gif);
    EXPECT_EQ(d.width, W);
    EXPECT_EQ(d.height, H);
    EXPECT_EQ(d.frames, 45);
    EXPECT_TRUE(d.loops);
    EXPECT_TRUE(d.everyFrameHasItsPalette);
    EXPECT_NEAR(d.totalDelay, 300, 10) << "three seconds at 15 frames a second";
    ASSERT_EQ(d.rgb.size(), 45u);
    // The last frame is the one at the death, colours kept.
    ExpectFaithful(Picture(death), d.rgb.back(), "last frame");
    ExpectFaithful(Picture(death - 44.0 / 15), d.rgb.front(), "first frame");
    // A new run records anew.
    rec.Release();
    EXPECT_EQ(rec.FramesKept(), 0);
  }
}

// A frame packed ahead and joined later makes the same file, byte for byte, as the frame
// written whole; a block of another size or no block at all is refused.
TEST(GifWriter, PackedFramesMakeTheSameFileAsWholeOnes) {
  ColourReducer reducer;
  std::vector<IndexedPicture> pictures(3);
  for (size_t i = 0; i < pictures.size(); ++i) reducer.Reduce(Picture(double(i)).data(), W, H, false, pictures[i]);
  std::string error;
  GifWriter whole, packed;
  ASSERT_TRUE(whole.Begin(W, H, error) && packed.Begin(W, H, error)) << error;
  std::vector<uint8_t> block;
  for (const IndexedPicture& p : pictures) {
    ASSERT_TRUE(whole.Add(p, 7, error)) << error;
    ASSERT_TRUE(GifWriter::Pack(p, block, error)) << error;
    EXPECT_LT(block.size(), p.index.size()) << "packed smaller than its pixels";
    ASSERT_TRUE(packed.AddPacked(block.data(), block.size(), 7, error)) << error;
  }
  ASSERT_TRUE(whole.Finish(error) && packed.Finish(error)) << error;
  EXPECT_EQ(packed.Bytes(), whole.Bytes());

  GifWriter other;
  ASSERT_TRUE(other.Begin(W / 2, H, error));
  EXPECT_FALSE(other.AddPacked(block.data(), block.size(), 7, error)) << "a frame of another size";
  EXPECT_FALSE(other.AddPacked(block.data(), 4, 7, error)) << "a cut block";
  IndexedPicture empty;
  EXPECT_FALSE(GifWriter::Pack(empty, block, error));
  EXPECT_TRUE(block.empty());
}

// A store too small for the whole three seconds keeps the newest frames: the clip is
// shorter, still ends at the death and still decodes.
TEST(ClipRecorder, AFullStoreGivesUpTheOldestFrames) {
  ClipSettings s;
  s.threaded = false;
  s.storeBytes = size_t(W) * H * 5;  // some ten of these frames
  ClipRecorder rec(s);
  double t = 0;
  for (int f = 0; f < 60; ++f, t += 1.0 / 15) {
    const std::vector<uint8_t> p = Picture(t);
    rec.AddPicture(p.data(), W, H, t);
    rec.Drain();
  }
  const double last = t - 1.0 / 15;
  EXPECT_GT(rec.FramesKept(), 3);
  EXPECT_LT(rec.FramesKept(), 20);
  rec.Hold();
  ClipResult got;
  ASSERT_TRUE(rec.Encode([&](ClipResult r) { got = std::move(r); }));
  rec.Drain();
  rec.Pump();
  ASSERT_TRUE(got.ok) << got.error;
  const Decoded d = Decode(got.gif);
  EXPECT_EQ(d.frames, rec.FramesKept());
  ASSERT_FALSE(d.rgb.empty());
  ExpectFaithful(Picture(last), d.rgb.back(), "the newest frame");
}

TEST(ClipRecorder, FallingBehindDropsFramesInsteadOfWaiting) {
  ClipSettings s;
  s.threaded = false;  // nothing reduces until Pump: the raw pictures fill up
  ClipRecorder rec(s);
  const std::vector<uint8_t> p = Picture(0);
  for (int i = 0; i < 20; ++i) rec.AddPicture(p.data(), W, H, i / 15.0);
  rec.Drain();
  EXPECT_EQ(rec.FramesKept(), s.rawPictures);
  // Nothing held, nothing kept: no clip.
  ClipRecorder empty(s);
  empty.Hold();
  EXPECT_FALSE(empty.Encode([](ClipResult) {}));
  // A picture of another size is not taken.
  ClipRecorder sized(s);
  sized.AddPicture(p.data(), W / 2, H, 0);
  sized.Drain();
  EXPECT_EQ(sized.FramesKept(), 0);
}

}  // namespace
