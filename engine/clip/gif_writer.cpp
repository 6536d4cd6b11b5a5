/*
 * Encodes indexed pictures into a GIF held in a byte vector, with giflib handing its output to
 * Write. Begin opens the encoder and puts the header, screen and looping block; a frame is then a
 * delay followed by an image; Finish closes the encoder, which puts the trailer, so the bytes make
 * a whole file only after it. A frame can also be compressed ahead by Pack, on an encoder of its
 * own, and spliced in by AddPacked. Both ways go through PutImage, so their image blocks have the
 * same form.
 */
#include "engine/clip/gif_writer.h"

#include <gif_lib.h>

namespace eng {
namespace {
std::string Why(const char* what, int code) { return std::string(what) + ": " + GifErrorString(code); }
}  // namespace

// giflib takes a return value other than the length asked for as a failed write. The user data is
// the vector's address, so that vector must stay in place until the encoder is closed.
int GifWriter::Write(GifFileType* gif, const unsigned char* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

GifWriter::~GifWriter() {
  if (gif_) {
    int err = 0;
    // Closing still appends to bytes_, which is alive here because members are destroyed after the
    // destructor's body.
    EGifCloseFile(gif_, &err);
  }
}

bool GifWriter::Begin(int width, int height, std::string& error) {
  if (gif_) {  // a clip given up half-way
    int err = 0;
    // Closing writes to bytes_ too, so it comes before the clear below; the other way round, the
    // new file would begin with the old one's trailer.
    EGifCloseFile(gif_, &err);
    gif_ = nullptr;
  }
  // The format stores sizes in 16 bits, hence 65535.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    error = "a clip of " + std::to_string(width) + " x " + std::to_string(height) + " cannot be written";
    return false;
  }
  bytes_.clear();
  frames_ = 0;
  int err = 0;
  gif_ = EGifOpen(&bytes_, &GifWriter::Write, &err);
  if (!gif_) {
    error = Why("cannot start the clip", err);
    return false;
  }
  width_ = width;
  height_ = height;
  // Has to come before the screen descriptor, since the signature is written along with it.
  EGifSetGifVersion(gif_, true);  // GIF89a: delays and looping
  // No global palette: every frame brings its own.
  if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) {
    error = Why("cannot write the clip's header", gif_->Error);
    return false;
  }
  // The application block that makes browsers loop the clip for ever.
  static const unsigned char kLoop[] = {1, 0, 0};
  // The 11 is the length of the identifier text. The block stands after the screen descriptor and
  // before the first frame, and the chain stops at the first write that fails.
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    error = Why("cannot write the clip's looping", gif_->Error);
    return false;
  }
  return true;
}

bool GifWriter::PutDelay(int delayCentiseconds, std::string& error) {
  GraphicsControlBlock gcb{};
  // Nothing is cleared between frames: a frame covers the whole screen and has no transparent
  // colour, so it fully replaces the one before.
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = delayCentiseconds < 2 ? 2 : delayCentiseconds;  // browsers slow anything faster down
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const size_t n = EGifGCBToExtension(&gcb, ext);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_ERROR) {
    error = Why("cannot write a frame's delay", gif_->Error);
    return false;
  }
  return true;
}

// The palette size is rounded up because giflib makes colour maps only of power-of-two sizes: 5
// colours give 8 entries, 200 give 256, and 0 or 1 give 2.
bool GifWriter::PutImage(GifFileType* gif, const IndexedPicture& picture, std::string& error) {
  // A GIF palette has a power-of-two size.
  int size = 2;
  while (size < picture.colours && size < 256) size *= 2;
  // Entries past picture.colours stay black and fill up the rounded size.
  GifColorType colours[256] = {};
  for (int i = 0; i < picture.colours && i < 256; ++i)
    colours[i] = {picture.palette[size_t(i) * 3], picture.palette[size_t(i) * 3 + 1], picture.palette[size_t(i) * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(size, colours);
  if (!map) {
    error = "cannot make a frame's palette";
    return false;
  }
  const bool ok = EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, map) != GIF_ERROR;
  // giflib has taken its own copy of the map, so this one is freed on success and failure alike,
  // before the early return.
  GifFreeMapObject(map);
  if (!ok) {
    error = Why("cannot write a frame", gif->Error);
    return false;
  }
  for (int y = 0; y < picture.height; ++y) {
    auto* row = const_cast<GifPixelType*>(picture.index.data() + size_t(y) * size_t(picture.width));
    if (EGifPutLine(gif, row, picture.width) == GIF_ERROR) {
      error = Why("cannot write a frame's pixels", gif->Error);
      return false;
    }
  }
  return true;
}

bool GifWriter::Add(const IndexedPicture& picture, int delayCentiseconds, std::string& error) {
  if (!gif_ || picture.width != width_ || picture.height != height_ ||
      picture.index.size() != size_t(width_) * size_t(height_)) {
    error = "a frame of another size than the clip's";
    return false;
  }
  // The delay goes first because a graphics control block applies to the image that follows it.
  if (!PutDelay(delayCentiseconds, error) || !PutImage(gif_, picture, error)) return false;
  ++frames_;
  return true;
}

namespace {
// The file's own header and screen (no global palette): what a packed block is cut from.
constexpr size_t kHeadBytes = 6 + 7;
constexpr uint8_t kImageIntroducer = 0x2C, kTrailer = 0x3B;
}  // namespace

bool GifWriter::Pack(const IndexedPicture& picture, std::vector<uint8_t>& block, std::string& error) {
  block.clear();
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 65535 || picture.height > 65535 ||
      picture.index.size() != size_t(picture.width) * size_t(picture.height)) {
    error = "a frame of " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + " cannot be packed";
    return false;
  }
  // A one-picture file written as the clip's would be; its image block is kept.
  int err = 0;
  GifFileType* gif = EGifOpen(&block, &GifWriter::Write, &err);
  if (!gif) {
    error = Why("cannot pack a frame", err);
    return false;
  }
  bool ok = EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, nullptr) != GIF_ERROR;
  if (!ok) error = Why("cannot pack a frame", gif->Error);
  ok = ok && PutImage(gif, picture, error);
  // Closed after a failure as well, to release the encoder. Its own error is reported only when
  // nothing failed earlier, so the first cause is kept.
  if (EGifCloseFile(gif, &err) == GIF_ERROR && ok) {
    error = Why("cannot pack a frame", err);
    ok = false;
  }
  // The size test must stay first: with at least 13 + 2 = 15 bytes, block[13] and back() exist and
  // can be read.
  if (ok && (block.size() < kHeadBytes + 2 || block[kHeadBytes] != kImageIntroducer || block.back() != kTrailer)) {
    error = "a packed frame is not one image block";
    ok = false;
  }
  if (!ok) {
    block.clear();
    return false;
  }
  block.pop_back();
  // With the trailer gone too, the block runs from its introducer to the end of the compressed
  // pixels.
  block.erase(block.begin(), block.begin() + ptrdiff_t(kHeadBytes));
  return true;
}

// The descriptor takes 10 bytes, hence the least size. A width of 270 is stored as 14, 1 and read
// back as 14 + 1 * 256.
bool GifWriter::AddPacked(const uint8_t* block, size_t size, int delayCentiseconds, std::string& error) {
  // The block's descriptor: introducer, left, top, width, height (little-endian).
  if (!gif_ || size < 10 || block[0] != kImageIntroducer || (block[5] | block[6] << 8) != width_ ||
      (block[7] | block[8] << 8) != height_) {
    error = "a packed frame of another size than the clip's";
    return false;
  }
  if (!PutDelay(delayCentiseconds, error)) return false;
  // Goes round giflib, straight into its output vector. The order holds because the delay's bytes
  // are already there.
  bytes_.insert(bytes_.end(), block, block + size);
  ++frames_;
  return true;
}

bool GifWriter::Finish(std::string& error) {
  if (!gif_) {
    error = "no clip begun";
    return false;
  }
  int err = 0;
  const int r = EGifCloseFile(gif_, &err);
  // Cleared on failure too: the encoder is gone after the close, and Begin or the destructor would
  // otherwise close it again.
  gif_ = nullptr;
  if (r == GIF_ERROR) {
    error = Why("cannot finish the clip", err);
    return false;
  }
  return true;
}

}  // namespace eng
