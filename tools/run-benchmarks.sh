#!/bin/sh
# Runs every benchmark program (bench_*) of a build folder and prints its
# results. Usage: tools/run-benchmarks.sh [BUILD_DIR] [extra benchmark options]
# (default build folder: build). Exits non-zero when no benchmark is found or
# one of them fails.
set -eu
cd "$(dirname "$0")/.."

build=${1:-build}
[ $# -gt 0 ] && shift

if [ ! -d "$build" ]; then
    echo "run-benchmarks: no build folder $build (run make build first)" >&2
    exit 1
fi

found=0
failed=0
for bench in "$build"/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    found=$((found + 1))
    echo "=== $(basename "$bench")"
    if ! "$bench" --benchmark_counters_tabular=true "$@"; then
        echo "run-benchmarks: $(basename "$bench") failed" >&2
        failed=$((failed + 1))
    fi
    echo
done

if [ "$found" -eq 0 ]; then
    echo "run-benchmarks: no bench_* programs in $build (configure with -DESCAPE_BENCH=ON and install libbenchmark-dev)" >&2
    exit 1
fi
echo "run-benchmarks: ran $found benchmark programs, $failed failed"
[ "$failed" -eq 0 ]
