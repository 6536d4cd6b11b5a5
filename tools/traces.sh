#!/usr/bin/env bash
# Records the traces of 20 autoplay seeds on the desktop and on a phone, 400 s each,
# and prints one checksum a line; with a second list, says whether they are the same.
#   tools/traces.sh BUILD_DIR OUT_DIR [REFERENCE_SUMS]
# Run from the source folder the build belongs to (the tuning file is read from there).
set -euo pipefail
build=${1:?build folder}
out=${2:?output folder}
ref=${3:-}
seeds=${SEEDS:-$(seq 1 20)}
seconds=${SECONDS_PER_RUN:-400}
jobs=${JOBS:-6}
mkdir -p "$out"
run() {
  local platform=$1 seed=$2 data
  data=$(mktemp -d)
  "$build/stompede" --headless --autoplay --seed "$seed" --seconds "$seconds" --platform "$platform" \
    --data-dir "$data" --trace "$out/$platform-$seed.jsonl" > /dev/null 2>&1
  rm -rf "$data"
}
export -f run
export build out seconds
for p in desktop android; do for s in $seeds; do echo "$p $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'run "$0" "$1"'
(cd "$out" && sha256sum *.jsonl | sort -k2) > "$out/sums.txt"
if [ -n "$ref" ]; then
  if diff <(sort -k2 "$ref") "$out/sums.txt"; then
    echo "traces: the same bytes ($(wc -l < "$out/sums.txt") runs)"
  else
    echo "traces: DIFFERENT" >&2
    exit 1
  fi
else
  cat "$out/sums.txt"
fi
