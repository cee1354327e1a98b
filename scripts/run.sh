#!/usr/bin/env bash
# Installs what is missing, builds the app and its content, and runs it.
# Without a display it says so, runs headless for a few seconds and writes a screenshot of the first screen.
# Extra arguments go to the app (see `build/wobblepark --help`).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" release wobblepark
app="$here/build/wobblepark"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi
shot="$here/build/first-screen.png"
echo "No display found: running headless for 6 seconds; the first screen is written to $shot"
exec "$app" --headless --seconds 6 --screenshot "$shot" --at 5 "$@"
