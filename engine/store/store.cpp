#include "engine/store/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include "engine/app/application.h"
#include "engine/app/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
// web/library_stompede.js: the folder lives in the browser's IndexedDB, copied there
// after each change; the page's Web Lock on the saves stands in for flock (a stub here).
extern "C" void stompede_sync_storage();
extern "C" int stompede_storage_lock_held();
#endif

namespace eng {
namespace {

// File format, one record a line:
//   stompede-settings 1
//   i <key> <int> | f <key> <float, 9 significant digits> | s <key> <text>
//   end <records> <fnv1a-64 of everything before this line, hex>
// Keys and texts are written with every byte outside '!'..'~' and '%' itself as %XX,
// so any bytes survive and a line never breaks. A file without a valid end line is
// corrupt (torn or edited), never half-read.
constexpr const char* kHeader = "stompede-settings 1";
constexpr const char* kFileName = Store::kFileName;
// Held (flock) by the one copy of the game that writes the folder's settings.
constexpr const char* kLockName = "settings.lock";
// Far beyond any file the game writes: a bigger one is not ours (or a link to a device).
constexpr size_t kMaxFileBytes = size_t(8) << 20;

using Value = std::variant<int, float, std::string>;

struct State {
  std::mutex mu;                // guards values, dirty, version
  std::map<std::string, Value> values;
  uint64_t version = 0;         // bumped on every change
  uint64_t written = 0;         // version that is on disk
  std::string dir, path;
  bool open = false;

  std::mutex writeMu;           // one write at a time
  std::condition_variable cv;
  std::thread writer;
  bool stop = false;
  bool wakeNow = false;
  double delay = 1.0;
  bool failing = false;         // report a failure streak once
  // Values are used but never written: the file could not be read or kept aside, or
  // another copy of the game holds the folder.
  bool readOnly = false;
  int lockFd = -1;
  bool locked = false;          // the lock is ours (or the folder cannot be locked at all)
  std::atomic<int> failPoint{0};
  EventToken quitHook = 0, focusHook = 0;
#ifdef __EMSCRIPTEN__
  long writeTimer = 0;  // the page has no threads: a timer of its event loop writes instead
#endif
};

State& S() {
  static State s;
  return s;
}

std::string Escape(const std::string& in) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    if (c > ' ' && c <= '~' && c != '%') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) return false;
    const int a = HexDigit(in[i + 1]), b = HexDigit(in[i + 2]);
    if (a < 0 || b < 0) return false;
    out.push_back(char(a * 16 + b));
    i += 2;
  }
  return true;
}

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Serialize(const std::map<std::string, Value>& values) {
  std::string body = std::string(kHeader) + "\n";
  char num[64];
  for (const auto& [k, v] : values) {
    if (const int* i = std::get_if<int>(&v)) {
      snprintf(num, sizeof num, "%d", *i);
      body += "i " + Escape(k) + " " + num + "\n";
    } else if (const float* f = std::get_if<float>(&v)) {
      snprintf(num, sizeof num, "%.9g", double(*f));
      body += "f " + Escape(k) + " " + num + "\n";
    } else {
      body += "s " + Escape(k) + " " + Escape(std::get<std::string>(v)) + "\n";
    }
  }
  snprintf(num, sizeof num, "end %zu %016llx\n", values.size(), (unsigned long long)Fnv1a(body));
  return body + num;
}

// Parses a whole file; false (and `why`) when it is not a complete, valid one.
bool Parse(const std::string& text, std::map<std::string, Value>& out, std::string& why) {
  out.clear();
  const size_t endPos = text.rfind("end ");
  if (endPos == std::string::npos || (endPos > 0 && text[endPos - 1] != '\n')) {
    why = "no end record (torn or not a settings file)";
    return false;
  }
  const std::string body = text.substr(0, endPos);
  size_t count = 0;
  unsigned long long sum = 0;
  char tail = 0;
  if (sscanf(text.c_str() + endPos, "end %zu %llx%c", &count, &sum, &tail) != 3 || tail != '\n' ||
      text.find('\n', endPos) != text.size() - 1) {
    why = "bad end record";
    return false;
  }
  if (sum != Fnv1a(body)) {
    why = "checksum mismatch";
    return false;
  }
  size_t pos = 0;
  auto nextLine = [&](std::string& line) {
    const size_t nl = body.find('\n', pos);
    if (nl == std::string::npos) return false;
    line = body.substr(pos, nl - pos);
    pos = nl + 1;
    return true;
  };
  std::string line;
  if (!nextLine(line) || line != kHeader) {
    why = "unknown header";
    return false;
  }
  while (nextLine(line)) {
    const size_t a = line.find(' ');
    const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (a != 1 || b == std::string::npos || line.find(' ', b + 1) != std::string::npos) {
      why = "malformed record";
      return false;
    }
    std::string key, raw = line.substr(b + 1);
    if (!Unescape(line.substr(a + 1, b - a - 1), key)) {
      why = "malformed key";
      return false;
    }
    char* end = nullptr;
    errno = 0;
    switch (line[0]) {
      case 'i': {
        const long v = strtol(raw.c_str(), &end, 10);
        if (raw.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) {
          why = "bad integer";
          return false;
        }
        out[key] = int(v);
        break;
      }
      case 'f': {
        const float v = strtof(raw.c_str(), &end);
        if (raw.empty() || *end) {
          why = "bad number";
          return false;
        }
        out[key] = v;
        break;
      }
      case 's': {
        std::string v;
        if (!Unescape(raw, v)) {
          why = "malformed text";
          return false;
        }
        out[key] = std::move(v);
        break;
      }
      default: why = "unknown record type"; return false;
    }
  }
  if (out.size() != count) {
    why = "record count mismatch";
    return false;
  }
  return true;
}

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

// Writes `data` to `path` atomically; `err` says what failed.
bool AtomicWrite(State& s, const std::string& data, std::string& err) {
  const auto fp = Store::FailPoint(s.failPoint.load());
  // A name of this writer's own: two writers never share a temporary file.
  const std::string tmp = s.path + "." + std::to_string(::getpid()) + ".tmp";
  if (fp == Store::FailPoint::CreateTemp) {
    err = "cannot create " + tmp + ": injected failure";
    return false;
  }
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    err = "cannot create " + tmp + ": " + strerror(errno);
    return false;
  }
  bool ok = fp != Store::FailPoint::WriteTemp && WriteAll(fd, data);
  if (!ok) err = "cannot write " + tmp + ": " + (fp == Store::FailPoint::WriteTemp ? "injected failure" : strerror(errno));
  if (ok && ::fsync(fd) != 0) {
    err = "cannot sync " + tmp + ": " + strerror(errno);
    ok = false;
  }
  ::close(fd);
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (fp == Store::FailPoint::BeforeRename) {
    // As if the game died here: the temporary file stays, the old file is untouched.
    err = "stopped before rename: injected failure";
    return false;
  }
  if (::rename(tmp.c_str(), s.path.c_str()) != 0) {
    err = "cannot replace " + s.path + ": " + strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  const int dfd = ::open(s.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#ifdef __EMSCRIPTEN__
  stompede_sync_storage();
#endif
  return true;
}

enum class LockResult { Held, Busy, Unavailable };

// Takes the folder's advisory lock without waiting. Unavailable: the lock file cannot
// be made (an unwritable folder); it is tried again before each write.
LockResult TakeLock(State& s, const std::string& dir) {
  if (s.locked) return LockResult::Held;
  const std::string lock = dir + "/" + kLockName;
  int fd = s.lockFd;
  if (fd < 0) fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return LockResult::Unavailable;
  s.lockFd = fd;
#ifdef __EMSCRIPTEN__
  if (!stompede_storage_lock_held()) return LockResult::Busy;
#endif
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    s.locked = true;
    return LockResult::Held;
  }
  if (errno == EWOULDBLOCK) return LockResult::Busy;
  s.locked = true;  // a file system without locks: write as before
  return LockResult::Held;
}

void ReleaseLock(State& s) {
  if (s.lockFd >= 0) ::close(s.lockFd);  // closing drops the lock
  s.lockFd = -1;
  s.locked = false;
}

void AnotherCopy(const std::string& path) {
  LogWarning("another copy of the game is using %s; this one plays on without saving", path.c_str());
}

// Temporary files left by writers that never finished (a crash, a kill). Only the
// holder of the lock clears them: another copy's may still be in use.
void RemoveStaleTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string prefix = std::string(kFileName) + ".";
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > prefix.size() + 3 && name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0)
      ::unlinkat(::dirfd(d), name.c_str(), 0);
  }
  ::closedir(d);
}

// Snapshot under the data lock, write outside it. Returns false on a failed write
// (or when this run does not save).
bool WriteNow(State& s) {
  std::lock_guard<std::mutex> w(s.writeMu);
  std::string data;
  uint64_t version;
  {
    std::lock_guard<std::mutex> l(s.mu);
    if (!s.open) return true;
    if (s.written == s.version) return !s.readOnly;
    if (s.readOnly) {
      s.written = s.version;  // nothing to retry: the writer sleeps until the next change
      return false;
    }
    version = s.version;
    data = Serialize(s.values);
  }
  // A copy that started while the folder could not be locked takes the lock now, or
  // stops saving if another copy got there first.
  if (TakeLock(s, s.dir) == LockResult::Busy) {
    AnotherCopy(s.path);
    std::lock_guard<std::mutex> l(s.mu);
    s.readOnly = true;
    s.written = s.version;
    return false;
  }
  std::string err;
  if (data.size() > kMaxFileBytes)
    err = "the values take " + std::to_string(data.size()) + " bytes, more than a settings file may hold";
  if (!err.empty() || !AtomicWrite(s, data, err)) {
    if (!s.failing) LogError("settings not saved (kept in memory, will retry): %s", err.c_str());
    s.failing = true;
    return false;
  }
  if (s.failing) LogInfo("settings saved again to %s", s.path.c_str());
  s.failing = false;
  std::lock_guard<std::mutex> l(s.mu);
  s.written = std::max(s.written, version);
  return true;
}

#ifdef __EMSCRIPTEN__
void ScheduleWrite(State& s);

void OnWriteTimer(void*) {
  State& s = S();
  s.writeTimer = 0;
  if (!WriteNow(s) && s.open && !s.readOnly) ScheduleWrite(s);
}

// The writer thread's single-threaded form: changes gather for `delay`, then one write.
void ScheduleWrite(State& s) {
  if (!s.writeTimer) s.writeTimer = emscripten_set_timeout(OnWriteTimer, s.delay * 1000.0, nullptr);
}

void CancelWrite(State& s) {
  if (s.writeTimer) emscripten_clear_timeout(s.writeTimer);
  s.writeTimer = 0;
}
#endif

#ifndef __EMSCRIPTEN__
void WriterLoop() {
  State& s = S();
  std::unique_lock<std::mutex> l(s.mu);
  while (!s.stop) {
    if (s.written == s.version && !s.wakeNow) {
      s.cv.wait(l, [&] { return s.stop || s.written != s.version || s.wakeNow; });
      continue;
    }
    // Something changed: let more changes gather for up to `delay`, then write.
    if (!s.wakeNow) s.cv.wait_for(l, std::chrono::duration<double>(s.delay), [&] { return s.stop || s.wakeNow; });
    s.wakeNow = false;
    if (s.stop) break;
    l.unlock();
    const bool ok = WriteNow(s);
    l.lock();
    if (!ok) s.cv.wait_for(l, std::chrono::duration<double>(s.delay), [&] { return s.stop || s.wakeNow; });
  }
}
#endif

void Changed(State& s) {
  ++s.version;
  if (s.open) s.cv.notify_all();
#ifdef __EMSCRIPTEN__
  if (s.open) ScheduleWrite(s);
#endif
}

bool MakeDirs(const std::string& dir) {
  std::string cur;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!cur.empty() && ::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < dir.size()) cur.push_back(dir[i]);
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class ReadResult { Missing, Loaded, CannotRead, Corrupt };

// Reads the settings file: only a regular file (a FIFO or a device never blocks or
// floods the start), and only up to a size the game could have written.
ReadResult ReadSettings(State& s, const std::string& path, std::string& text, std::string& why) {
  text.clear();
  if (Store::FailPoint(s.failPoint.load()) == Store::FailPoint::ReadSettings) {
    why = "Permission denied (injected failure)";
    return ReadResult::CannotRead;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    why = strerror(errno);
    return ReadResult::CannotRead;
  }
  struct stat st {};
  ReadResult result = ReadResult::Loaded;
  if (::fstat(fd, &st) != 0) {
    why = strerror(errno);
    result = ReadResult::CannotRead;
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    result = ReadResult::Corrupt;
  } else if (size_t(st.st_size) > kMaxFileBytes) {
    why = "larger than any settings file (" + std::to_string(st.st_size) + " bytes)";
    result = ReadResult::Corrupt;
  } else {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = strerror(errno);
        result = ReadResult::CannotRead;
        break;
      }
      if (n == 0) break;
      text.append(buf, size_t(n));
      if (text.size() > kMaxFileBytes) {  // it grew while being read
        why = "larger than any settings file";
        result = ReadResult::Corrupt;
        break;
      }
    }
  }
  ::close(fd);
  if (result != ReadResult::Loaded) text.clear();
  return result;
}

// Moves a bad file out of the way under a name no earlier bad file holds
// (settings.txt.corrupt, then settings.txt.corrupt.1, ...). False when it stays where
// it is, with the reason.
bool KeepAside(State& s, const std::string& path, std::string& aside, std::string& err) {
  if (Store::FailPoint(s.failPoint.load()) == Store::FailPoint::KeepAside) {
    err = "injected failure";
    return false;
  }
  for (int n = 0; n < 1000; ++n) {
    char suffix[32];
    snprintf(suffix, sizeof suffix, n > 0 ? ".corrupt.%d" : ".corrupt", n);
    aside = path + suffix;
#ifdef __EMSCRIPTEN__
    errno = ENOSYS;  // the page's C library has no renameat2
#else
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
#endif
    if (errno == EINVAL || errno == ENOSYS) {
      // A file system without no-replace renames: look first (one writer holds the lock).
      struct stat st {};
      if (::lstat(aside.c_str(), &st) == 0) continue;
      if (::rename(path.c_str(), aside.c_str()) == 0) return true;
    }
    if (errno != EEXIST) {
      err = strerror(errno);
      return false;
    }
  }
  err = "too many kept files";
  return false;
}

template <class T>
T GetAs(const std::string& key, T def) {
  State& s = S();
  std::lock_guard<std::mutex> l(s.mu);
  auto it = s.values.find(key);
  if (it == s.values.end()) return def;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return def;
}

template <class T>
void SetAs(const std::string& key, T value) {
  State& s = S();
  std::lock_guard<std::mutex> l(s.mu);
  auto it = s.values.find(key);
  if (it != s.values.end()) {
    if (const T* v = std::get_if<T>(&it->second); v && *v == value) return;
    it->second = std::move(value);
  } else {
    s.values.emplace(key, std::move(value));
  }
  Changed(s);
}

}  // namespace

std::string Store::DefaultDirectory() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/stompede";
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/stompede";
}

bool Store::Open(const std::string& dirIn) {
  Close();
  State& s = S();
  const std::string dir = dirIn.empty() ? DefaultDirectory() : dirIn;
  if (!MakeDirs(dir)) {
    LogError("cannot use settings folder %s: %s; settings will not be saved", dir.c_str(), strerror(errno));
    return false;
  }
  const std::string path = dir + "/" + kFileName;
  const LockResult lock = TakeLock(s, dir);
  bool readOnly = lock == LockResult::Busy;
  std::map<std::string, Value> loaded;
  std::string text, why;
  switch (ReadSettings(s, path, text, why)) {
    case ReadResult::Missing: break;
    case ReadResult::CannotRead:
      // The file may hold the player's progress: never write over it.
      LogError("cannot read settings file %s: %s; starting from defaults, and this run saves nothing so that the "
               "file is not written over",
               path.c_str(), why.c_str());
      readOnly = true;
      break;
    case ReadResult::Loaded:
      if (Parse(text, loaded, why)) break;
      loaded.clear();
      [[fallthrough]];
    case ReadResult::Corrupt: {
      if (lock == LockResult::Busy) {
        LogError("settings file %s is unreadable (%s) and in use by another copy of the game; starting from "
                 "defaults without saving",
                 path.c_str(), why.c_str());
        break;
      }
      std::string aside, err;
      if (KeepAside(s, path, aside, err)) {
#ifdef __EMSCRIPTEN__
        stompede_sync_storage();
#endif
        LogError("settings file %s is unreadable (%s); kept as %s, starting from defaults", path.c_str(),
                 why.c_str(), aside.c_str());
      } else {
        LogError("settings file %s is unreadable (%s) and could not be kept aside (%s); starting from defaults, "
                 "and this run saves nothing so that the file is not written over",
                 path.c_str(), why.c_str(), err.c_str());
        readOnly = true;
      }
      break;
    }
  }
  if (lock == LockResult::Busy) AnotherCopy(path);
  if (lock == LockResult::Held && s.lockFd >= 0) RemoveStaleTemps(dir);
  {
    std::lock_guard<std::mutex> l(s.mu);
    s.dir = dir;
    s.path = path;
    s.values = std::move(loaded);
    s.version = s.written = 0;
    s.open = true;
    s.stop = false;
    s.wakeNow = false;
    s.failing = false;
    s.readOnly = readOnly;
  }
#ifndef __EMSCRIPTEN__
  s.writer = std::thread(WriterLoop);
#endif
  // A program that returns from main without Close still writes its last changes
  // and stops the writer before anything it uses is torn down.
  static const bool atExit = std::atexit([] { Store::Close(); }) == 0;
  (void)atExit;
  s.quitHook = Application::OnQuit([] { Store::Flush(); });
  s.focusHook = Application::OnFocusLost([] {
#ifdef __EMSCRIPTEN__
    CancelWrite(S());
    WriteNow(S());
#else
    State& st = S();
    std::lock_guard<std::mutex> l(st.mu);
    st.wakeNow = true;  // the writer thread writes at once; this frame does not wait
    st.cv.notify_all();
#endif
  });
  return true;
}

void Store::Close() {
  State& s = S();
  if (!s.writer.joinable() && !s.open) {
    std::lock_guard<std::mutex> l(s.mu);
    s.values.clear();
    return;
  }
  {
    std::lock_guard<std::mutex> l(s.mu);
    s.stop = true;
    s.cv.notify_all();
  }
  if (s.writer.joinable()) s.writer.join();
#ifdef __EMSCRIPTEN__
  CancelWrite(s);
#endif
  WriteNow(s);
  ReleaseLock(s);
  Application::RemoveHook(s.quitHook);
  Application::RemoveHook(s.focusHook);
  std::lock_guard<std::mutex> l(s.mu);
  s.open = false;
  s.values.clear();
  s.path.clear();
  s.dir.clear();
  s.version = s.written = 0;
  s.readOnly = false;
}

bool Store::IsOpen() {
  std::lock_guard<std::mutex> l(S().mu);
  return S().open;
}

int Store::GetInt(const std::string& key, int def) { return GetAs<int>(key, def); }
float Store::GetFloat(const std::string& key, float def) { return GetAs<float>(key, def); }
std::string Store::GetString(const std::string& key, const std::string& def) { return GetAs<std::string>(key, def); }
void Store::SetInt(const std::string& key, int v) { SetAs<int>(key, v); }
void Store::SetFloat(const std::string& key, float v) { SetAs<float>(key, v); }
void Store::SetString(const std::string& key, const std::string& v) { SetAs<std::string>(key, v); }

bool Store::HasKey(const std::string& key) {
  std::lock_guard<std::mutex> l(S().mu);
  return S().values.count(key) != 0;
}

void Store::DeleteKey(const std::string& key) {
  State& s = S();
  std::lock_guard<std::mutex> l(s.mu);
  if (s.values.erase(key)) Changed(s);
}

void Store::DeleteAll() {
  State& s = S();
  std::lock_guard<std::mutex> l(s.mu);
  if (s.values.empty()) return;
  s.values.clear();
  Changed(s);
}

bool Store::Flush() { return WriteNow(S()); }

bool Store::IsSaving() {
  std::lock_guard<std::mutex> l(S().mu);
  return S().open && !S().readOnly;
}

std::string Store::FilePath() {
  std::lock_guard<std::mutex> l(S().mu);
  return S().path;
}

void Store::SetFailPoint(FailPoint p) { S().failPoint = int(p); }
void Store::SetWriteDelay(double seconds) {
  std::lock_guard<std::mutex> l(S().mu);
  S().delay = seconds;
}

}  // namespace eng
