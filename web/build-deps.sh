#!/usr/bin/env bash
# SDL2, Bullet and giflib for the web build, from Debian's own source packages, built
# once with Emscripten into build-web-deps/ (they change only with the Debian release).
# Each piece has its own mark: a folder made before a piece was added gets just that one.
set -euo pipefail
DEPS=${1:-build-web-deps}
JOBS=${JOBS:-$(nproc)}
mkdir -p "$DEPS"
DEPS=$(cd "$DEPS" && pwd)
PREFIX=$DEPS/prefix
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

fetch() { # $1 source package, $2 folder glob
  if ! ls -d "$DEPS"/src/$2 >/dev/null 2>&1; then
    mkdir -p "$DEPS/src"
    (cd "$DEPS/src" && apt-get source -q "$1") >&2  # its report is not the folder
  fi
  ls -d "$DEPS"/src/$2 | head -1
}

# The header-only libraries of the desktop build (Debian's), where the web compiler
# looks: its own system headers must not mix with the host's /usr/include.
if [ ! -f "$DEPS/headers.done" ]; then
  mkdir -p "$PREFIX/include" "$PREFIX/lib/cmake/glm"
  for h in glm nlohmann stb; do
    rm -rf "$PREFIX/include/$h"
    cp -r "/usr/include/$h" "$PREFIX/include/$h"
  done
  cat > "$PREFIX/lib/cmake/glm/glmConfig.cmake" <<'CFG'
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
CFG
  touch "$DEPS/headers.done"
fi

if [ ! -f "$DEPS/sdl2.done" ]; then
  src=$(fetch libsdl2 'libsdl2-2.*[0-9a-z]')
  rm -rf "$DEPS/build-sdl2"
  emcmake cmake -S "$src" -B "$DEPS/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF > "$DEPS/sdl2-configure.log"
  cmake --build "$DEPS/build-sdl2" -j "$JOBS"
  cmake --install "$DEPS/build-sdl2" > /dev/null
  touch "$DEPS/sdl2.done"
fi

if [ ! -f "$DEPS/bullet.done" ]; then
  src=$(fetch bullet 'bullet-[0-9]*[0-9a-z]')
  rm -rf "$DEPS/build-bullet"
  emcmake cmake -S "$src" -B "$DEPS/build-bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF \
    -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
    > "$DEPS/bullet-configure.log"
  cmake --build "$DEPS/build-bullet" -j "$JOBS" --target LinearMath BulletCollision BulletDynamics BulletSoftBody
  for l in LinearMath BulletCollision BulletDynamics BulletSoftBody; do
    install -D -m 644 "$(find "$DEPS/build-bullet" -name "lib$l.a" | head -1)" "$PREFIX/lib/lib$l.a"
  done
  mkdir -p "$PREFIX/include/bullet"
  (cd "$src/src" && find . -name '*.h' -exec install -D -m 644 {} "$PREFIX/include/bullet/{}" \;)
  touch "$DEPS/bullet.done"
fi

# giflib, for the clips: its library sources (the Makefile's SOURCES) compiled as they
# are, since it has no configure step to point at Emscripten.
if [ ! -f "$DEPS/giflib.done" ]; then
  src=$(fetch giflib 'giflib-[0-9]*[0-9a-z]')
  rm -rf "$DEPS/build-giflib"
  mkdir -p "$DEPS/build-giflib" "$PREFIX/lib" "$PREFIX/include"
  sources=$(printf 'include Makefile\nsources:\n\t@echo $(SOURCES)\n' | make -s --no-print-directory -C "$src" -f - sources)
  objects=()
  for c in $sources; do
    emcc -O2 -c "$src/$c" -I"$src" -o "$DEPS/build-giflib/${c%.c}.o"
    objects+=("$DEPS/build-giflib/${c%.c}.o")
  done
  rm -f "$PREFIX/lib/libgif.a"
  emar rcs "$PREFIX/lib/libgif.a" "${objects[@]}"
  install -m 644 "$src/gif_lib.h" "$PREFIX/include/gif_lib.h"
  touch "$DEPS/giflib.done"
fi
