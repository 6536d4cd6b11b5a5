/*
 * Opens a file without blocking, then wraps it in an ordinary blocking stdio stream.
 */
#include "engine/app/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

std::FILE* OpenOutputFile(const std::string& path, bool append, std::string& why) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    // A non-blocking, write-only open of a FIFO without a reader fails with ENXIO.
    why = errno == ENXIO ? "a FIFO that nothing reads" : std::strerror(errno);
    return nullptr;
  }
  // Writes wait as usual once it is open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, append ? "a" : "w");
  if (!f) {
    // Saved first, since close may change errno.
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace eng
