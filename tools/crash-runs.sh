#!/bin/sh
# Kills the game with SIGKILL at random moments, RUNS times over, and checks
# after each kill that the save file left behind reads back as one of the
# states the game saved (tests/reliability/crash_player.cc). WORKERS data
# folders run side by side; each run starts from what the last kill left in
# its folder, so every start also loads such a file.
#
#   tools/crash-runs.sh PLAYER OUT_DIR [RUNS [WORKERS [MAX_MS]]]
set -eu
player=$1
out=$2
runs=${3:-1000}
workers=${4:-4}
max_ms=${5:-600}
save=tavorlin_template_v29.txt
rm -rf "$out"
mkdir -p "$out"

worker() {
    w=$1
    n=$2
    dir="$out/w$w"
    mkdir -p "$dir"
    i=0 kills=0 ended=0
    while [ "$i" -lt "$n" ]; do
        i=$((i + 1))
        seed=$((w * 100000 + i))
        # A delay from 0 to MAX_MS milliseconds: the start, the load, a save or play.
        ms=$(awk -v s="$seed" -v m="$max_ms" 'BEGIN { srand(s); printf "%d", rand() * m }')
        "$player" play "$seed" 100000 "$dir/data" "$dir/journal" 2>"$dir/err" &
        pid=$!
        sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
        if kill -9 "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
        code=0
        wait "$pid" 2>/dev/null || code=$?
        # 137: killed. Anything else ended by itself, which a run this long only does on a failure.
        if [ "$code" -ne 137 ]; then
            ended=$((ended + 1))
            echo "run $i of worker $w (seed $seed) ended with $code: $(cat "$dir/err")" >&2
            echo "$i $kills 1" >"$out/w$w.result"
            return 1
        fi
        if ! "$player" check "$dir/data/$save" "$dir/journal" 2>"$dir/err"; then
            echo "run $i of worker $w (seed $seed, killed after $ms ms): $(cat "$dir/err")" >&2
            echo "$i $kills 1" >"$out/w$w.result"
            return 1
        fi
    done
    echo "$i $kills 0" >"$out/w$w.result"
}

per=$(((runs + workers - 1) / workers))
w=0
pids=""
while [ "$w" -lt "$workers" ]; do
    worker "$w" "$per" &
    pids="$pids $!"
    w=$((w + 1))
done
failed=0
for p in $pids; do wait "$p" || failed=1; done
total=0 kills=0 corrupt=0
for f in "$out"/w*.result; do
    read -r r k c <"$f"
    total=$((total + r)) kills=$((kills + k)) corrupt=$((corrupt + c))
done
leftover=$(find "$out" -name "$save.*.tmp" | wc -l)
echo "crash runs: $total runs, $kills killed with SIGKILL, $corrupt save files that do not read back as a saved state, $leftover temporary files left at the end"
[ "$failed" -eq 0 ] && [ "$corrupt" -eq 0 ]
