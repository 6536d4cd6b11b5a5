/*
 * Saves shared pictures and clips as new files in one folder. Each share checks its input, reduces
 * the given name to a plain file name, and passes Publish a function that writes the data to a
 * path. Publish runs it on a hidden temporary file, hard-links the result to a dated public name,
 * then removes the temporary one. A public name thus appears only after the writer has reported
 * success.
 */
#include "platform/share_sheet.h"

#include <fcntl.h>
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

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &local);
  return buf;
}
}  // namespace

namespace {
// "shots/run-1.png" gives "run-1.png", while "run 1.png" gives the fallback because of its space.
// Publish relies on the result ending in `ext` when it cuts off the stem.
std::string SafeName(const std::string& fileName, const std::string& ext, const std::string& fallback) {
  const size_t slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // The length test comes first, so the subtraction below cannot wrap and base[0] exists; a bare
  // ".png" fails it. The extension match is case-sensitive.
  if (base.size() <= ext.size() || base.size() > 100 || base[0] == '.' ||
      base.compare(base.size() - ext.size(), ext.size(), ext) != 0)
    return fallback;
  for (char c : base) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return fallback;
  }
  return base;
}
}  // namespace

std::string SafePictureName(const std::string& fileName) { return SafeName(fileName, ".png", "screenshot.png"); }
std::string SafeClipName(const std::string& fileName) { return SafeName(fileName, ".gif", "clip.gif"); }

// The prefix must match the temporary name built in Publish.
PicturesShareSheet::PicturesShareSheet(std::string folder) : folder_(std::move(folder)) {
  eng::RemoveStaleTemps(folder_, ".share-");
}

std::string PicturesShareSheet::DefaultFolder() {
  std::string pictures;
  // Only absolute paths are taken; an empty or relative variable falls through, in the end to a
  // path relative to the working directory.
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && x[0] == '/') pictures = x;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/') pictures = std::string(home) + "/Pictures";
  else pictures = "Pictures";
  return pictures + "/Stompede";
}

template <class Write>
ShareResult PicturesShareSheet::Publish(const std::string& name, const std::string& ext, Write&& write) {
  namespace fs = std::filesystem;
  ShareResult r;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    r.error = "cannot make the folder " + folder_ + ": " + ec.message();
    return r;
  }
  // Write under a private name, then link it to the first free public name: a link
  // never replaces a file that exists, so no earlier share is overwritten.
  const std::string tmp = folder_ + "/.share-" + std::to_string(::getpid()) + ".tmp";
  if (!write(tmp)) {
    ::unlink(tmp.c_str());
    r.error = "cannot write into " + folder_;
    return r;
  }
  const std::string stem = name.substr(0, name.size() - ext.size());
  const std::string base = folder_ + "/" + stem + "-" + Timestamp();
  // The stamp is taken once, so the names tried differ only in their suffix: none, then "-2" up to
  // "-1000".
  for (int n = 1; n <= 1000 && !r.shared; ++n) {
    std::string path = base;
    if (n > 1) path.append("-").append(std::to_string(n));
    path.append(ext);
    if (::link(tmp.c_str(), path.c_str()) == 0) {
      r.shared = true;
      r.location = path;
    } else if (errno != EEXIST) {
      // Any error but a taken name ends the search, since another number would not cure it.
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

ShareResult PicturesShareSheet::ShareImage(const std::vector<uint8_t>& rgb, int width, int height,
                                           const std::string& fileName) {
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) {
    ShareResult r;
    r.error = "no picture to share";
    return r;
  }
  return Publish(SafePictureName(fileName), ".png",
                 [&](const std::string& tmp) { return eng::SavePng(tmp, rgb, width, height, 3); });
}

ShareResult PicturesShareSheet::ShareClip(const std::vector<uint8_t>& gif, const std::string& fileName) {
  if (gif.size() < 6 || gif[0] != 'G' || gif[1] != 'I' || gif[2] != 'F') {
    ShareResult r;
    r.error = "no clip to share";
    return r;
  }
  return Publish(SafeClipName(fileName), ".gif", [&](const std::string& tmp) {
    // Created new (never through a link left there) and closed before it is linked.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < gif.size()) {
      // A write may take only part: if 6 of 10 bytes go, the next call sends 4 from offset 6.
      const ssize_t n = ::write(fd, gif.data() + done, gif.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
    // The close comes first, so the descriptor is released even after a short write, and a failing
    // close fails the share.
    return ::close(fd) == 0 && done == gif.size();
  });
}

}  // namespace platform
