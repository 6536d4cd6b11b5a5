/*
 * Declares the tuning sections of all subsystems, finds the tuning file and loads it.
 * LoadGameTuning declares the schema first, since the file is read against it, and stops early if
 * the shipped defaults themselves have a fault.
 */
#include "content/tuning_schema.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "content/crowd_content.h"
#include "content/game_tuning.h"
#include "content/player_content.h"
#include "content/services_content.h"
#include "content/shipped_tuning.h"
#include "content/traffic_content.h"
#include "game/tuning.h"

void RegisterTuningSchema() {
  RegisterGameTuning();
  RegisterPlayerTuning();
  RegisterTrafficTuning();
  RegisterCrowdTuning();
  RegisterServicesTuning();
}

std::string DefaultTuningPath() {
  namespace fs = std::filesystem;
  // With an error code the checks do not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  const fs::path local = "content/tuning.json";
  if (fs::exists(local, ec)) return local.string();
  // Next to the program.
  char self[4096];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    const fs::path dir = fs::path(self).parent_path();
    // build/<exe> in a checkout; <prefix>/bin/<exe> with <prefix>/share/stompede/content installed.
    for (const fs::path& p : {dir / "content/tuning.json", dir.parent_path() / "content/tuning.json",
                              dir.parent_path() / "share/stompede/content/tuning.json"})
      if (fs::exists(p, ec)) return p.string();
  }
  // Nothing was found, so the local path is returned for the load to try.
  return local.string();
}

bool LoadGameTuning(const std::string& path, std::string& error) {
  RegisterTuningSchema();
  // Reported before `path` is read, so a fault in the defaults is not taken for one in the file.
  if (!ShippedTuningFault().empty()) {
    error = ShippedTuningFault();
    return false;
  }
  return Tuning::Load(path, error);
}
