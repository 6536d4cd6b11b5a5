/*
 * Declares tuning sections with the built-in file's values as their defaults.
 */
#include "content/shipped_tuning.h"

#include "engine/app/log.h"
#include "game/tuning.h"

namespace {
std::string& Fault() {
  static std::string fault;
  return fault;
}
}  // namespace

void RegisterShippedSection(const std::string& section, std::vector<TuningKey> keys) {
  std::string error = Tuning::RegisterWithDefaults(section, std::move(keys), ShippedTuningText(), kShippedTuningSource);
  // Only the first fault is logged and kept; later ones, often its consequences, leave it
  // unchanged.
  if (!error.empty() && Fault().empty()) {
    eng::LogError("tuning: %s", error.c_str());
    Fault() = std::move(error);
  }
}

const std::string& ShippedTuningFault() { return Fault(); }
