#include "engine/app/atomic_write.h"
#include "engine/app/browser_storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Exclusive and never through a link. A file already at our own name is an earlier
// process's of the same id (ids come round again): it is removed (a link itself, not
// what it points to) and the name made afresh.
int CreateTemp(const std::string& tmp) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), kFlags, 0644);
  return fd;
}

bool AllDigits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// "<pid>.tmp" followed by nothing, ".tmp" or ".<pid>.tmp" pieces; the first pid.
bool StaleName(const std::string& rest, pid_t& pid) {
  size_t dot = rest.find('.');
  if (dot == std::string::npos || !AllDigits(rest, 0, dot) || dot > 9) return false;
  pid = pid_t(std::stol(rest.substr(0, dot)));
  size_t i = dot;
  bool first = true;
  while (i < rest.size()) {
    if (rest.compare(i, 4, ".tmp") == 0) {
      i += 4;
      first = false;
      continue;
    }
    if (first) return false;
    const size_t next = rest.find('.', i + 1);
    if (next == std::string::npos || !AllDigits(rest, i + 1, next) || rest.compare(next, 4, ".tmp") != 0) return false;
    i = next + 4;
  }
  return !first;
}

}  // namespace

std::string TempPathFor(const std::string& path) { return path + "." + std::to_string(::getpid()) + ".tmp"; }

bool WriteFileAtomically(const std::string& path, const std::string& data, std::string& error, WriteStop stop) {
  const std::string tmp = TempPathFor(path);
  if (stop == WriteStop::CreateTemp) {
    error = "cannot create " + tmp + ": injected failure";
    return false;
  }
  const int fd = CreateTemp(tmp);
  if (fd < 0) {
    error = "cannot create " + tmp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = stop != WriteStop::WriteTemp && WriteAll(fd, data);
  if (!ok) error = "cannot write " + tmp + ": " + (stop == WriteStop::WriteTemp ? "injected failure" : std::strerror(errno));
  if (ok && ::fsync(fd) != 0) {
    error = "cannot sync " + tmp + ": " + std::strerror(errno);
    ok = false;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (stop == WriteStop::BeforeRename) {
    // As if the game died here: the temporary file stays, the old file is untouched.
    error = "stopped before rename: injected failure";
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#ifdef __EMSCRIPTEN__
  stompede_sync_storage();
#endif
  return true;
}

void RemoveStaleTemps(const std::string& dir, const std::string& prefix) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    pid_t pid = 0;
    if (!StaleName(name.substr(prefix.size()), pid)) continue;
    // This process's own are stale too: its writers never leave one behind while it
    // runs, so one there is an earlier process's that had the same id.
    if (pid <= 0) continue;
    if (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH)) continue;  // alive
    ::unlinkat(::dirfd(d), name.c_str(), 0);
  }
  ::closedir(d);
}

}  // namespace eng
