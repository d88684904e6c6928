#!/bin/sh
# Kills the game with SIGKILL at random moments, RUNS times over, and checks
# after each kill that the save file left behind reads back as one of the
# states the game saved (tests/reliability/crash_player.cc). WORKERS data
# folders run side by side; each run starts from what the last kill left in
# its folder, so every start also loads such a file.
#
# MODE no-new-files plays in folders that take no new file (the player's
# storage cannot make one): each folder starts with a save half-way through
# the game, every save fails, and each kill must leave that file whole (or
# none, after a new game removed it; the next run then starts from it again).
# The storage is told that making a file fails, so any user can run it.
#
# MODE no-inodes is the same on a real such folder: each worker's data
# folder is a small file system (tmpfs) with room for its one file and no
# inode more, in a mount space of the script's own. Making a file there
# fails with ENOSPC. After a new game removed the save, the freed inode lets
# one save make it again. It needs the superuser (mount); without, exit 77.
#
#   tools/crash-runs.sh PLAYER OUT_DIR [RUNS [WORKERS [MAX_MS [MODE]]]]
set -eu
player=$1
out=$2
runs=${3:-1000}
workers=${4:-4}
max_ms=${5:-600}
mode=${6:-}
save=tavorlin_template_v29.txt
start_save="$(dirname "$0")/../tests/fuzz/save_reader/corpus/half-way.sav"
if [ "$mode" = no-inodes ] && [ -z "${CRASH_RUNS_MOUNTS:-}" ]; then
    # The small file systems live in a mount space that ends with the script.
    if ! unshare -m true 2>/dev/null; then
        echo "crash runs (no-inodes): skipped, a mount space of our own needs the superuser" >&2
        exit 77
    fi
    CRASH_RUNS_MOUNTS=1 exec unshare -m sh "$0" "$@"
fi
rm -rf "$out"
mkdir -p "$out"
if [ "$mode" = no-inodes ] && ! { mkdir "$out/probe" && mount -t tmpfs -o size=64k crash-runs "$out/probe" &&
    umount "$out/probe"; } 2>/dev/null; then
    echo "crash runs (no-inodes): skipped, no small file system can be mounted here" >&2
    exit 77
fi

worker() {
    w=$1
    n=$2
    dir="$out/w$w"
    mkdir -p "$dir/data"
    if [ "$mode" = no-inodes ]; then
        # Two inodes: the folder itself and the save file.
        if ! mount -t tmpfs -o size=1m,nr_inodes=2,mode=0700 crash-runs "$dir/data"; then
            echo "crash runs (no-inodes): cannot mount a small file system on $dir/data" >&2
            echo "0 0 1" >"$out/w$w.result"
            return 1
        fi
    fi
    i=0 kills=0 ended=0
    while [ "$i" -lt "$n" ]; do
        i=$((i + 1))
        seed=$((w * 100000 + i))
        # A new game removed the file, which no save can make again here: the next run starts from it again.
        [ -z "$mode" ] || [ -e "$dir/data/$save" ] || cp "$start_save" "$dir/data/$save"
        # A delay from 0 to MAX_MS milliseconds: the start, the load, a save or play.
        ms=$(awk -v s="$seed" -v m="$max_ms" 'BEGIN { srand(s); printf "%d", rand() * m }')
        "$player" play "$seed" 100000 "$dir/data" "$dir/journal" $mode 2>"$dir/err" &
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
        # (With real inodes one save may make the file again after a new game:
        # the journal check below takes that.)
        if [ "$mode" = no-new-files ] && [ -e "$dir/data/$save" ] && ! cmp -s "$start_save" "$dir/data/$save"; then
            echo "run $i of worker $w (seed $seed, killed after $ms ms): the save file is not the one the folder started with" >&2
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
echo "crash runs${mode:+ ($mode)}: $total runs, $kills killed with SIGKILL, $corrupt save files that do not read back as a saved state, $leftover temporary files left at the end"
[ "$failed" -eq 0 ] && [ "$corrupt" -eq 0 ]
