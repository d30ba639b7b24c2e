#!/usr/bin/env bash
# Builds the game (Release) with its data and starts it from the build's data
# folder, where it reads its archives and the level and writes its logs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
vorn_install_packages
vorn_build_all -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF
exec "$vorn_build/vorn" -C "$vorn_build/data" "$@"
