#!/usr/bin/env bash
# No include runs in a circle between the game's folders: reads every #include "..."
# of the game's sources, draws an arrow from a file's folder to the folder it
# includes from, and fails on a loop, naming the folders in it. (Which folder may
# include which is the build's to say: CMakeLists.txt lists each library's own.)
#   tools/check_layers.sh [SOURCE_DIR]     check a source tree (default: this one)
#   tools/check_layers.sh --self-test      show that a loop is caught
set -euo pipefail

# The game's folders; game/core is a folder of its own inside game/.
folders=(game/core platform player traffic crowd gold scenery services roster game screens content program demo)

folder_of() {  # the game folder a path lies in, or nothing
  local p=$1 best=
  for f in "${folders[@]}"; do
    if [[ $p == "$f"/* && ${#f} -gt ${#best} ]]; then best=$f; fi
  done
  printf '%s' "$best"
}

check() {
  local src=$1 edges file from inc to
  edges=$(mktemp)
  cd "$src"
  while IFS= read -r file; do
    from=$(folder_of "$file")
    [ -n "$from" ] || continue
    while IFS= read -r inc; do
      to=$(folder_of "$inc")
      if [ -n "$to" ] && [ "$to" != "$from" ]; then echo "$from $to" >> "$edges"; fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(for f in "${folders[@]}"; do [ -d "$f" ] && find "$f" \( -name '*.h' -o -name '*.cpp' \); done | sort -u)
  # Every folder is a node, also one that includes nothing of the others.
  for f in "${folders[@]}"; do echo "$f $f" >> "$edges"; done
  local out
  if ! out=$(sort -u "$edges" | tsort 2>&1 >/dev/null); then
    rm -f "$edges"
    echo "include loop between game folders:" >&2
    echo "$out" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' >&2
    return 1
  fi
  rm -f "$edges"
  echo "no include loop between the game folders"
}

if [ "${1:-}" = "--self-test" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/player" "$tmp/traffic" "$tmp/game/core"
  echo '#include "game/core/lanes.h"' > "$tmp/player/a.cpp"
  echo '#include "game/core/lanes.h"' > "$tmp/traffic/b.cpp"
  echo '// nothing' > "$tmp/game/core/lanes.h"
  (check "$tmp") > /dev/null || { echo "self-test: a tree without a loop failed" >&2; exit 1; }
  echo '#include "traffic/car.h"' >> "$tmp/player/a.cpp"
  echo '#include "player/player.h"' >> "$tmp/traffic/b.cpp"
  if (check "$tmp") 2> /dev/null; then echo "self-test: the loop player <-> traffic was not caught" >&2; exit 1; fi
  echo "self-test: a loop is caught"
  exit 0
fi

check "${1:-$(cd "$(dirname "$0")/.." && pwd)}"
