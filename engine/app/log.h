#pragma once
// Log lines with levels. Everything goes to stderr; a sink can be swapped for tests.
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

void Log(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
#define ENG_LOG_FN(Name, Level)                                                   \
  template <class... A> inline void Name(const char* fmt, A... a) {              \
    Log(Level, fmt, a...);                                                       \
  }                                                                               \
  inline void Name(const char* msg) { Log(Level, "%s", msg); }
ENG_LOG_FN(LogDebug, LogLevel::Debug)
ENG_LOG_FN(LogInfo, LogLevel::Info)
ENG_LOG_FN(LogWarning, LogLevel::Warning)
ENG_LOG_FN(LogError, LogLevel::Error)
#undef ENG_LOG_FN

// Lines below this level are dropped (default Info).
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
// Replaces stderr; pass an empty function to restore it.
void SetLogSink(std::function<void(LogLevel, const std::string&)> sink);

}  // namespace eng
