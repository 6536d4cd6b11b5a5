/*
 * Sends named game events to the log, to in-process listeners and to the registered analytics
 * service, if there is one. The local service counts events and can append them to a file as JSON
 * lines, and its dependency check answers at once with a status chosen at construction. The fake
 * leaves its checks pending until a test answers them.
 */
#include "platform/analytics_service.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "engine/app/excerpt.h"
#include "engine/app/log.h"
#include "engine/app/output_file.h"
#include "engine/core/service_registry.h"
#include "engine/time/time.h"

namespace platform {

namespace {
struct StatusName {
  DependencyStatus status;
  const char* name;
  const char* option;
};
// Available has a null option, so ParseFailureStatus skips it and no text can select it as a
// failure.
constexpr StatusName kStatuses[] = {
    {DependencyStatus::Available, "Available", nullptr},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled", "disabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid", "invalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing", "missing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission", "permission"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdaterequired", "update-required"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating", "updating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther", "other"},
};
}  // namespace

const char* DependencyStatusName(DependencyStatus s) {
  for (const StatusName& n : kStatuses)
    if (n.status == s) return n.name;
  return "?";
}

bool ParseFailureStatus(const std::string& s, DependencyStatus& out) {
  for (const StatusName& n : kStatuses)
    if (n.option && s == n.option) {
      out = n.status;
      return true;
    }
  return false;
}


eng::Event<const std::string&>& AnalyticsEventLogged() {
  static eng::Event<const std::string&> event;
  return event;
}

// The log line and the listeners come first and do not depend on a service being registered.
void LogAnalyticsEvent(const std::string& name) {
  eng::LogInfo("analytics: %s", name.c_str());
  AnalyticsEventLogged().Raise(name);
  if (AnalyticsService* service = eng::Services::Get<AnalyticsService>()) service->LogEvent(name);
}

// --- desktop ----------------------------------------------------------------------

LocalAnalytics::LocalAnalytics(DependencyStatus forcedStatus) : forced_(forcedStatus) {}

LocalAnalytics::~LocalAnalytics() {
  if (file_) std::fclose(file_);
}

bool LocalAnalytics::OpenFile(const std::string& path, std::string& error) {
  std::string why;
  std::FILE* f = eng::OpenOutputFile(path, true, why);
  if (!f) {
    error = eng::Excerpt(path, 160) + ": cannot write the analytics file (" + why + ")";
    return false;
  }
  // The old file is closed only once the new one is open, so a failed call leaves logging on the
  // old file.
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

std::shared_future<DependencyStatus> LocalAnalytics::CheckAndFixDependenciesAsync() {
  // Nothing to repair on this machine: the check only reports what it was told to.
  std::promise<DependencyStatus> p;
  p.set_value(forced_);
  // The shared state outlives the local promise and already holds the value, so a caller's get()
  // returns without waiting.
  return p.get_future().share();
}

std::shared_ptr<AnalyticsApp> LocalAnalytics::DefaultApp() {
  if (!app_) app_ = std::make_shared<AnalyticsApp>(AnalyticsApp{"local"});
  return app_;
}

void LocalAnalytics::LogEvent(const std::string& name) {
  // Counted before the file check, so events count even when no file is open.
  ++events_;
  if (!file_) return;
  // Gives one object per line, such as {"event":"start","t":1.5}; the library sorts the keys by
  // name.
  const nlohmann::json line = {{"t", eng::Time::RealTime()}, {"event", name}};
  const std::string text = line.dump() + "\n";
  // Flushed at once: a crash later keeps what was logged.
  if ((std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) &&
      writeError_.empty())
    writeError_ = std::strerror(errno);
}

// --- tests ------------------------------------------------------------------------

std::shared_future<DependencyStatus> FakeAnalytics::CheckAndFixDependenciesAsync() {
  ++checks;
  // The promise stays here unanswered, so the returned future is not ready until Answer runs.
  promises_.emplace_back();
  return promises_.back().get_future().share();
}

std::shared_ptr<AnalyticsApp> FakeAnalytics::DefaultApp() { return app; }

void FakeAnalytics::Answer(DependencyStatus status) {
  for (auto& p : promises_) p.set_value(status);
  // A promise takes a value only once, so answered ones are dropped. After two checks, one Answer
  // resolves both futures, and a third check waits for the next Answer.
  promises_.clear();
}

}  // namespace platform
