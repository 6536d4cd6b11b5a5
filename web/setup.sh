#!/usr/bin/env bash
# What the web build and its tests need on Debian 12, installed when missing: the
# compiler, Chromium, the source packages of SDL2 and Bullet (a deb-src entry for
# Debian's main archive) and the test's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=$([ "$(id -u)" = 0 ] || echo sudo)
export DEBIAN_FRONTEND=noninteractive
packages="emscripten chromium dpkg-dev ca-certificates"
command -v npm > /dev/null || packages="$packages npm"
missing=$(for p in $packages; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"; done)
update=
if ! grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding Debian's source packages (deb-src) for the web build's SDL2 and Bullet"
  . /etc/os-release
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "${VERSION_CODENAME:-bookworm}" | $SUDO tee /etc/apt/sources.list.d/stompede-deb-src.sources > /dev/null
  update=1
fi
if [ -n "$missing" ] || [ -n "$update" ]; then
  $SUDO apt-get update -q
fi
if [ -n "$missing" ]; then
  echo "Installing:" $missing
  $SUDO apt-get install -y -q --no-install-recommends $missing
fi
if [ ! -d web/test/node_modules/puppeteer-core ] || [ web/test/package-lock.json -nt web/test/node_modules/.package-lock.json ]; then
  (cd web/test && npm ci --no-audit --no-fund)
fi
