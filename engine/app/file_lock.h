#pragma once
// An advisory lock on a file of a folder (flock), so that copies of the game on one
// data folder take turns. A lock that cannot be taken at all (the lock file cannot be
// made, a file system without locks) is never taken as held: the caller then does not
// write.
#include <string>

namespace eng {

class FileLock {
 public:
  enum class Result { Held, Busy, Unavailable };

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }

  // Takes the lock on `path` (made if missing, never through a link), waiting up to
  // `waitSeconds` for another holder. Unavailable sets `why`.
  Result Take(const std::string& path, double waitSeconds, std::string& why);
  bool Held() const { return held_; }
  // Closing the file drops the lock.
  void Release();

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace eng
