#!/usr/bin/env bash
# Installs what the build needs (Debian packages) and configures and builds
# the project in build/ (Release). Sourced by run.sh and test.sh.
set -euo pipefail

vorn_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
vorn_build="$vorn_root/build"

# Arguments: further packages the caller needs besides the build's own.
vorn_install_packages() {
  local need=()
  local pkg
  for pkg in cmake g++ make pkg-config libsdl2-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-dev "$@"; do
    case "$pkg" in
      cmake | g++ | make | pkg-config | clang-format) command -v "$pkg" >/dev/null 2>&1 && continue ;;
    esac
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  echo "Installing: ${need[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || {
      echo "These packages are missing and installing them needs root (no sudo found): ${need[*]}" >&2
      return 1
    }
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
}

# Packages some tests use when present (they skip without them): installed
# when possible, never a reason to stop.
vorn_install_optional_packages() {
  local need=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "Skipping optional packages (no sudo): ${need[*]}"; return 0; }
    sudo=(sudo)
  fi
  echo "Installing (optional): ${need[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" ||
    echo "Could not install ${need[*]}; the tests that need them are skipped."
}

vorn_build_all() {
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  cmake -S "$vorn_root" -B "$vorn_build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$vorn_build" -j "$jobs"
}
