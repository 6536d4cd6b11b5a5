#include "content/tuning_schema.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "content/player_content.h"
#include "content/services_content.h"
#include "game/tuning.h"

void RegisterGameTuning() {
  Tuning::Register("game", {
      Tuning::Int("targetFrameRate", 30).Between(-1, 1000).NonZero(),
      Tuning::Int("desktopFrameRate", -1).Between(-1, 1000).NonZero(),
      Tuning::Vec3("gravity", {0, -40, 0}).Between(-1000, 1000),
      Tuning::Int("initialPathNumber", 10).Between(1, 200),
      Tuning::Float("minSpeedFractionBot", 0.5f).Between(0, 1),
      Tuning::Float("turnTime", 0.15f).Above(0).AtMost(5),
      Tuning::Bool("cameraAlwaysfollowPlayer", true),
      Tuning::Text("season", "summer").OneOf({"summer", "snowy"}),
      Tuning::Float("treeAndRockFrequency", 0.6f).Between(0, 1),
      Tuning::Float("carFrequency", 0.5f).Between(0, 1),
      Tuning::Float("BusFrequency", 0.2f).Between(0, 1),
      Tuning::Float("TankerFrequency", 0.15f).Between(0, 1),
      Tuning::Float("goldFrequency", 0.3f).Between(0, 1),
      Tuning::Float("nitroFrequency", 0.05f).Between(0, 1),
      Tuning::Float("ExploderFrequency", 0.04f).Between(0, 1),
      Tuning::Float("crashFrequency", 0.2f).Between(0, 1),
      Tuning::Float("airElementFrequency", 0.3f).Between(0, 1),
      Tuning::Float("StoppingCarFrequency", 0.3f).Between(0, 1),
      Tuning::Float("initialDistanceFromChar", 12).Between(0, 1000),
      Tuning::Float("spawnDistanceGamePlay", 20).Between(0, 1000),
      Tuning::Float("spawnCheckDifference", 8).Between(0, 1000),
      Tuning::Float("charCheckDifference", 6).Between(0, 1000),
      Tuning::Float("SpeedBoost", 4).Between(0, 100),
  });
}

void RegisterTuningSchema() {
  RegisterGameTuning();
  RegisterPlayerTuning();
  RegisterServicesTuning();
}

std::string DefaultTuningPath() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path local = "content/tuning.json";
  if (fs::exists(local, ec)) return local.string();
  // Next to the program.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    const fs::path dir = fs::path(self).parent_path();
    // build/<exe> in a checkout; <prefix>/bin/<exe> with <prefix>/share/stompede/content installed.
    for (const fs::path& p : {dir / "content/tuning.json", dir.parent_path() / "content/tuning.json",
                              dir.parent_path() / "share/stompede/content/tuning.json"})
      if (fs::exists(p, ec)) return p.string();
  }
  return local.string();
}

bool LoadGameTuning(const std::string& path, std::string& error) {
  RegisterTuningSchema();
  return Tuning::Load(path, error);
}
