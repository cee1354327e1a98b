#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each on its
# seed corpus (fuzz/corpus/<name>/) plus the inputs earlier runs found (build-fuzz/corpus/<name>/).
#
# Usage: scripts/fuzz.sh [ci|long|SECONDS] [target...]
#   ci     10 s a target (what scripts/test.sh runs)
#   long   600 s a target (on demand)
#   N      N seconds a target (default 20)
# Targets default to every fuzz/fuzz_*.cpp. A crash, a leak, a sanitizer report or a hang (10 s for one input)
# fails the script; the input that did it is kept as build-fuzz/artifacts/<name>-crash-<hash> (replay it with
# build-fuzz/fuzz_<name> FILE). The last line per target gives its executions.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-20}"
shift || true
case "$mode" in
  ci) seconds=10 ;;
  long) seconds=600 ;;
  *[!0-9]* | "") echo "usage: scripts/fuzz.sh [ci|long|SECONDS] [target...]" >&2; exit 2 ;;
  *) seconds="$mode" ;;
esac
dir="$here/build-fuzz"
if [ ! -f "$dir/build.ninja" ]; then
  CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWP_FUZZ=ON \
    -DWP_BUILD_TESTS=OFF -DWP_BUILD_BENCH=OFF -DWP_BUILD_CONTENT=OFF "-DWP_CONTENT_DIR=$here/build/content"
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$dir" -j "${WP_JOBS:-$(nproc)}" --target "${targets[@]}"
mkdir -p "$dir/artifacts"
summary=()
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  echo "== $t for ${seconds}s"
  log="$dir/artifacts/$name.log"
  status=0
  # -entropic=0: the entropic schedule spends most of its time weighting features on binaries this large (the
  # whole app is instrumented), a tenth of the executions in the same time.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$dir/$t" -max_total_time="$seconds" -entropic=0 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name-" "$corpus" "$here/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  tail -n 12 "$log"
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  summary+=("$(printf '%-22s %12s executions in %ss, corpus %s files, exit %s' "$t" "${execs:-?}" "$seconds" \
    "$(find "$corpus" -type f | wc -l)" "$status")")
  if [ "$status" -ne 0 ]; then
    printf '%s\n' "${summary[@]}"
    echo "FAILED: $t (exit $status); the input is in $dir/artifacts/, the whole output in $log" >&2
    exit 1
  fi
done
echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
