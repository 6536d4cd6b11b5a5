/*
 * Writes and reads PNG pictures through stb, logging failures and reporting them as false or an
 * empty vector. Saving encodes into a temporary file beside the target and renames it only once it
 * has been closed without error.
 */
#include "engine/render/png.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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
  // The byte count must match exactly: a 2 x 2 RGB picture needs 12.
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
  const std::string tmp = path + ".tmp";
  // Opened here, close-on-exec ("e"), rather than by the encoder.
  FILE* out = std::fopen(tmp.c_str(), "wbe");
  // The encoder does not learn of a short write here; ferror below finds it.
  const auto put = [](void* f, void* data, int size) { std::fwrite(data, 1, size_t(size), static_cast<FILE*>(f)); };
  bool ok = false;
  if (out) {
    ok = stbi_write_png_to_func(put, out, width, height, channels, pixels.data(), width * channels) != 0;
    ok = !std::ferror(out) && ok;
    // fclose writes out what is still buffered, so a full disk may show only now. It stands first
    // so that the file is closed even after an earlier error.
    ok = std::fclose(out) == 0 && ok;
  }
  if (!ok) {
    LogError("png '%s': cannot write the file", path.c_str());
    std::remove(tmp.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    LogError("png '%s': cannot move the file into place: %s", path.c_str(), ec.message().c_str());
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::vector<uint8_t> LoadPng(const std::string& path, int* width, int* height) {
  int w = 0, h = 0, n = 0;
  FILE* in = std::fopen(path.c_str(), "rbe");
  // Asks for 4 channels, so an RGB file also comes back as RGBA; n receives the file's own count
  // and is not used.
  unsigned char* data = in ? stbi_load_from_file(in, &w, &h, &n, 4) : nullptr;
  if (in) std::fclose(in);
  if (!data) {
    LogError("png '%s': cannot read: %s", path.c_str(), in ? stbi_failure_reason() : "cannot open the file");
    if (width) *width = 0;
    if (height) *height = 0;
    return {};
  }
  std::vector<uint8_t> out(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  if (width) *width = w;
  if (height) *height = h;
  return out;
}

}  // namespace eng
