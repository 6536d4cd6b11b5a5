#include "platform/share_sheet.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/app/atomic_write.h"
#include "engine/app/log.h"
#include "engine/render/png.h"

namespace platform {

namespace {
ShareSheet* gSharing = nullptr;

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &local);
  return buf;
}
}  // namespace

ShareSheet* Sharing() { return gSharing; }
void SetSharing(ShareSheet* sheet) { gSharing = sheet; }

std::string SafePictureName(const std::string& fileName) {
  const std::string fallback = "screenshot.png";
  const size_t slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (base.size() < 5 || base.size() > 100 || base[0] == '.' || base.compare(base.size() - 4, 4, ".png") != 0)
    return fallback;
  for (char c : base) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return fallback;
  }
  return base;
}

PicturesShareSheet::PicturesShareSheet(std::string folder) : folder_(std::move(folder)) {
  eng::RemoveStaleTemps(folder_, ".share-");
}

std::string PicturesShareSheet::DefaultFolder() {
  std::string pictures;
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && x[0] == '/') pictures = x;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/') pictures = std::string(home) + "/Pictures";
  else pictures = "Pictures";
  return pictures + "/Stompede";
}

ShareResult PicturesShareSheet::ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                                           const std::string& fileName) {
  namespace fs = std::filesystem;
  ShareResult r;
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
    r.error = "no picture to share";
    return r;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    r.error = "cannot make the folder " + folder_ + ": " + ec.message();
    return r;
  }
  // Write under a private name, then link it to the first free public name: a link
  // never replaces a file that exists, so no earlier share is overwritten.
  const std::string tmp = folder_ + "/.share-" + std::to_string(::getpid()) + ".tmp";
  if (!eng::SavePng(tmp, rgb, width, height, 3)) {
    r.error = "cannot write the picture into " + folder_;
    return r;
  }
  const std::string name = SafePictureName(fileName);
  const std::string stem = name.substr(0, name.size() - 4);
  const std::string base = folder_ + "/" + stem + "-" + Timestamp();
  for (int n = 1; n <= 1000 && !r.shared; ++n) {
    std::string path = base;
    if (n > 1) path.append("-").append(std::to_string(n));
    path.append(".png");
    if (::link(tmp.c_str(), path.c_str()) == 0) {
      r.shared = true;
      r.location = path;
    } else if (errno != EEXIST) {
      r.error = "cannot save " + path + ": " + std::strerror(errno);
      break;
    }
  }
  ::unlink(tmp.c_str());
  if (!r.shared && r.error.empty()) r.error = "no free file name in " + folder_;
  if (r.shared) eng::LogInfo("share: saved %s", r.location.c_str());
  else eng::LogWarning("share: %s", r.error.c_str());
  return r;
}

}  // namespace platform
