#!/usr/bin/env bash
# Builds everything (game, tools, data, tests, benchmarks) and runs the test
# suite, then the suite again under the sanitizers and a short run of every fuzz target.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"
vorn_install_packages clang-format
# Unformatted code fails the run before anything is built.
"$vorn_root/scripts/check-format.sh"
vorn_install_optional_packages xvfb xdotool x11-utils x11-apps openbox wmctrl libx11-dev libxfixes-dev  # the desktop end-to-end tests
vorn_build_all -DVORN_BUILD_TESTS=ON -DVORN_BUILD_BENCH=ON -DVORN_WERROR=ON
# The browser build for the browser test; where its tools cannot be installed
# it says so and the test is skipped.
VORN_WEB_CMAKE_ARGS=-DVORN_WERROR=ON "$vorn_root/web.sh" --if-possible
(cd "$vorn_build" && ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)")
# The same suite built with the address, leak and undefined-behaviour sanitizers (build-san/).
"$vorn_root/scripts/sanitize.sh"
# A short run of every fuzz target (build-fuzz/), where clang's libFuzzer is installed.
if "$vorn_root/scripts/fuzz.sh" --available; then
  "$vorn_root/scripts/fuzz.sh" 15
else
  echo "clang with libFuzzer not found: the fuzz smoke runs are skipped (the regression corpus ran above)"
fi
