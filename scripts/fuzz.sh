#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (clang): configures and builds
# build-fuzz/ when needed, then fuzzes each target for SECONDS from its seeds
# (made by build/ from the real data files), the committed regression corpus
# and a working corpus kept between runs in build-fuzz/corpus/TARGET/.
#
#   scripts/fuzz.sh SECONDS [TARGET...]     (default: every target)
#   scripts/fuzz.sh --available             status 0 when clang can link libFuzzer
#
# FUZZ_JOBS: targets fuzzed at once (default 2, at most 4); FUZZ_ARGS: more
# libFuzzer flags (e.g. -runs=10000000 to stop a fast target early). Each run's log is
# build-fuzz/logs/TARGET.log; a fault's input is written to
# build-fuzz/artifacts/TARGET/ and the script ends with status 1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz_build="$root/build-fuzz"
if [ "${1:-}" = "--available" ]; then
  command -v clang++ >/dev/null 2>&1 || exit 1
  probe="$(mktemp -d)"
  trap 'rm -rf "$probe"' EXIT
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n' >"$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  exit $?
fi
seconds="${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(archive archive_entry map level bmp cmdline input_script save net_message)
jobs="${FUZZ_JOBS:-2}"
[ "$jobs" -le 4 ] || jobs=4
seeds="$root/build/fuzz/seeds"
[ -f "$seeds/stamp" ] || { echo "fuzz: no seeds; build build/ first (./test.sh)" >&2; exit 2; }
export VORN_DATA_DIR="$root/build/data"

max_len() {
  case "$1" in
    archive) echo 2097152 ;;  # above the shipped archive
    archive_entry | bmp) echo 262144 ;;
    cmdline) echo 4096 ;;
    *) echo 65536 ;;
  esac
}

CC=clang CXX=clang++ cmake -S "$root" -B "$fuzz_build" -DVORN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz_build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]/#/fuzz_}" >/dev/null

run_one() {
  local t="$1" corpus="$fuzz_build/corpus/$1" artifacts="$fuzz_build/artifacts/$1/"
  mkdir -p "$corpus" "$artifacts" "$fuzz_build/logs"
  "$fuzz_build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=25 \
    -dict="$root/fuzz/dict/$t.dict" -artifact_prefix="$artifacts" -print_final_stats=1 ${FUZZ_ARGS:-} \
    "$corpus" "$seeds/$t" "$root/fuzz/regression/$t" >"$fuzz_build/logs/$t.log" 2>&1
}

summary() {
  local log="$fuzz_build/logs/$1.log"
  local runs rate cov
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)"
  printf 'fuzz %-14s %s: %s runs, %s/s, %s\n' "$1" "$2" "${runs:-?}" "${rate:-?}" "${cov:-?}"
}

failed=0
pids=() names=()
wait_first() {
  local rc=0
  wait "${pids[0]}" || rc=$?
  if [ $rc -eq 0 ]; then summary "${names[0]}" clean; else summary "${names[0]}" FAULT; failed=1; fi
  pids=("${pids[@]:1}") names=("${names[@]:1}")
}
for t in "${targets[@]}"; do
  [ ${#pids[@]} -lt "$jobs" ] || wait_first
  run_one "$t" &
  pids+=($!) names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_first; done
[ $failed -eq 0 ] || echo "fuzz: faults found; see build-fuzz/logs/ and build-fuzz/artifacts/" >&2
exit $failed
