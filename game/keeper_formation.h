#pragma once
// The keepers' start formation behind the player, as the tuning gives it: rows from
// the farthest behind to the front, each a distance and the keepers' places across.
#include <vector>

struct KeeperRow {
  float behind = 0;       // how much farther back than the front row
  std::vector<float> xs;  // one keeper at each
};

// How many keepers the formation holds (the reserve a nitro fills holds as many).
inline int FormationSize(const std::vector<KeeperRow>& rows) {
  int n = 0;
  for (const KeeperRow& row : rows) n += int(row.xs.size());
  return n;
}
