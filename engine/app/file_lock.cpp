/*
 * Takes an exclusive flock by polling, and ties it to the open descriptor. A Busy answer keeps the
 * file open, so a later Take tries again on the same descriptor; an Unavailable one leaves nothing
 * open.
 */
#include "engine/app/file_lock.h"

#include "engine/app/browser_storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace eng {

FileLock::Result FileLock::Take(const std::string& path, double waitSeconds, std::string& why) {
  if (held_) return Result::Held;
  if (fd_ < 0) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    // A file that may not be written can still be locked, since flock also works on a read-only
    // descriptor.
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
      why = "cannot open " + path + ": " + std::strerror(errno);
      return Result::Unavailable;
    }
  }
#ifdef __EMSCRIPTEN__
  // Another tab holds the saves: that does not change while this one waits.
  if (!stompede_storage_lock_held()) return Result::Busy;
#endif
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return Result::Held;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      why = "cannot lock " + path + ": " + std::strerror(errno);
      // Comes after `why` is built, since close may change errno.
      Release();
      return Result::Unavailable;
    }
    // Tested after an attempt, so a wait of 0 still tries once.
    if (std::chrono::steady_clock::now() >= until) return Result::Busy;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  held_ = false;
}

}  // namespace eng
