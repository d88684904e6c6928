#!/bin/sh
# Compiles every engine core source (src/platform/*.cpp, not the desktop
# backend) with Debian's em++, as the web build will, so that nothing the
# browser's toolchain lacks (clang 14, libc++ 13) creeps into the core.
#
# Only nlohmann/json is put on the include path, through a folder holding
# nothing but a link to it: the system's other headers must not leak in.
#
# JOBS sets how many sources compile at once (default 2).
set -eu
cd "$(dirname "$0")/.."

if ! command -v em++ >/dev/null 2>&1; then
    tools/install-packages.sh emscripten
fi
if ! command -v em++ >/dev/null 2>&1; then
    echo "check-web: em++ not found even after installing Debian's emscripten package" >&2
    exit 1
fi
if [ ! -f /usr/include/nlohmann/json.hpp ]; then
    tools/install-packages.sh nlohmann-json3-dev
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

count=$(ls src/platform/*.cpp | wc -l)
if [ "$count" -eq 0 ]; then
    echo "check-web: no engine sources found under src/platform" >&2
    exit 1
fi
rm -f "$out/failed"
# One em++ per source, JOBS at a time; a source that fails is listed in $out/failed.
ls src/platform/*.cpp | xargs -P "${JOBS:-2}" -n 1 sh -c '
    name=$(basename "$1" .cpp)
    em++ -std=c++20 -Wall -Wextra -Werror -I src -isystem "$0/include" -c "$1" -o "$0/obj/$name.o" \
        >"$0/obj/$name.log" 2>&1 || echo "$1" >>"$0/failed"' "$out"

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
