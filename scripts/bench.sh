#!/usr/bin/env bash
# Set-up, then build the benchmarks optimised (without the sanitizers) in build-bench/ and run them.
# Arguments: the benchmark programs to run (for example bench_job_database); none runs every one.
# Options for Google Benchmark go in BENCH_ARGS (for example BENCH_ARGS=--benchmark_filter=Read).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

BUILD_DIR=${KTV_BENCH_BUILD_DIR:-build-bench}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ktv730-ccache}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKTV_BUILD_TESTS=OFF \
  -DKTV_BUILD_BENCH=ON >/dev/null
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  mapfile -t TARGETS < <(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\(bench_[A-Za-z0-9_]*\):.*/\1/p' | grep -v _autogen)
fi
cmake --build "$BUILD_DIR" -j "${KTV_JOBS:-$(nproc)}" --target "${TARGETS[@]}"
export QT_QPA_PLATFORM=offscreen
for target in "${TARGETS[@]}"; do
  # shellcheck disable=SC2086
  "$BUILD_DIR/bin/$target" ${BENCH_ARGS:-}
done
