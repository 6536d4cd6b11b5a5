/*
 * Converts between raw 8-bit pixel arrays and PNG files through the stb libraries. Saving checks
 * the array against the stated size, encodes it into a string and passes that to the atomic
 * writer. Loading decodes to four channels, so a picture saved as RGB comes back as RGBA with
 * alpha 255.
 */
#include "engine/render/png.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/app/atomic_write.h"
#include "engine/app/excerpt.h"
#include "engine/app/log.h"

// Private copies: other modules may carry their own stb.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace eng {

bool SavePng(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height, int channels) {
  // The encoder trusts the dimensions, so a short array would be read past its end. The sign tests
  // come before the casts to size_t; a 2x2 RGB picture needs exactly 12 bytes.
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      pixels.size() != size_t(width) * size_t(height) * size_t(channels)) {
    LogError("png '%s': %zu bytes do not make a %dx%d picture of %d channels", path.c_str(), pixels.size(), width,
             height, channels);
    return false;
  }
  if (path.empty()) {
    LogError("png: no file name given");
    return false;
  }
  // Encoded in memory, then written whole through a temporary file of this process's
  // own: a link planted at a temporary name is never written through.
  std::string bytes;
  const auto put = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
  };
  // The last argument is the row stride in bytes: rows are packed with no padding.
  if (!stbi_write_png_to_func(put, &bytes, width, height, channels, pixels.data(), width * channels)) {
    LogError("png '%s': cannot encode the picture", Excerpt(path, 160).c_str());
    return false;
  }
  std::string error;
  if (!WriteFileAtomically(path, bytes, error)) {
    LogError("png '%s': %s", Excerpt(path, 160).c_str(), error.c_str());
    return false;
  }
  return true;
}

std::vector<uint8_t> LoadPng(const std::string& path, int* width, int* height) {
  int w = 0, h = 0, n = 0;
  FILE* in = std::fopen(path.c_str(), "rbe");
  unsigned char* data = in ? stbi_load_from_file(in, &w, &h, &n, 4) : nullptr;
  if (in) std::fclose(in);
  if (!data) {
    LogError("png '%s': cannot read: %s", path.c_str(), in ? stbi_failure_reason() : "cannot open the file");
    if (width) *width = 0;
    if (height) *height = 0;
    return {};
  }
  // Copied into a vector because stb's buffer must go back through stbi_image_free.
  std::vector<uint8_t> out(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  if (width) *width = w;
  if (height) *height = h;
  return out;
}

}  // namespace eng
