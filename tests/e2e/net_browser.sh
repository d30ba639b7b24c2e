#!/usr/bin/env bash
# A browser peer: the web build in headless Chromium joins a native headless
# host over WebSocket (the port after the host's TCP port) and plays its side
# against the host's computer; every turn's state line the page logged equals
# the host's. Skipped where the web build, Chromium or puppeteer-core is missing.
#   net_browser.sh VORN DATA_DIR WEB_BUILD_DIR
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

work="$(mktemp -d)"
cleanup() {
  [ -n "${spid:-}" ] && kill "$spid" 2>/dev/null
  [ -n "${hpid:-}" ] && kill "$hpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/host" "$work/site"
for f in vornmain.res demo.res test.map sound.res; do ln -s "$data/$f" "$work/host/$f"; done
"$vorn" -C "$work/host" --headless --host 127.0.0.1:0 --players computer,human --frames 100000 >"$work/host.out" 2>&1 &
hpid=$!
for _ in $(seq 1 200); do grep -q '^Browsers join' "$work/host/messages.txt" 2>/dev/null && break; sleep 0.05; done
wsport="$(sed -n 's/^Browsers join with ?join=ws:\/\/HOST:\([0-9]*\)\.$/\1/p' "$work/host/messages.txt")"
[ -n "$wsport" ] || fail "the host offered no WebSocket port: $(cat "$work/host.out")"

for f in index.html page.js vorn.js vorn.wasm vorn.data; do ln -s "$(readlink -f "$web/$f")" "$work/site/$f"; done
cp "$here/e2e/net/guest_computer.txt" "$work/site/"
source "$here/../scripts/web_serve.sh"
start_page_server "$work/site" "$work/server.log"
[ -n "$url" ] || fail "the server did not start: $(cat "$work/server.log")"

query="?join=ws://127.0.0.1:$wsport&clock-step=16&input=guest_computer.txt&frames=420"
NODE_PATH="$web/node/node_modules" timeout 200 node "$here/web/net_browser_test.js" "$url" "$chromium" "$query" \
  "$work/page.txt" || fail "the browser peer failed"
kill "$hpid" 2>/dev/null
wait "$hpid" 2>/dev/null
hpid=
turns() { grep '^Turn [0-9]* begins: match state [0-9A-F]\{8\}$' "$1" || true; }
n="$(turns "$work/page.txt" | wc -l)"
[ "$n" -ge 6 ] || fail "the page logged $n turns: $(cat "$work/page.txt")"
grep -q "^Joined the game of ws://127.0.0.1:$wsport at tick 0, playing side 2.$" "$work/page.txt" ||
  fail "the page did not join as side 2"
diff <(turns "$work/host/messages.txt" | head -n "$n") <(turns "$work/page.txt") ||
  fail "the page's state lines differ from the host's"
echo "browser peer: $n turns, the same state lines as the native host"
