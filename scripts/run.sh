#!/usr/bin/env bash
# Set-up, build, then start the station on the simulated hardware: the station simulator in the
# background, then the operator program. The simulator stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD_DIR=${KTV_BUILD_DIR:-build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ktv730-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKTV_BUILD_TESTS=OFF \
  -DKTV_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

SIM_PID=""
if [ -x "$BUILD_DIR/bin/ktv-stationsim" ]; then
  "$BUILD_DIR/bin/ktv-stationsim" "$@" &
  SIM_PID=$!
  trap '[ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true' EXIT
  # The motion library connects once, at start-up: wait until the simulator listens.
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/48898) 2>/dev/null && break
    sleep 0.1
  done
fi
"$BUILD_DIR/bin/ktv730"
