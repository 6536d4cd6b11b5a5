#include "engine/store/store.h"

#include <fcntl.h>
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
constexpr const char* kFileName = "settings.txt";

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
  std::atomic<int> failPoint{0};
  EventToken quitHook = 0, focusHook = 0;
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
  const std::string tmp = s.path + ".tmp";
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
  return true;
}

// Snapshot under the data lock, write outside it. Returns false on a failed write.
bool WriteNow(State& s) {
  std::lock_guard<std::mutex> w(s.writeMu);
  std::string data;
  uint64_t version;
  {
    std::lock_guard<std::mutex> l(s.mu);
    if (!s.open) return true;
    if (s.written == s.version) return true;
    version = s.version;
    data = Serialize(s.values);
  }
  std::string err;
  if (!AtomicWrite(s, data, err)) {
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

void Changed(State& s) {
  ++s.version;
  if (s.open) s.cv.notify_all();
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
  std::map<std::string, Value> loaded;
  const std::string path = dir + "/" + kFileName;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool readError = ferror(f);
    fclose(f);
    std::string why;
    if (readError) why = "read error";
    if (readError || !Parse(text, loaded, why)) {
      const std::string aside = path + ".corrupt";
      LogError("settings file %s is unreadable (%s); kept as %s, starting from defaults", path.c_str(),
               why.c_str(), aside.c_str());
      ::rename(path.c_str(), aside.c_str());
      loaded.clear();
    }
  } else if (errno != ENOENT) {
    LogError("cannot read settings file %s: %s; starting from defaults", path.c_str(), strerror(errno));
  }
  ::unlink((path + ".tmp").c_str());  // left by a write that never finished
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
  }
  s.writer = std::thread(WriterLoop);
  // A program that returns from main without Close still writes its last changes
  // and stops the writer before anything it uses is torn down.
  static const bool atExit = std::atexit([] { Store::Close(); }) == 0;
  (void)atExit;
  s.quitHook = Application::OnQuit([] { Store::Flush(); });
  s.focusHook = Application::OnFocusLost([] {
    State& st = S();
    std::lock_guard<std::mutex> l(st.mu);
    st.wakeNow = true;  // the writer thread writes at once; this frame does not wait
    st.cv.notify_all();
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
  WriteNow(s);
  Application::RemoveHook(s.quitHook);
  Application::RemoveHook(s.focusHook);
  std::lock_guard<std::mutex> l(s.mu);
  s.open = false;
  s.values.clear();
  s.path.clear();
  s.dir.clear();
  s.version = s.written = 0;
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
