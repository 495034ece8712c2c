#!/usr/bin/env bash
# Set-up, configure, build with AddressSanitizer and UndefinedBehaviorSanitizer, run every test.
# Extra arguments go to ctest (for example: scripts/test.sh -L jobdb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Every C++ file follows the project's .clang-format; a difference fails the run.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# The fuzz programs keep building with Debian's clang: one of them is built and run a few seconds.
bash scripts/fuzz.sh gencad 5s 2>&1 | tail -n 15

BUILD_DIR=${KTV_BUILD_DIR:-build-asan}
JOBS=${KTV_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ktv730-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Debug information names the build folder; without hashing it, every build folder and worktree
# shares the cache.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# The benchmarks are built optimised by scripts/bench.sh; under the sanitizers they would measure
# nothing of use.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKTV_SANITIZE=ON -DKTV_BUILD_BENCH=OFF \
  >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
# Private folders for everything the station writes during the tests.
TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT
export XDG_CONFIG_HOME="$TEST_HOME/config" XDG_RUNTIME_DIR="$TEST_HOME/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cd "$BUILD_DIR"
# A private session bus for the automation tests.
exec dbus-run-session -- ctest --output-on-failure --timeout 300 -j "$JOBS" "$@"
