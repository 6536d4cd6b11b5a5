/*
 * Sends each log line through Write, which puts it on stderr, in the open file or in a queue of
 * held lines. Open empties the queue into the file before later lines can arrive, so their order
 * is kept. The sink holds a pointer to this object, so the destructor has to take it out.
 */
#include "engine/app/log_file.h"

#include "engine/app/output_file.h"

namespace eng {
namespace {
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

// "[level] text": one line however the text ends.
std::string Format(LogLevel level, const std::string& text) {
  // Trailing line ends are cut and one is added: "done\r\n" at Info becomes "[info] done\n".
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
  return std::string("[") + LevelName(level) + "] " + text.substr(0, n) + "\n";
}
}  // namespace

LogFile::LogFile(bool verbose) : verbose_(verbose) {
  SetLogSink([this](LogLevel level, const std::string& text) { Write(level, text); });
}

LogFile::~LogFile() { SetLogSink(nullptr); }

void LogFile::Write(LogLevel level, const std::string& text) {
  const std::string line = Format(level, text);
  std::lock_guard<std::mutex> lock(mutex_);
  if (level >= LogLevel::Warning || verbose_) std::fputs(line.c_str(), stderr);
  if (file_) {
    std::fputs(line.c_str(), file_.get());
    std::fflush(file_.get());  // a crash keeps what came before it
  } else if (!discarded_) {
    held_.push_back(line);
    // With 1000 lines held, the next one pushes out the oldest.
    if (held_.size() > kHeldLines) held_.pop_front();
  }
}

bool LogFile::Open(const std::string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  std::string why;
  file_.reset(OpenOutputFile(path, false, why));
  if (!file_) {
    held_.clear();
    discarded_ = true;
    // LogWarning comes back into Write through the sink and locks the same non-recursive mutex, so
    // holding it here would deadlock.
    lock.unlock();
    LogWarning("cannot write the log file %s (%s); information lines are not kept", path.c_str(), why.c_str());
    return false;
  }
  for (const std::string& line : held_) std::fputs(line.c_str(), file_.get());
  held_.clear();
  std::fflush(file_.get());
  return true;
}

void LogFile::Discard() {
  std::lock_guard<std::mutex> lock(mutex_);
  held_.clear();
  discarded_ = true;
}

}  // namespace eng
