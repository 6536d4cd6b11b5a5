#pragma once
// Runs a test in a named time zone and puts the process's zone back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    Set(zone);
  }
  ~ScopedTimeZone() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // An unknown zone silently reads as UTC, which would make every vector lie.
  static void Set(const char* zone) {
    const std::string file = std::string("/usr/share/zoneinfo/") + zone;
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) std::fclose(f);
    else ADD_FAILURE() << "time zone " << zone << " is missing: install the tzdata package";
    setenv("TZ", zone, 1);
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};
