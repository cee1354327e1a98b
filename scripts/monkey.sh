#!/usr/bin/env bash
# The monkey's long run, on demand: random play over every scene, EVENTS events in all (default 1,000,000) in the
# optimised build, split over JOBS seeds run side by side (default 4: SEED, SEED+1, ...); then, unless
# WP_MONKEY_SKIP_ASAN=1, a run under AddressSanitizer and UndefinedBehaviorSanitizer (WP_MONKEY_ASAN_EVENTS,
# default 50,000, with a fifth of the idle frames).
# Usage: scripts/monkey.sh [EVENTS] [SEED] [JOBS]   (SEED default: from the clock; every seed is printed)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
events="${1:-1000000}"
seed="${2:-$(( $(date +%s) % 1000000007 ))}"
jobs="${3:-4}"
asan_events="${WP_MONKEY_ASAN_EVENTS:-50000}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" release wp_monkey
logs="$(mktemp -d)"
pids=()
for ((j = 0; j < jobs; j++)); do
  "$here/build/wp_monkey" --seed $((seed + j)) --events $((events / jobs)) --report-every 50000 >"$logs/$j.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((j = 0; j < jobs; j++)); do
  wait "${pids[$j]}" || failed=1
  cat "$logs/$j.log"
done
rm -rf "$logs"
if [ "$failed" -ne 0 ]; then echo "FAILED: see the run above that did not pass" >&2; exit 1; fi
if [ "${WP_MONKEY_SKIP_ASAN:-0}" != "1" ]; then
  "$here/scripts/build.sh" asan wp_monkey
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$here/build-asan/wp_monkey" --seed "$seed" --events "$asan_events" --idle-scale 0.2 --report-every 10000
fi
