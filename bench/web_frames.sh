#!/usr/bin/env bash
# The browser's CPU time per frame beside the native frame, in one run:
# the web build (build-web/) and, when built, its SIMD twin (build-web-simd/:
# VORN_WEB_CMAKE_ARGS=-DVORN_WEB_SIMD=ON with another build folder) on the
# start-up view for 400 frames of a 16 ms virtual clock, then the native
# BM_Frame of the same view.
#   bench/web_frames.sh [REPEATS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repeats="${1:-5}"
chromium="${VORN_CHROMIUM:-$(command -v chromium)}"
site="$(mktemp -d)"
cleanup() { [ -n "${spid:-}" ] && kill "$spid" 2>/dev/null; rm -rf "$site"; }
trap cleanup EXIT
configs=()
for b in build-web build-web-simd; do
  [ -f "$root/$b/vorn.wasm" ] || continue
  mkdir "$site/$b"
  for f in index.html vorn.js vorn.wasm vorn.data; do ln -s "$root/$b/$f" "$site/$b/$f"; done
done
q="clock-step=16&frames=400"
configs+=("web, scalar=build-web/index.html?$q")
if [ -d "$site/build-web-simd" ]; then
  configs+=("web SIMD build, scalar blitters=build-web-simd/index.html?$q&blit=scalar")
  configs+=("web SIMD build, SIMD blitters=build-web-simd/index.html?$q&blit=sse2")
fi
node "$root/scripts/web_serve.js" "$site" 0 >"$site/server.log" 2>&1 &
spid=$!
url=""
for _ in $(seq 100); do
  url="$(sed -n 's/^Serving .* at \(http:[^ ]*\)$/\1/p' "$site/server.log")"
  [ -n "$url" ] && break
  sleep 0.05
done
NODE_PATH="$root/build-web/node/node_modules" node "$root/bench/web_frames.js" "$chromium" "$url" "$repeats" "${configs[@]}"
"$root/build/bench/vorn_bench" --benchmark_filter='BM_Frame$' --benchmark_repetitions="$repeats" \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep -E 'BM_Frame_median'
