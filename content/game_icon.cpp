/*
 * Looks for the icon relative to the running executable, not the working directory, trying the
 * build folder before the installed tree.
 */
#include "content/game_icon.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

std::string GameIconPath(int size) {
  namespace fs = std::filesystem;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  // readlink adds no terminator; the buffer size passed above leaves room for this one.
  self[n] = 0;
  const fs::path dir = fs::path(self).parent_path();
  const std::string px = std::to_string(size);
  std::error_code ec;
  for (const fs::path& p : {dir / "icons" / ("stompede-" + px + ".png"),
                            dir.parent_path() / "share/icons/hicolor" / (px + "x" + px) / "apps/stompede.png"})
    if (fs::exists(p, ec)) return p.string();
  return "";
}
