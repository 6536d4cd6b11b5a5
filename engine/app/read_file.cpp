/*
 * Reads a regular file whole, up to a byte limit, and reports a failure as a status and a reason.
 * ReadGuarded opens first and then examines the descriptor, so the checks and the reads concern
 * the same file even if the path is replaced meanwhile.
 */
#include "engine/app/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

ReadStatus ReadGuarded(const std::string& path, size_t maxBytes, std::string& out, std::string& why) {
  out.clear();
  // Non-blocking: opening a FIFO with no writer would wait forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return errno == ENOENT ? ReadStatus::Missing : ReadStatus::CannotRead;
  }
  struct stat st {};
  ReadStatus status = ReadStatus::Loaded;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    status = ReadStatus::CannotRead;
  } else if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode) ? "not a regular file (a folder)" : "not a regular file";
    status = ReadStatus::NotAFile;
  } else if (uint64_t(st.st_size) > maxBytes) {
    why = "larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(st.st_size) + ")";
    status = ReadStatus::TooLarge;
  } else {
    // The size is only a hint for the allocation; the loop reads until end of file.
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        status = ReadStatus::CannotRead;
        break;
      }
      if (n == 0) break;
      out.append(buf, size_t(n));
      // With a limit of 100, 100 bytes pass and 101 stop here, so `out` overshoots by one buffer
      // at most.
      if (out.size() > maxBytes) {  // it grew while being read
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        status = ReadStatus::TooLarge;
        break;
      }
    }
  }
  ::close(fd);
  // Drops what was read before an error or past the limit.
  if (status != ReadStatus::Loaded) out.clear();
  return status;
}

bool ReadWholeFile(const std::string& path, std::string& out, std::string& error, size_t maxBytes) {
  return ReadGuarded(path, maxBytes, out, error) == ReadStatus::Loaded;
}

}  // namespace eng
