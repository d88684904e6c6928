#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (build-fuzz/), fuzzes each
# for FUZZ_SECONDS (default 180) and merges the new inputs into the kept
# corpus under tests/fuzz/. TARGETS limits the run to some targets;
# FUZZ_JOBS fuzzes that many side by side (default 1). The libraries the
# targets link are instrumented for coverage too (ESCAPE_FUZZ).
set -eu
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null 2>&1 || tools/install-packages.sh clang libclang-rt-14-dev
seconds="${FUZZ_SECONDS:-180}"
targets="${TARGETS:-save_reader scene_loader script image_size sheet_walk list_reader}"
out=build-fuzz
mkdir -p "$out"
CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
    -DESCAPE_SANITIZE=ON -DESCAPE_FUZZ=ON -DESCAPE_PCH=OFF -DESCAPE_BENCH=OFF >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log" >&2; exit 1; }
for t in $targets; do cmake --build "$out" -j "${JOBS:-$(nproc)}" --target "fuzz_$t"; done
# Fuzzes target $1, merges what reaches new code into its corpus and prints
# the figures: coverage (edges) at the start and the end, executions, corpus.
fuzz_one() {
    t=$1
    corpus=tests/fuzz/$t/corpus
    new="$out/new-$t"
    log="$out/fuzz-$t.log"
    rm -rf "$new"
    mkdir -p "$new"
    dict=""
    [ -f "tests/fuzz/dictionary/$t.dict" ] && dict="-dict=$(realpath "tests/fuzz/dictionary/$t.dict")"
    # Memory and time limits per input make a huge allocation or a slow path a finding.
    (cd "$out" && ASAN_OPTIONS=detect_leaks=1 ./"fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -timeout=10 -max_len=65536 -print_final_stats=1 -artifact_prefix="crash-$t-" $dict \
        "$(realpath -m "new-$t")" "$(realpath "../$corpus")" >"$(realpath -m "fuzz-$t.log")" 2>&1) || true
    # Keep only what reaches new code.
    (cd "$out" && ./"fuzz_$t" -merge=1 -rss_limit_mb=2048 -timeout=10 "$(realpath "../$corpus")" \
        "$(realpath "new-$t")" >/dev/null 2>&1) || true
    inited=$(grep -m1 'INITED' "$log" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
    done_line=$(grep 'DONE' "$log" | tail -n 1)
    runs=$(grep 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    files=$(find "$corpus" -type f | wc -l)
    kb=$(($(find "$corpus" -type f -exec cat {} + | wc -c) / 1024))
    echo "fuzz: $t: ${runs:-?} executions in ${seconds} s; coverage ${inited:-?} edges at the start, $(echo "$done_line" | sed -n 's/.*cov: \([0-9]*\).*/\1/p') at the end; corpus $files files ($kb KB)"
}

# FUZZ_JOBS targets side by side (one core each).
jobs=${FUZZ_JOBS:-1}
running=0
for t in $targets; do
    echo "fuzz: $t for ${seconds} s"
    fuzz_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait
ls "$out"/crash-* 2>/dev/null && { echo "fuzz: crash inputs above (build-fuzz/)" >&2; exit 1; }
echo "fuzz: no crash; corpus merged under tests/fuzz/"
