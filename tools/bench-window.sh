#!/bin/sh
# Plays the bundled walkthrough in a window (a private Xvfb, software
# rendering) at 1280x720 and 1920x1080 and prints, for each, the program's
# own frame figures (--frame-stats, the first frame left out) and its
# resident size: the peak, the size halfway through the game and at its end
# (the growth between them), read from /proc every half second.
# Usage: tools/bench-window.sh [BUILD_DIR] [extra escape-room options]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
[ $# -gt 0 ] && shift
exe=$build/escape-room
[ -x "$exe" ] || { echo "bench-window: no $exe (run make build first)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "bench-window: xvfb-run is not installed (Debian package xvfb)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "cores: $(nproc)"
for size in 1280x720 1920x1080; do
    rm -rf "$tmp/data"
    xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" \
        "$exe" --size "$size" --frame-stats --quiet --data-dir "$tmp/data" --script assets/walkthrough.txt "$@" \
        2>"$tmp/err" &
    runner=$!
    : >"$tmp/rss"
    : >"$tmp/smaps"
    pid=
    peak=0
    while kill -0 "$runner" 2>/dev/null; do
        [ -n "$pid" ] || pid=$(pgrep -n -f "^$exe --size $size --frame-stats" || true)
        if [ -n "$pid" ]; then
            rss=$(awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null || true)
            if [ -n "$rss" ]; then
                echo "$rss" >>"$tmp/rss"
                if [ "$rss" -gt "$peak" ]; then
                    peak=$rss
                    cp "/proc/$pid/smaps" "$tmp/smaps" 2>/dev/null || true
                fi
            fi
        fi
        sleep 0.5
    done
    status=0
    wait "$runner" || status=$?
    frames=$(grep '^frames: ' "$tmp/err" || true)
    if [ "$status" -ne 0 ] || [ -z "$frames" ]; then
        echo "bench-window: the walkthrough at $size failed (exit $status):" >&2
        tail -5 "$tmp/err" >&2
        exit 1
    fi
    echo "$size: $frames"
    awk -v size="$size" '{ r[NR] = $1; if ($1 > peak) peak = $1 }
        END { if (NR == 0) { print size ": no resident size read"; exit }
              half = r[int((NR + 1) / 2)]; last = r[NR]
              printf "%s: resident peak %d MiB, halfway %d MiB, at the end %d MiB (growth over the second half %+d MiB)\n", size, peak, half, last, last - half }' "$tmp/rss"
    awk -v size="$size" '
        /^[0-9a-f]+-[0-9a-f]+ / {
            name = $6
            for (i = 7; i <= NF; ++i) name = name " " $i
            if (name == "[heap]") kind = "main heap"
            else if (name ~ /SYSV|^\/dev\/shm/) kind = "window image"
            else if (name == "") kind = "other anonymous"
            else if (name ~ /^\[/) kind = "stacks"
            else kind = "files"
            next
        }
        /^Rss:/ { kb[kind] += $2 }
        END {
            if (length(kb) == 0) exit
            line = size ": at the peak"
            n = split("main heap,other anonymous,window image,files,stacks", order, ",")
            for (i = 1; i <= n; ++i) line = line sprintf("%s %s %.1f MiB", i > 1 ? ";" : "", order[i], kb[order[i]] / 1024)
            print line
        }' "$tmp/smaps"
done
