/*
 * Filters messages by level, formats them and passes them to the sink or stderr; level and sink
 * are shared by the whole process.
 */
#include "engine/app/log.h"

#include <cstdarg>
#include <cstdio>

namespace eng {
namespace {
LogLevel gLevel = LogLevel::Info;
std::function<void(LogLevel, const std::string&)> gSink;
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log(LogLevel level, const char* fmt, ...) {
  // Checked before formatting, so a dropped line costs little.
  if (level < gLevel) return;
  // Longer messages are cut to 1023 characters plus the terminator.
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (gSink) {
    // The sink gets the bare message, without level prefix or newline.
    gSink(level, buf);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", LevelName(level), buf);
}

void SetLogLevel(LogLevel level) { gLevel = level; }
LogLevel GetLogLevel() { return gLevel; }
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink) { gSink = std::move(sink); }

}  // namespace eng
