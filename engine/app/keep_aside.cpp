#include "engine/app/keep_aside.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {

bool KeepAside(const std::string& path, std::string& aside, std::string& error) {
  for (int n = 0; n < 1000; ++n) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, n > 0 ? ".corrupt.%d" : ".corrupt", n);
    aside = path + suffix;
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without no-replace renames: look first (the caller holds a lock).
      struct stat st {};
      if (::lstat(aside.c_str(), &st) == 0) continue;
      if (std::rename(path.c_str(), aside.c_str()) == 0) return true;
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
