#!/bin/sh
# Compiles every engine core source (src/platform/*.cpp, not the desktop
# backend) with Debian's em++, as the web build will, so that nothing the
# browser's toolchain lacks (clang 14, libc++ 13) creeps into the core.
#
# Only nlohmann/json is put on the include path, through a folder holding
# nothing but a link to it: the system's other headers must not leak in.
set -eu
cd "$(dirname "$0")/.."

if ! command -v em++ >/dev/null 2>&1; then
    echo "check-web: em++ not found (install Debian's emscripten package: make deps-test)" >&2
    exit 1
fi

out=build-web
mkdir -p "$out/include" "$out/obj"
ln -sfn /usr/include/nlohmann "$out/include/nlohmann"
# Emscripten takes its system headers from a cache. Debian ships a filled,
# read-only one; where that cannot be used, fill a writable cache of our own
# (once, before compiling in parallel).
echo 'int main() { return 0; }' >"$out/probe.cpp"
probe() { em++ -std=c++20 -c "$out/probe.cpp" -o "$out/probe.o" 2>"$out/probe.log"; }
if ! probe; then
    export EM_CACHE="$PWD/$out/em-cache" EM_FROZEN_CACHE=0
    if ! probe; then
        cat "$out/probe.log" >&2
        echo "check-web: em++ does not work" >&2
        exit 1
    fi
fi

sources=$(ls src/platform/*.cpp)
count=$(echo "$sources" | wc -l)
rm -f "$out/failed"
for src in $sources; do
    obj="$out/obj/$(basename "$src" .cpp).o"
    log="$out/obj/$(basename "$src" .cpp).log"
    (em++ -std=c++20 -Wall -Wextra -Werror -I src -isystem "$out/include" -c "$src" -o "$obj" >"$log" 2>&1 ||
        echo "$src" >>"$out/failed") &
done
wait

if [ -s "$out/failed" ]; then
    for src in $(cat "$out/failed"); do
        echo "--- $src" >&2
        head -n 40 "$out/obj/$(basename "$src" .cpp).log" >&2
    done
    failed=$(wc -l <"$out/failed")
    echo "check-web: FAILED: $failed of $count engine sources do not compile with em++" >&2
    exit 1
fi
version=$(em++ --version | head -n 1)
echo "check-web: passed: all $count engine sources compile with em++ ($version)"
