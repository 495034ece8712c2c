#!/usr/bin/env bash
# Set-up, build, then start the station on the simulated hardware: the station simulator with the
# demonstration machine, bench and control panel in the background, then the operator program. The
# simulator stops when the program ends. Arguments go to the simulator (for example --settings
# FILE or --bench FILE).
#
# The demonstration keeps its station folder (ktv.ini, jobs, logs) apart from a real station's:
# $KTV_DEMO_HOME, by default the folder "demo" of the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD_DIR=${KTV_BUILD_DIR:-build}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ktv730-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Debug information names the build folder; without hashing it, every build folder and worktree
# shares the cache.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKTV_BUILD_TESTS=OFF \
  -DKTV_BUILD_BENCH=OFF >/dev/null
# Only what the station runs: the program, the motion library, the instrument driver and the
# simulator.
cmake --build "$BUILD_DIR" -j "${KTV_JOBS:-$(nproc)}" --target ktv730 kinetrax hmx ktv-stationsim

DEMO_HOME=${KTV_DEMO_HOME:-$PWD/$BUILD_DIR/demo}
export XDG_CONFIG_HOME="$DEMO_HOME/config"
STATION="$XDG_CONFIG_HOME/KTV730"
mkdir -p "$STATION"
# The demonstration station's settings, fitting the simulated table; kept once the operator has
# changed them in the settings dialog.
[ -f "$STATION/ktv.ini" ] || cp fixtures/demo/ktv.ini "$STATION/ktv.ini"

# The demonstration machine and bench, and the simulator's control panel (joystick, lid, stop
# button, the bench's faults).
SIM_ARGS=("$@")
if [ ${#SIM_ARGS[@]} -eq 0 ]; then
  SIM_ARGS=(--settings fixtures/demo/demo.sim --bench fixtures/demo/demo.bench --panel)
fi

SIM_PID=""
if [ -x "$BUILD_DIR/bin/ktv-stationsim" ]; then
  "$BUILD_DIR/bin/ktv-stationsim" "${SIM_ARGS[@]}" &
  SIM_PID=$!
  trap '[ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true' EXIT
  # The motion library connects once, at start-up: wait until the simulator listens.
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/48898) 2>/dev/null && break
    sleep 0.1
  done
fi
"$BUILD_DIR/bin/ktv730"
