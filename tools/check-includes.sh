#!/bin/sh
# The folders of src/ look only down: each source's `#include "..."` lines are
# read against the table of allowed edges below, and every other edge is
# reported with its file and line (exit 1). The compiler sees every header
# through the one include folder, so this check is what keeps the layers.
#
#   sh tools/check-includes.sh [SRC]           check (SRC defaults to src)
#   sh tools/check-includes.sh --graph [SRC]   print the edges between folders with their counts
#
# A quoted include is looked up next to the including file first, then under
# SRC, as the compiler does; one that names no file there is reported too.
# The layers, bottom to top (docs/engine.md explains them):
#   platform/                         the engine; knows nothing of the game
#   state/                            Global, the save file, title, menu, dispatcher, sound
#   scene/  items/                    rooms and views; the inventory (items may look at scene)
#   puzzles/  ads/  promo/  device/   side by side: none includes another
#   checker/                          the scene checker and the hint button
#   src/*.cpp, src/*.h ("top")        the program: wires everything
set -eu
mode=check
if [ "${1:-}" = "--graph" ]; then
    mode=graph
    shift
fi
src=${1:-src}
cd "$src"
list=$(mktemp)
trap 'rm -f "$list"' EXIT
find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | LC_ALL=C sort >"$list"

# shellcheck disable=SC2046  # the paths under src/ hold no spaces
awk -v mode="$mode" -v src="$src" '
function fail(what) {
    if (mode == "check") printf "%s/%s:%d: %s\n", src, FILENAME, FNR, what
    failures++
}
function folder(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "top" }
BEGIN {
    low = "platform state"
    mid = low " scene items"
    allowed["platform"] = "platform"
    allowed["state"] = low
    allowed["scene"] = low " scene"
    allowed["items"] = mid
    allowed["puzzles"] = mid " puzzles"
    allowed["ads"] = mid " ads"
    allowed["promo"] = mid " promo"
    allowed["device"] = mid " device"
    allowed["checker"] = mid " puzzles ads promo device checker"
    allowed["top"] = mid " puzzles ads promo device checker top"
    failures = 0
}
FNR == NR { have[$0] = 1; next }
/^[ \t]*#[ \t]*include[ \t]*"/ {
    inc = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc)
    sub(/".*/, "", inc)
    dir = FILENAME
    if (!sub(/\/[^\/]*$/, "", dir)) dir = ""
    target = (dir != "" && ((dir "/" inc) in have)) ? dir "/" inc : inc
    from = folder(FILENAME)
    if (!(target in have)) {
        if (dir == "" && (inc in have)) target = inc
        else {
            fail(sprintf("#include \"%s\" names no file under %s/", inc, src))
            next
        }
    }
    to = folder(target)
    if (from != to) count[from " -> " to]++
    if (!(from in allowed)) {
        fail(sprintf("the folder %s/ has no row in the table of allowed includes", from))
    } else if (index(" " allowed[from] " ", " " to " ") == 0) {
        fail(sprintf("#include \"%s\": %s -> %s is not an allowed edge (%s/ may include %s)",
                     inc, from, to, from, allowed[from]))
    }
}
END {
    if (mode == "graph") {
        for (e in count) printf "%5d  %s\n", count[e], e | "sort -k2"
        close("sort -k2")
        exit 0
    }
    if (failures) {
        printf "%d include(s) against the layers\n", failures
        exit 1
    }
}
' "$list" $(cat "$list")
