#!/usr/bin/env bash
# The web build: web/build.sh ICON_TOOL DEPS_DIR OBJ_DIR OUT_DIR. SDL2 and Bullet are
# built once into DEPS_DIR; the game links in OBJ_DIR; the page is laid out in OUT_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
icon_tool=$1 deps=$2 obj=$3 out=$4
jobs=${JOBS:-$(nproc)}
# emcc's optimising link runs node tools that look for their modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
JOBS=$jobs web/build-deps.sh "$deps"
deps=$(cd "$deps" && pwd)
gen=$(command -v ninja > /dev/null && echo "-G Ninja" || true)
emcmake cmake -S . -B "$obj" $gen -DCMAKE_BUILD_TYPE=Release -DSTOMPEDE_WEB_DEPS="$deps" \
  -DSDL2_DIR="$deps/prefix/lib/cmake/SDL2" -Dglm_DIR="$deps/prefix/lib/cmake/glm" \
  -DCMAKE_FIND_ROOT_PATH="$deps/prefix" > /dev/null
cmake --build "$obj" -j "$jobs"
# The page's icons, drawn from the bull as the desktop's are.
mkdir -p "$obj/icons"
if [ ! -f "$obj/icons/icon-512.png" ] || [ "$icon_tool" -nt "$obj/icons/icon-512.png" ]; then
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$icon_tool" 192 "$obj/icons/icon-192.png" 512 "$obj/icons/icon-512.png" > /dev/null
fi
web/package.sh "$obj" "$obj/icons" "$out"
