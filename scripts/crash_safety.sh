#!/usr/bin/env bash
# The preference store's crash-safety test, long version, on demand: a writer process killed KILLS times
# (default 2,000) at random moments; after every kill the store must open clean with each key's old or new value.
# Usage: scripts/crash_safety.sh [KILLS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" release wp_tests
WP_PREFS_CRASH_KILLS="${1:-2000}" "$here/build/wp_tests" --gtest_filter='PrefsCrashSafety.*'
