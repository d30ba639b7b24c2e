#!/usr/bin/env bash
# The browser's CPU time per frame beside the native frame, in one run: the
# web build (build-web/, WebAssembly SIMD) with its SSE2 and its scalar
# blitters and, when built, its twin without SIMD (build-web-nosimd/:
#   emcmake cmake -S platform/web -B build-web-nosimd -DVORN_WEB_SIMD=OFF
#     -DVORN_ZLIB_SOURCE=build-web/zlib/zlib-* -DVORN_NATIVE_DATA=$PWD/build/data)
# on the start-up view for 400 frames of a 16 ms virtual clock; then the
# native BM_Frame of the same view with each blit path.
#   bench/web_frames.sh [REPEATS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
repeats="${1:-5}"
chromium="${VORN_CHROMIUM:-$(command -v chromium)}"
site="$(mktemp -d)"
cleanup() { [ -n "${spid:-}" ] && kill "$spid" 2>/dev/null; rm -rf "$site"; }
trap cleanup EXIT
configs=()
for b in build-web build-web-nosimd; do
  [ -f "$root/$b/vorn.wasm" ] || continue
  mkdir "$site/$b"
  for f in index.html page.js vorn.js vorn.wasm vorn.data; do ln -s "$root/$b/$f" "$site/$b/$f"; done
done
q="clock-step=16&frames=400"
configs+=("browser, SIMD build, SSE2 blitters=build-web/index.html?$q&blit=sse2")
configs+=("browser, SIMD build, scalar blitters=build-web/index.html?$q&blit=scalar")
[ -d "$site/build-web-nosimd" ] && configs+=("browser, build without SIMD=build-web-nosimd/index.html?$q")
source "$root/scripts/web_serve.sh"
start_page_server "$site" "$site/server.log"
[ -n "$url" ] || { echo "the page server did not start: $(cat "$site/server.log")" >&2; exit 1; }
NODE_PATH="$root/build-web/node/node_modules" node "$root/bench/web_frames.js" "$chromium" "$url" "$repeats" "${configs[@]}"
for path in avx2 sse2 scalar; do
  printf 'native, %s blitters: ' "$path"
  VORN_BLIT="$path" "$root/build/bench/vorn_bench" --benchmark_filter='BM_Frame$' --benchmark_repetitions="$repeats" \
    --benchmark_report_aggregates_only=true 2>/dev/null | awk '/BM_Frame_median/ {print $4, "us per frame (median)"}'
done
