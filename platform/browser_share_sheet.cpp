#include "platform/browser_share_sheet.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>

#include <ctime>

#include "engine/app/log.h"
#include "engine/app/read_file.h"
#include "engine/render/png.h"

// web/library_stompede.js: hands the PNG's bytes to the share sheet or a download.
extern "C" int stompede_share_png(const uint8_t* bytes, int size, const char* name);

namespace platform {

ShareResult BrowserShareSheet::ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                                          const std::string& fileName) {
  ShareResult r;
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
    r.error = "no picture to share";
    return r;
  }
  // The page's memory file system holds the encoded picture for a moment.
  const std::string tmp = "/tmp/share-" + std::to_string(::getpid()) + ".png";
  std::string png, why;
  if (!eng::SavePng(tmp, rgb, width, height, 3) || !eng::ReadWholeFile(tmp, png, why, size_t(64) << 20)) {
    ::unlink(tmp.c_str());
    r.error = "cannot make the picture";
    eng::LogWarning("share: %s", r.error.c_str());
    return r;
  }
  ::unlink(tmp.c_str());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  // Two shares in one second still get two names.
  sameStamp_ = stamp == lastStamp_ ? sameStamp_ + 1 : 1;
  lastStamp_ = stamp;
  const std::string name = SafePictureName(fileName);
  std::string out = name.substr(0, name.size() - 4) + "-" + stamp;
  if (sameStamp_ > 1) out += "-" + std::to_string(sameStamp_);
  out += ".png";
  if (!stompede_share_png(reinterpret_cast<const uint8_t*>(png.data()), int(png.size()), out.c_str())) {
    r.error = "the browser took no picture";
    eng::LogWarning("share: %s", r.error.c_str());
    return r;
  }
  r.shared = true;
  r.location = out;
  eng::LogInfo("share: handed %s to the browser", out.c_str());
  return r;
}

}  // namespace platform
#endif
