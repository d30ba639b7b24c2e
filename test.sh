#!/usr/bin/env bash
# Builds everything (game, tools, data, tests, benchmarks) and runs the test suite.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
vorn_install_packages
vorn_install_optional_packages xvfb xdotool x11-utils x11-apps openbox wmctrl libx11-dev libxfixes-dev  # the desktop end-to-end tests
vorn_build_all -DVORN_BUILD_TESTS=ON -DVORN_BUILD_BENCH=ON -DVORN_WERROR=ON
# The browser build for the browser test; where its tools cannot be installed
# it says so and the test is skipped.
VORN_WEB_CMAKE_ARGS=-DVORN_WERROR=ON "$vorn_root/web.sh" --if-possible
cd "$vorn_build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
