#!/usr/bin/env bash
# Builds the game, its tools and the tests with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer (no recovery: the first report
# fails the test) in build-san/, and runs the whole suite there. Leaks inside
# system libraries are suppressed by scripts/lsan.supp; the game's own never.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-san"
jobs="$(nproc 2>/dev/null || echo 2)"
# -O1: far quicker to build than -O2 and still fast enough to run.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVORN_SANITIZE=ON -DVORN_BUILD_TESTS=ON -DVORN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
# One seed of the soak keeps the sanitized suite short; the plain build runs three.
export VORN_SOAK_SEEDS="${VORN_SOAK_SEEDS:-1}"
cd "$build"
ctest --output-on-failure -j "$jobs"
