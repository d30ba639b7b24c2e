#!/usr/bin/env bash
# The browser build: installs what is missing (emscripten, chromium, zlib's
# source, node's puppeteer-core for the browser test), builds the native data,
# then the web build into build-web/ (index.html, vorn.js, vorn.wasm, vorn.data).
#   ./web.sh            build
#   ./web.sh --serve    build, then serve build-web/ on 127.0.0.1 and print the address
#   ./web.sh --if-possible   (the test run) a tool that cannot be installed is
#                       reported and the web build skipped, with exit status 0
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
web_build="$vorn_root/build-web"
serve=0 optional=0
for a in "$@"; do
  case "$a" in
    --serve) serve=1 ;;
    --if-possible) optional=1 ;;
    *) echo "usage: ./web.sh [--serve] [--if-possible]" >&2; exit 2 ;;
  esac
done

skip() {
  [ "$optional" -eq 1 ] || { echo "web.sh: $*" >&2; exit 1; }
  echo "web.sh: $*; the web build and the browser test are skipped"
  rm -f "$web_build/index.html"  # the browser test skips without a build
  exit 0
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; elif command -v sudo >/dev/null 2>&1; then sudo "$@"; else return 1; fi
}

web_install_tools() {
  local need=()
  command -v emcc >/dev/null 2>&1 || need+=(emscripten)
  command -v chromium >/dev/null 2>&1 || [ -n "${VORN_CHROMIUM:-}" ] || need+=(chromium)
  [ ${#need[@]} -eq 0 ] && return 0
  echo "Installing: ${need[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq || true
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${need[@]}"
}

# zlib's source from the system's own Debian archive, through a private apt
# state (its own source list and lists), so the system's configuration stays untouched.
web_zlib_source() {
  local dir="$web_build/zlib" src
  src="$(find "$dir" -maxdepth 2 -name inflate.c -printf '%h\n' 2>/dev/null | head -n 1)"
  if [ -n "$src" ]; then echo "$src"; return 0; fi
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  local uri suite
  uri="$(awk '/^URIs:/ {print $2; exit} /^deb / {print $2; exit}' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null)"
  suite="$(awk '/^Suites:/ {print $2; exit} /^deb / {print $3; exit}' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null)"
  [ -n "$uri" ] && [ -n "$suite" ] || return 1
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" >"$dir/sources.list"
  local apt=(apt-get -qq -o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/none"
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o Debug::NoLocking=1)
  (cd "$dir" && "${apt[@]}" update && "${apt[@]}" source --download-only zlib) >&2 || return 1
  tar -xf "$(ls "$dir"/zlib_*.orig.tar.* | head -n 1)" -C "$dir"
  find "$dir" -maxdepth 2 -name inflate.c -printf '%h\n' | head -n 1
}

web_install_puppeteer() {
  [ -d "$web_build/node/node_modules/puppeteer-core" ] && return 0
  command -v npm >/dev/null 2>&1 || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm || return 1
  mkdir -p "$web_build/node"
  npm install --prefix "$web_build/node" --no-audit --no-fund --loglevel=error "puppeteer-core@^24"
}

web_install_tools || skip "emscripten or chromium could not be installed"
zlib_src="$(web_zlib_source)" || skip "zlib's source could not be fetched"
web_install_puppeteer || skip "puppeteer-core could not be installed"

# The data are made by the native tools.
vorn_install_packages
cmake -S "$vorn_root" -B "$vorn_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$vorn_build" --target vorn_data -j "$(nproc 2>/dev/null || echo 2)"

emcmake cmake -S "$vorn_root/platform/web" -B "$web_build" -DCMAKE_BUILD_TYPE=Release \
  -DVORN_ZLIB_SOURCE="$zlib_src" -DVORN_NATIVE_DATA="$vorn_build/data" ${VORN_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build "$web_build" -j "$(nproc 2>/dev/null || echo 2)"
ls -l "$web_build"/index.html "$web_build"/vorn.{js,wasm,data} | awk '{print $5, $9}'

if [ "$serve" -eq 1 ]; then
  exec node "$vorn_root/scripts/web_serve.js" "$web_build" "${VORN_WEB_PORT:-8080}"
fi
