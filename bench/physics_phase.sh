#!/bin/sh
# The whole physics phase of the real game against Bullet's own share of it, in
# instructions (callgrind), which the machine's load does not move:
#
#   bench/physics_phase.sh [build/stompede] [seconds]     (needs valgrind)
#
# Plays `stompede --headless --autoplay --seed 1` for the given simulated seconds (120 by
# default) under callgrind and prints, in millions of instructions:
#   phase    the engine's PhysicsStep, Raycast, RaycastAll and SphereCast, everything
#            they call included (the step and every query the game makes);
#   bullet   Bullet's own entry points inside them: stepSimulation, rayTest and
#            convexSweepTest, everything they call included;
#   in_libs  every instruction run inside Bullet's libraries (also the bounds updates the
#            engine asks for when something moved, which a plain Bullet game needs too);
# and the ratios phase / bullet and phase / in_libs.
set -eu
BIN=${1:-build/stompede}
SECONDS_PLAYED=${2:-120}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" "$BIN" --data-dir "$OUT/data" --headless --autoplay \
  --seed 1 --seconds "$SECONDS_PLAYED" > /dev/null 2>&1
callgrind_annotate --inclusive=yes --threshold=100 "$OUT/cg.out" > "$OUT/inclusive.txt" 2>/dev/null
callgrind_annotate --inclusive=no --threshold=100 "$OUT/cg.out" > "$OUT/self.txt" 2>/dev/null
awk -v self="$OUT/self.txt" '
  function n(s) { gsub(",", "", s); return s + 0 }
  /eng::PhysicsWorld::(PhysicsStep|Raycast|RaycastAll|SphereCast)\(/ { phase += n($1) }
  /btDiscreteDynamicsWorld::stepSimulation\(|btCollisionWorld::rayTest\(|btCollisionWorld::convexSweepTest\(/ { bullet += n($1) }
  END {
    while ((getline line < self) > 0) {
      if (line ~ /libBullet|libLinearMath/) { split(line, f, " "); libs += n(f[1]) }
    }
    printf "phase %.0f M  bullet %.0f M  in_libs %.0f M\n", phase / 1e6, bullet / 1e6, libs / 1e6
    printf "phase/bullet %.3f  phase/in_libs %.3f\n", phase / bullet, phase / libs
  }' "$OUT/inclusive.txt"
