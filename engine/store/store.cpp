#include "engine/store/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

#include "engine/app/application.h"
#include "engine/app/atomic_write.h"
#include "engine/app/excerpt.h"
#include "engine/app/file_lock.h"
#include "engine/app/keep_aside.h"
#include "engine/app/log.h"
#include "engine/app/read_file.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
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
constexpr size_t kMaxFileBytes = Store::kMaxFileBytes;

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
  FileLock lock;
  std::string lockWhy;          // why the folder cannot be locked
  // The folder cannot be locked (said once when it became so): nothing is written.
  std::atomic<bool> unlocked{false};
  std::vector<Store::Rule> rules;
  std::string diskText;         // the file as this copy last read or wrote it ("" = none)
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

using LockResult = FileLock::Result;

// Takes the folder's advisory lock without waiting. Unavailable: the lock cannot be
// taken at all (the lock file cannot be made); nothing is written until it can be.
LockResult TakeLock(State& s, const std::string& dir) {
  if (s.lock.Held()) return LockResult::Held;
  std::string why;
  const LockResult r = s.lock.Take(dir + "/" + kLockName, 0, why);
  if (r == LockResult::Unavailable) s.lockWhy = why;
  return r;
}

void ReleaseLock(State& s) { s.lock.Release(); }

void AnotherCopy(const std::string& path) {
  LogWarning("another copy of the game is using %s; this one plays on without saving", Excerpt(path, 300).c_str());
}

// The store's fail points that stop a write (the rest are not the writer's).
WriteStop WriteStopFor(const State& s) {
  const int fp = s.failPoint.load();
  return fp <= int(Store::FailPoint::BeforeRename) ? WriteStop(fp) : WriteStop::None;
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
    if (s.written == s.version) return !s.readOnly && !s.unlocked;
    if (s.readOnly) {
      s.written = s.version;  // nothing to retry: the writer sleeps until the next change
      return false;
    }
    version = s.version;
    data = Serialize(s.values);
  }
  // A copy that started while the folder could not be locked takes the lock now, or
  // stops saving if another copy got there first. Never a write without the lock.
  const bool lateLock = !s.lock.Held();
  switch (TakeLock(s, s.dir)) {
    case LockResult::Held:
      // Taken only now: a copy that held the folder meanwhile may have saved newer
      // values, which this one must not write over.
      if (lateLock) {
        std::string disk, why;
        const ReadStatus st = ReadGuarded(s.path, kMaxFileBytes, disk, why);
        if ((st == ReadStatus::Missing ? std::string() : disk) != s.diskText || (st != ReadStatus::Loaded && st != ReadStatus::Missing)) {
          AnotherCopy(s.path);
          std::lock_guard<std::mutex> l(s.mu);
          s.readOnly = true;
          s.written = s.version;
          return false;
        }
      }
      break;
    case LockResult::Busy: {
      AnotherCopy(s.path);
      std::lock_guard<std::mutex> l(s.mu);
      s.readOnly = true;
      s.written = s.version;
      return false;
    }
    case LockResult::Unavailable: {
      if (!s.unlocked.exchange(true))
        LogError("settings not saved: %s; another copy of the game could write the same folder, so this run "
                 "saves nothing while the folder cannot be locked",
                 Excerpt(s.lockWhy, 300).c_str());
      std::lock_guard<std::mutex> l(s.mu);
      s.written = s.version;  // tried again at the next change
      return false;
    }
  }
  if (s.unlocked.exchange(false)) LogInfo("settings folder locked again: saving to %s", Excerpt(s.path, 300).c_str());
  std::string err;
  if (data.size() > kMaxFileBytes)
    err = "the values take " + std::to_string(data.size()) + " bytes, more than a settings file may hold";
  if (!err.empty() ||
      !WriteFileAtomically(s.path, data, err, WriteStopFor(s))) {
    if (!s.failing) LogError("settings not saved (kept in memory, will retry): %s", Excerpt(err, 400).c_str());
    s.failing = true;
    return false;
  }
  s.diskText = std::move(data);
  if (s.failing) LogInfo("settings saved again to %s", Excerpt(s.path, 300).c_str());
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

// Reads the settings file through the guarded reader: a FIFO, a device or a file far
// larger than the game writes is corrupt (kept aside), not read.
ReadResult ReadSettings(State& s, const std::string& path, std::string& text, std::string& why) {
  text.clear();
  if (Store::FailPoint(s.failPoint.load()) == Store::FailPoint::ReadSettings) {
    why = "Permission denied (injected failure)";
    return ReadResult::CannotRead;
  }
  switch (ReadGuarded(path, kMaxFileBytes, text, why)) {
    case ReadStatus::Loaded: return ReadResult::Loaded;
    case ReadStatus::Missing: return ReadResult::Missing;
    case ReadStatus::CannotRead: return ReadResult::CannotRead;
    case ReadStatus::NotAFile: return ReadResult::Corrupt;
    case ReadStatus::TooLarge:
      why = "larger than any settings file (" + why + ")";
      return ReadResult::Corrupt;
  }
  return ReadResult::CannotRead;
}

bool KeepAside(State& s, const std::string& path, std::string& aside, std::string& err) {
  if (Store::FailPoint(s.failPoint.load()) == Store::FailPoint::KeepAside) {
    err = "injected failure";
    return false;
  }
  return eng::KeepAside(path, aside, err);
}

const char* TypeName(Store::Type t) {
  switch (t) {
    case Store::Type::Int: return "a whole number";
    case Store::Type::Float: return "a number";
    case Store::Type::Text: return "text";
  }
  return "?";
}

Store::Type TypeOf(const Value& v) {
  return std::holds_alternative<int>(v) ? Store::Type::Int : std::holds_alternative<float>(v) ? Store::Type::Float
                                                                                            : Store::Type::Text;
}

// Takes out the values the game cannot use (a wrong type, out of range, or refused
// beside the others). Returns what was wrong with the first, "" when all can be used.
std::string ApplyRules(const std::vector<Store::Rule>& rules, std::map<std::string, Value>& values) {
  std::string first;
  int count = 0;
  auto refuse = [&](const std::string& key, const std::string& why) {
    if (count++ == 0) first = Excerpt(key) + " " + why;
    values.erase(key);
  };
  for (const Store::Rule& r : rules) {
    auto it = values.find(r.key);
    if (it == values.end()) continue;
    if (TypeOf(it->second) != r.type) {
      refuse(r.key, std::string("is ") + TypeName(TypeOf(it->second)) + " where " + TypeName(r.type) + " belongs");
      continue;
    }
    double v = 0;
    if (const int* i = std::get_if<int>(&it->second)) v = *i;
    else if (const float* f = std::get_if<float>(&it->second)) v = *f;
    else continue;
    if (!(v >= r.min && v <= r.max)) {
      char range[96];
      snprintf(range, sizeof range, "%g is outside %g to %g", v, r.min, r.max);
      refuse(r.key, range);
    }
  }
  // Rules across records see only values that keep their own rules.
  const auto intOf = [&](const std::string& key, int def) {
    auto it = values.find(key);
    const int* i = it == values.end() ? nullptr : std::get_if<int>(&it->second);
    return i ? *i : def;
  };
  for (const Store::Rule& r : rules) {
    auto it = values.find(r.key);
    if (!r.with || it == values.end()) continue;
    const int* i = std::get_if<int>(&it->second);
    if (i && !r.with(*i, intOf)) refuse(r.key, "= " + std::to_string(*i) + " is not " + r.what);
  }
  if (count > 1) first += " (and " + std::to_string(count - 1) + " more)";
  return first;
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
    LogError("cannot use settings folder %s: %s; settings will not be saved", Excerpt(dir, 300).c_str(),
             strerror(errno));
    return false;
  }
  const std::string path = dir + "/" + kFileName;
  const std::string shown = Excerpt(path, 300);
  const LockResult lock = TakeLock(s, dir);
  // Without the lock another copy may be writing: the file is read, never moved.
  const bool mine = lock == LockResult::Held;
  bool readOnly = lock == LockResult::Busy;
  bool salvaged = false;  // some values kept from a file set aside: they are written back
  std::map<std::string, Value> loaded;
  std::string text, why;
  ReadResult read = ReadSettings(s, path, text, why);
  if (read == ReadResult::Loaded && !Parse(text, loaded, why)) {
    loaded.clear();
    read = ReadResult::Corrupt;
  }
  std::string refused;
  if (read == ReadResult::Loaded) refused = ApplyRules(s.rules, loaded);
  switch (read) {
    case ReadResult::Missing: break;
    case ReadResult::CannotRead:
      // The file may hold the player's progress: never write over it.
      LogError("cannot read settings file %s: %s; starting from defaults, and this run saves nothing so that the "
               "file is not written over",
               shown.c_str(), why.c_str());
      readOnly = true;
      break;
    case ReadResult::Loaded:
      if (refused.empty()) break;
      why = refused;
      [[fallthrough]];
    case ReadResult::Corrupt: {
      const char* from = refused.empty() ? "defaults" : "its other values";
      if (!mine) {
        LogError("settings file %s is unreadable (%s) and %s; starting from %s without saving", shown.c_str(),
                 why.c_str(), lock == LockResult::Busy ? "in use by another copy of the game" : "the folder cannot be locked",
                 from);
        readOnly = true;
        break;
      }
      std::string aside, err;
      if (KeepAside(s, path, aside, err)) {
        LogError("settings file %s is unreadable (%s); kept as %s, starting from %s", shown.c_str(), why.c_str(),
                 Excerpt(aside, 300).c_str(), from);
        salvaged = !loaded.empty();
      } else {
        LogError("settings file %s is unreadable (%s) and could not be kept aside (%s); starting from %s, "
                 "and this run saves nothing so that the file is not written over",
                 shown.c_str(), why.c_str(), err.c_str(), from);
        readOnly = true;
      }
      break;
    }
  }
  if (lock == LockResult::Busy) AnotherCopy(path);
  if (lock == LockResult::Unavailable) {
    LogError("cannot lock the settings folder (%s); this run saves nothing while it cannot, so that another copy "
             "of the game is never written over",
             Excerpt(s.lockWhy, 300).c_str());
    s.unlocked = true;
  }
  if (mine) RemoveStaleTemps(dir, std::string(kFileName) + ".");
  {
    std::lock_guard<std::mutex> l(s.mu);
    s.dir = dir;
    s.path = path;
    s.values = std::move(loaded);
    s.version = s.written = 0;
    if (salvaged) s.version = 1;  // the usable values go back into a file of their own
    s.open = true;
    s.stop = false;
    s.wakeNow = false;
    s.failing = false;
    s.readOnly = readOnly;
    s.diskText = read == ReadResult::Loaded && refused.empty() ? text : std::string();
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
  s.unlocked = false;
  s.diskText.clear();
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

std::string Store::PathInFolder(const std::string& name) {
  // A plain name only: a file of ours, never a path that leads out of the folder.
  if (name.empty() || name.size() > 64 || name[0] == '.' || name == kFileName || name == kLockName) return "";
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
      return "";
  std::lock_guard<std::mutex> l(S().mu);
  if (!S().open || S().dir.empty()) return "";
  return S().dir + "/" + name;
}

bool Store::WriteFile(const std::string& name, const std::string& data, std::string& error) {
  State& s = S();
  const std::string path = PathInFolder(name);
  if (path.empty()) {
    error = IsOpen() ? "\"" + Excerpt(name) + "\" is not a name for a file of the settings folder" : "no settings folder";
    return false;
  }
  if (!IsSaving()) {
    error = "this run saves nothing (the folder is another copy's, or its settings could not be read)";
    return false;
  }
  if (data.size() > kMaxFileBytes) {
    error = name + " would take " + std::to_string(data.size()) + " bytes, more than a file of ours may hold";
    return false;
  }
  // Under the folder's lock, as the settings are: one copy of the game writes here.
  std::lock_guard<std::mutex> w(s.writeMu);
  return WriteFileAtomically(path, data, error, WriteStopFor(s));
}

bool Store::RemoveFile(const std::string& name) {
  const std::string path = PathInFolder(name);
  if (path.empty() || !IsSaving()) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool Store::IsSaving() {
  std::lock_guard<std::mutex> l(S().mu);
  return S().open && !S().readOnly && !S().unlocked;
}

std::string Store::FilePath() {
  std::lock_guard<std::mutex> l(S().mu);
  return S().path;
}

void Store::SetRules(std::vector<Rule> rules) {
  std::lock_guard<std::mutex> l(S().mu);
  S().rules = std::move(rules);
}

void Store::SetFailPoint(FailPoint p) { S().failPoint = int(p); }
void Store::SetWriteDelay(double seconds) {
  std::lock_guard<std::mutex> l(S().mu);
  S().delay = seconds;
}

}  // namespace eng
