#!/usr/bin/env bash
# Installs what is missing, builds everything (with the content), and runs every test:
# the normal build, then the test suite again under AddressSanitizer and UndefinedBehaviorSanitizer (the random-play
# monkey included), then a short run of every fuzz target (clang, libFuzzer).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${WP_JOBS:-$(nproc)}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" release
ctest --test-dir "$here/build" --output-on-failure -j "$jobs" --timeout 600
if [ "${WP_SKIP_ASAN:-0}" != "1" ]; then
  "$here/scripts/build.sh" asan wp_tests wp_monkey
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs" --timeout 900 -E '^content_'
fi
if [ "${WP_SKIP_FUZZ:-0}" != "1" ]; then
  # Every parser of outside input under libFuzzer for a few seconds each (scripts/fuzz.sh long: on demand).
  "$here/scripts/fuzz.sh" ci
fi
echo "All tests passed."
