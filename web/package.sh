#!/usr/bin/env bash
# Lays out the page for a static host: web/package.sh OBJ_DIR ICON_DIR OUT_DIR.
# OBJ_DIR holds the linked stompede.js/.wasm/.data, ICON_DIR icon-192.png and
# icon-512.png (drawn from the bull by the desktop's stompede_icon).
set -euo pipefail
obj=$1 icons=$2 out=$3
web=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out.new"
mkdir -p "$out.new"
cp "$obj/stompede.js" "$obj/stompede.wasm" "$obj/stompede.data" "$out.new/"
cp "$icons/icon-192.png" "$icons/icon-512.png" "$web/manifest.webmanifest" "$out.new/"
wasm=$(stat -c %s "$obj/stompede.wasm")
data=$(stat -c %s "$obj/stompede.data")
sed -e "s/%WASM_SIZE%/$wasm/" -e "s/%DATA_SIZE%/$data/" "$web/index.html" > "$out.new/index.html"
files="'./'"
for f in index.html stompede.js stompede.wasm stompede.data manifest.webmanifest icon-192.png icon-512.png; do
  files="$files, '$f'"
done
id=$(cd "$out.new" && cat index.html stompede.js stompede.wasm stompede.data manifest.webmanifest | sha256sum | cut -c1-16)
sed -e "s/%BUILD_ID%/$id/" -e "s|%FILES%|$files|" "$web/sw.js" > "$out.new/sw.js"
rm -rf "$out"
mv "$out.new" "$out"
echo "web: $out ($(du -sh "$out" | cut -f1), build $id)"
