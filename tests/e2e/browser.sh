#!/usr/bin/env bash
# The web build (./web.sh): its blitters' differential tests under node, then
# the game in headless Chromium: a scripted game compared bit for bit with the
# native headless game, then real clicks and keys. Skipped where the web
# build, Chromium or puppeteer-core is missing.
#   browser.sh VORN DATA_DIR WEB_BUILD_DIR
set -u
vorn="$(readlink -f "$1")"
data="$(cd "$2" && pwd)"
web="$(cd "$3" 2>/dev/null && pwd || echo "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
chromium="${VORN_CHROMIUM:-$(command -v chromium || true)}"
[ -f "$web/index.html" ] && [ -f "$web/vorn.wasm" ] || {
  echo "no web build in $web (./web.sh, which needs emscripten and chromium): skipped"; exit 77; }
[ -n "$chromium" ] || { echo "chromium not found (PATH or VORN_CHROMIUM): skipped"; exit 77; }
[ -d "$web/node/node_modules/puppeteer-core" ] || { echo "puppeteer-core missing in $web/node: skipped"; exit 77; }

frame=225
work="$(mktemp -d)"
cleanup() { [ -n "${spid:-}" ] && kill "$spid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Every blit path of the WebAssembly build against its scalar reference.
[ -f "$web/vorn_blit_tests.js" ] || fail "the web build lacks vorn_blit_tests.js"
(cd "$work" && node "$web/vorn_blit_tests.js" >"$work/blit.log" 2>&1) || {
  tail -n 30 "$work/blit.log"; fail "the blitters' tests failed in WebAssembly"; }
grep -q '^\[  PASSED  \]' "$work/blit.log" || fail "the blitters' tests in WebAssembly ran nothing"

# The same script natively.
mkdir "$work/native" "$work/site"
for f in vornmain.res demo.res test.map sound.res; do ln -s "$data/$f" "$work/native/$f"; done
VORN_BLIT=scalar "$vorn" -C "$work/native" --headless --clock-step 16 --input "$here/web/scripted_game.txt" \
  --frames "$frame" --screenshot "$frame:$work/native.bmp" --audio-out "$work/native.wav" ||
  fail "the native scripted game failed"
# Its sound: frames 0..$frame at 16 ms of game time each give 22 050 stereo frames a second of it, not all silent.
node -e '
  const b = require("fs").readFileSync(process.argv[1]), frames = Math.floor(Number(process.argv[2]) * 16 * 22050 / 1000);
  if (b.toString("latin1", 0, 4) !== "RIFF" || b.toString("latin1", 8, 12) !== "WAVE") throw "not a WAV file";
  if (b.readUInt32LE(40) !== 4 * frames || b.length !== 44 + 4 * frames) throw `${b.length} bytes, not 44 + 4 x ${frames}`;
  let heard = 0;
  for (let k = 44; k < b.length; k += 2) if (b.readInt16LE(k) !== 0) heard++;
  if (heard < 1000) throw "the sound is silent";
' "$work/native.wav" "$frame" || fail "the native game's --audio-out file is not its sound"

# The site: the web build and the script, served on 127.0.0.1 by a server this test starts and stops.
for f in index.html page.js vorn.js vorn.wasm vorn.data; do ln -s "$(readlink -f "$web/$f")" "$work/site/$f"; done
cp "$here/web/scripted_game.txt" "$work/site/"
source "$here/../scripts/web_serve.sh"
start_page_server "$work/site" "$work/server.log"
[ -n "$url" ] || fail "the server did not start: $(cat "$work/server.log")"

NODE_PATH="$web/node/node_modules" timeout 240 node "$here/web/browser_test.js" "$url" "$chromium" \
  "$work/native.bmp" "$frame" || fail "the browser test failed"
echo "browser test passed"
