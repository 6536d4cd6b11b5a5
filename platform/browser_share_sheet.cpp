/*
 * Gives a picture or a clip to the web page as bytes with a name and a media type; compiled for
 * Emscripten builds only. A picture's pixels are encoded to PNG through a temporary file and read
 * back, while a clip's bytes go on unchanged. Both then take a dated name and end in the same
 * hand-over, which turns the page's answer into the result. The last stamp and its counter live in
 * the sheet, shared by pictures and clips.
 */
#include "platform/browser_share_sheet.h"

#ifdef __EMSCRIPTEN__
#include <unistd.h>

#include <ctime>

#include "engine/app/log.h"
#include "engine/app/read_file.h"
#include "engine/render/png.h"

// web/library_stompede.js: hands a file's bytes to the share sheet or a download.
extern "C" int stompede_share_file(const uint8_t* bytes, int size, const char* name, const char* type);

namespace platform {

namespace {
// Hands the bytes to the page as `name`; `what` names them in the failure.
ShareResult HandToBrowser(const uint8_t* bytes, size_t size, const std::string& name, const char* type,
                          const char* what) {
  ShareResult r;
  if (!stompede_share_file(bytes, int(size), name.c_str(), type)) {
    r.error = std::string("the browser took no ") + what;
    eng::LogWarning("share: %s", r.error.c_str());
    return r;
  }
  r.shared = true;
  // The location is the name offered to the page, not a path.
  r.location = name;
  eng::LogInfo("share: handed %s to the browser", name.c_str());
  return r;
}
}  // namespace

std::string BrowserShareSheet::FreshName(const std::string& safeName) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  // Two shares in one second still get two names.
  sameStamp_ = stamp == lastStamp_ ? sameStamp_ + 1 : 1;
  lastStamp_ = stamp;
  // Both safe-name functions return a name with an extension, so a dot is found. The last one
  // counts: "a.b.png" becomes "a.b-STAMP.png", and a second share on that stamp "a.b-STAMP-2.png".
  const size_t dot = safeName.rfind('.');
  std::string out = safeName.substr(0, dot) + "-" + stamp;
  if (sameStamp_ > 1) out += "-" + std::to_string(sameStamp_);
  return out + safeName.substr(dot);
}

ShareResult BrowserShareSheet::ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                                          const std::string& fileName) {
  ShareResult r;
  // Widening before multiplying keeps a large size from overflowing int; a 2 by 2 picture must
  // bring exactly 12 bytes.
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
  return HandToBrowser(reinterpret_cast<const uint8_t*>(png.data()), png.size(), FreshName(SafePictureName(fileName)),
                       "image/png", "picture");
}

ShareResult BrowserShareSheet::ShareClip(const std::vector<uint8_t>& gif, const std::string& fileName) {
  ShareResult r;
  if (gif.empty()) {
    r.error = "no clip to share";
    return r;
  }
  return HandToBrowser(gif.data(), gif.size(), FreshName(SafeClipName(fileName)), "image/gif", "clip");
}

}  // namespace platform
#endif
