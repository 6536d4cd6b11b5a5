#pragma once
// Where a program's log lines go: warnings and errors to the terminal (stderr) as they
// come, information and debug lines to a log file (and to the terminal as well when
// verbose). Lines from before the file is open wait for it; the file gets the
// warnings and errors too, so it tells the whole story of a run.
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/app/log.h"

namespace eng {

class LogFile {
 public:
  // Takes over the log's sink until destroyed.
  explicit LogFile(bool verbose);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Starts `path` afresh with the lines held so far, then every later line. False
  // (with a warning on the terminal) when it cannot be written: the lines are dropped.
  bool Open(const std::string& path);
  // This run keeps no log file: the lines held so far, and later ones, are dropped.
  void Discard();

  // Lines held while no file is open; past this the oldest go.
  static constexpr size_t kHeldLines = 1000;

 private:
  void Write(LogLevel level, const std::string& line);

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::mutex mutex_;
  const bool verbose_;
  bool discarded_ = false;
  std::unique_ptr<std::FILE, Closer> file_;
  std::deque<std::string> held_;
};

}  // namespace eng
