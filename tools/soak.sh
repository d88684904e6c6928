#!/bin/sh
# The long reliability runs (docs/reliability.md):
#   1. the random player (the driver's `monkey`) on every platform setting,
#      SOAK_SEEDS seeds each for SOAK_SECONDS of game time (60 frames a
#      second; the defaults make 1.08 million frames), from a new game, a
#      game half-way through and a finished one, invariants checked after
#      every frame;
#   2. SOAK_KILLS runs of the game killed with SIGKILL at random moments,
#      each save file left behind checked (tools/crash-runs.sh), then as
#      many in data folders that take no new file: as the storage is told
#      (any user) and on real file systems with no inode left (the
#      superuser only; skipped otherwise).
# A failure prints the seed and frame to replay:
#   build/escape-room --headless --platform P --seed S --script FILE  (FILE: "monkey SECONDS")
set -eu
build=${1:-build}
seconds=${SOAK_SECONDS:-1000}
seeds=${SOAK_SEEDS:-6}
kills=${SOAK_KILLS:-1000}
jobs=${JOBS:-4}
out=$build/soak
rm -rf "$out"
mkdir -p "$out"
printf 'monkey %s\n' "$seconds" >"$out/monkey.txt"

start=$(date +%s)
runs=""
for platform in desktop android web; do
    s=1
    while [ "$s" -le "$seeds" ]; do
        runs="$runs $platform:$s"
        s=$((s + 1))
    done
done
# Up to JOBS players at a time.
printf '%s\n' $runs | xargs -P "$jobs" -I{} sh -c '
    platform=${1%%:*} seed=${1#*:}
    # A third of the runs start from a fresh game, a third half-way through
    # and a third at the end, so later rooms and the ending get played too.
    data="$3/data-$platform-$seed"
    mkdir -p "$data"
    case $((seed % 3)) in
        1) cp tests/fuzz/save_reader/corpus/half-way.sav "$data/tavorlin_template_v29.txt" ;;
        2) cp tests/fuzz/save_reader/corpus/finished.sav "$data/tavorlin_template_v29.txt" ;;
    esac
    if "$2/escape-room" --headless --quiet --platform "$platform" --seed "$seed" \
        --data-dir "$data" --script "$3/monkey.txt" 2>"$3/$platform-$seed.err"; then
        echo "monkey: $platform seed $seed: $4 s of play, invariants held"
    else
        echo "monkey: $platform seed $seed FAILED: $(cat "$3/$platform-$seed.err")" >&2
        exit 1
    fi' sh {} "$build" "$out" "$seconds"
count=$(printf '%s\n' $runs | wc -l)
frames=$((count * seconds * 60))
echo "monkey: $count runs, $frames frames in $(($(date +%s) - start)) s, every invariant held"

start=$(date +%s)
sh tools/crash-runs.sh "$build/crash_player" "$out/crash-runs" "$kills" "$jobs"
echo "crash runs: $(($(date +%s) - start)) s"

start=$(date +%s)
sh tools/crash-runs.sh "$build/crash_player" "$out/crash-runs-no-new-files" "$kills" "$jobs" 600 no-new-files
echo "crash runs (no-new-files): $(($(date +%s) - start)) s"

start=$(date +%s)
code=0
sh tools/crash-runs.sh "$build/crash_player" "$out/crash-runs-no-inodes" "$kills" "$jobs" 600 no-inodes || code=$?
[ "$code" -eq 0 ] || [ "$code" -eq 77 ] || exit "$code"
echo "crash runs (no-inodes): $(($(date +%s) - start)) s"
