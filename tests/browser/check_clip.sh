#!/bin/sh
# Opens a clip in headless Chromium and prints what the browser sees: its size and
# its number of frames (through the browser's own image decoder). Not part of
# `make test` (it needs Chromium and takes seconds).
#
#   tests/browser/check_clip.sh ~/Pictures/Stompede/clip-....gif [frames width height]
#
# With the expected figures given, exits 1 when the browser sees others.
set -eu
gif=$1
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "no chromium (apt-get install chromium)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf '<!doctype html><html><body><pre id="out">pending</pre><script>\n'
  printf 'const data = "data:image/gif;base64,'
  base64 -w0 "$gif"
  printf '";\n'
  cat <<'JS'
(async () => {
  const out = document.getElementById("out");
  try {
    const img = new Image();
    img.src = data;
    await img.decode();
    const bytes = await (await fetch(data)).arrayBuffer();
    const decoder = new ImageDecoder({ data: bytes, type: "image/gif" });
    await decoder.tracks.ready;
    await decoder.completed;
    const track = decoder.tracks.selectedTrack;
    const first = await decoder.decode({ frameIndex: 0 });
    out.textContent = "frames " + track.frameCount + " width " + img.naturalWidth + " height " + img.naturalHeight +
                      " animated " + track.animated + " firstFrameMs " + Math.round(first.image.duration / 1000);
  } catch (e) {
    out.textContent = "error " + e;
  }
})();
JS
  printf '</script></body></html>\n'
} > "$work/clip.html"
line=$("$browser" --headless --no-sandbox --disable-gpu --virtual-time-budget=10000 --dump-dom "file://$work/clip.html" 2>/dev/null |
  sed -n 's:.*<pre id="out">\(.*\)</pre>.*:\1:p')
echo "$line"
if [ $# -ge 4 ]; then
  [ "$line" = "${line#frames $2 width $3 height $4 }" ] && { echo "expected frames $2 width $3 height $4" >&2; exit 1; }
fi
exit 0
