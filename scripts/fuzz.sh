#!/usr/bin/env bash
# Builds one fuzz program with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs it for a number of minutes (or seconds, written with an s: 5s).
#   scripts/fuzz.sh TARGET MINUTES [libFuzzer options...]
#   scripts/fuzz.sh --list
# The corpus starts from fixtures/TARGET/ and fuzz/regress/TARGET/ and grows in
# build-fuzz/corpus/TARGET/; an input that finds a fault is written to fuzz/crashes-found/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=$(sed -n 's/^ *set(KTV_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)
if [ "${1:-}" = "--list" ]; then
  echo "$TARGETS" | tr ' ' '\n'
  exit 0
fi
if [ $# -lt 2 ] || ! [[ "$2" =~ ^[0-9]+s?$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET MINUTES [libFuzzer options...]   (targets: $TARGETS)" >&2
  exit 2
fi
TARGET=$1
if [[ "$2" == *s ]]; then RUN_SECONDS=${2%s}; else RUN_SECONDS=$(($2 * 60)); fi
shift 2
if ! [[ " $TARGETS " == *" $TARGET "* ]]; then
  echo "fuzz.sh: no target $TARGET (targets: $TARGETS)" >&2
  exit 2
fi

bash scripts/setup.sh --fuzz

BUILD_DIR=${KTV_FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${KTV_JOBS:-3}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ktv730-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Debug information names the build folder; without hashing it, every build folder and worktree
# shares the cache.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKTV_FUZZ=ON -DKTV_BUILD_TESTS=OFF -DKTV_BUILD_BENCH=OFF >/dev/null
fi
# Several runs may start at once: one build at a time.
flock "$BUILD_DIR/.build-lock" cmake --build "$BUILD_DIR" -j "$JOBS" --target "fuzz_$TARGET"

CORPUS="$BUILD_DIR/corpus/$TARGET"
FOUND="fuzz/crashes-found/$TARGET"
mkdir -p "$CORPUS" "$FOUND"
SEEDS=()
for d in "fixtures/$TARGET" "fuzz/regress/$TARGET"; do
  [ -d "$d" ] && SEEDS+=("$d")
done

# Nothing the readers do may reach the user's own settings.
FUZZ_HOME=$(mktemp -d)
trap 'rm -rf "$FUZZ_HOME"' EXIT
export XDG_CONFIG_HOME="$FUZZ_HOME/config" XDG_RUNTIME_DIR="$FUZZ_HOME/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen

# Timeouts and memory limits count as faults: a reader must refuse what it cannot hold.
exec "$BUILD_DIR/bin/fuzz_$TARGET" "$CORPUS" "${SEEDS[@]}" \
  -max_total_time="$RUN_SECONDS" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
  -artifact_prefix="$FOUND/" -print_final_stats=1 "$@"
