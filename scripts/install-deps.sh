#!/usr/bin/env bash
# Installs the Debian packages the build, the content generator and the tests need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ ccache pkg-config
  # runtime libraries
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  nlohmann-json3-dev libcli11-dev libfmt-dev libtweeny-dev
  libcurl4-openssl-dev libfribidi-dev libvorbis-dev
  # store pages and links open in the desktop's browser (after the parental gate)
  xdg-utils
  # tests and benchmarks (clang and its runtime libraries build the libFuzzer targets)
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev clang libclang-rt-dev
  xvfb xauth
  # content generation
  python3 python3-pil python3-numpy espeak-ng sox libsox-fmt-all
  fonts-noto-color-emoji fonts-noto-core fonts-dejavu-core fonts-symbola
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
