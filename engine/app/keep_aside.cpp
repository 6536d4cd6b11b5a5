#include "engine/app/keep_aside.h"

#include "engine/app/browser_storage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {
bool Moved() {
#ifdef __EMSCRIPTEN__
  stompede_sync_storage();
#endif
  return true;
}
}  // namespace

bool KeepAside(const std::string& path, std::string& aside, std::string& error) {
  for (int n = 0; n < 1000; ++n) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, n > 0 ? ".corrupt.%d" : ".corrupt", n);
    aside = path + suffix;
#ifdef __EMSCRIPTEN__
    errno = ENOSYS;  // the page's C library has no renameat2
#else
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return Moved();
#endif
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without no-replace renames: look first (the caller holds a lock).
      struct stat st {};
      if (::lstat(aside.c_str(), &st) == 0) continue;
      if (std::rename(path.c_str(), aside.c_str()) == 0) return Moved();
    }
    if (errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
  }
  error = "too many kept files";
  return false;
}

}  // namespace eng
