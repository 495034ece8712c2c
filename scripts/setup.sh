#!/usr/bin/env bash
# Installs the Debian packages the station needs to build, test and run; with --fuzz also the
# clang tool chain and sanitizer runtimes of the fuzz programs (scripts/fuzz.sh).
# Idempotent: prints nothing and installs nothing when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache lld pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-svg-dev libgl-dev
  libopencv-dev libeasyloggingpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 poppler-utils python3
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
