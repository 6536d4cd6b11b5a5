#pragma once
// An animated GIF in memory, frame by frame, through giflib: each frame with its own
// palette and delay, looping for ever.
//
//   GifWriter gif;
//   gif.Begin(270, 480, error);
//   gif.Add(picture, 7, error);     // delay in hundredths of a second
//   gif.Finish(error);  gif.Bytes()
#include <cstdint>
#include <string>
#include <vector>

#include "engine/clip/colour_reduction.h"

struct GifFileType;

namespace eng {

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  bool Begin(int width, int height, std::string& error);
  // The picture must have the size given to Begin.
  bool Add(const IndexedPicture& picture, int delayCentiseconds, std::string& error);
  // A picture packed ahead as the file's image block: its place, palette and
  // compressed pixels, as Add writes them after the delay.
  static bool Pack(const IndexedPicture& picture, std::vector<uint8_t>& block, std::string& error);
  // A packed picture of the clip's size.
  bool AddPacked(const uint8_t* block, size_t size, int delayCentiseconds, std::string& error);
  bool Finish(std::string& error);
  int Frames() const { return frames_; }
  // The file, once finished.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  // giflib's output: appends to the byte vector given as its user data.
  static int Write(GifFileType* gif, const unsigned char* data, int length);
  bool PutDelay(int delayCentiseconds, std::string& error);
  static bool PutImage(GifFileType* gif, const IndexedPicture& picture, std::string& error);
  GifFileType* gif_ = nullptr;
  std::vector<uint8_t> bytes_;
  int width_ = 0, height_ = 0, frames_ = 0;
};

}  // namespace eng
