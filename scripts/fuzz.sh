#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for
# SECONDS seconds (default 20) on its seed corpus. Usage: scripts/fuzz.sh [SECONDS] [target...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
shift || true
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
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  echo "== $t for ${seconds}s"
  "$dir/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$corpus" "$here/fuzz/corpus/$name" 2>&1 | tail -n 12
done
