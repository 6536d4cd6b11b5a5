#pragma once
// Our analytics service: a dependency check that answers later, a default
// application object once the service is ready, and named events. Every event the
// game logs passes through LogAnalyticsEvent, which tells the listeners (the trace)
// and hands it to the installed service.
//
// The desktop service (LocalAnalytics) keeps events on the machine: in the log and,
// when given a file, one JSON line per event. FakeAnalytics is the scripted one for
// tests.
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/event/event.h"

namespace platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus s);  // "Available", "UnavailableMissing", ...
// Reads a failure status as given on the command line: "missing", "disabled", "invalid",
// "permission", "update-required", "updating" or "other".
bool ParseFailureStatus(const std::string& s, DependencyStatus& out);

// What the service hands out once ready.
struct AnalyticsApp {
  std::string name;
};

// The program provides its service to eng::Services.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // Starts the check-and-repair of the service's dependencies; the answer comes later.
  virtual std::shared_future<DependencyStatus> CheckAndFixDependenciesAsync() = 0;
  virtual std::shared_ptr<AnalyticsApp> DefaultApp() = 0;
  virtual void LogEvent(const std::string& name) = 0;
};

// Logs an event: the log line, the listeners, then the service provided to the
// registry (eng::Services; without one, events only reach the listeners).
void LogAnalyticsEvent(const std::string& name);
eng::Event<const std::string&>& AnalyticsEventLogged();

class LocalAnalytics final : public AnalyticsService {
 public:
  // `forcedStatus` is what the dependency check reports (Available unless a failure
  // is asked for, --analytics-fail).
  explicit LocalAnalytics(DependencyStatus forcedStatus = DependencyStatus::Available);
  ~LocalAnalytics() override;
  // Appends events to `path` as JSON lines ({"t": seconds, "event": name}); false
  // with `error` set when the file cannot be opened for writing.
  bool OpenFile(const std::string& path, std::string& error);

  std::shared_future<DependencyStatus> CheckAndFixDependenciesAsync() override;
  std::shared_ptr<AnalyticsApp> DefaultApp() override;
  void LogEvent(const std::string& name) override;
  int EventCount() const { return events_; }
  // Why a write to the file failed ("" while every write went through).
  const std::string& WriteError() const { return writeError_; }

 private:
  DependencyStatus forced_;
  std::FILE* file_ = nullptr;
  std::shared_ptr<AnalyticsApp> app_;
  int events_ = 0;
  std::string writeError_;
};

class FakeAnalytics final : public AnalyticsService {
 public:
  std::shared_future<DependencyStatus> CheckAndFixDependenciesAsync() override;
  std::shared_ptr<AnalyticsApp> DefaultApp() override;
  void LogEvent(const std::string& name) override { events.push_back(name); }

  // The test answers the check (once per check started).
  void Answer(DependencyStatus status);
  int checks = 0;
  std::vector<std::string> events;
  std::shared_ptr<AnalyticsApp> app = std::make_shared<AnalyticsApp>(AnalyticsApp{"fake"});

 private:
  std::vector<std::promise<DependencyStatus>> promises_;
};

}  // namespace platform
