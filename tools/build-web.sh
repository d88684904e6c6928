#!/bin/sh
# Builds the web build into build-web/: escape-room.js, .wasm, .data (the
# assets) and the hosting page index.html. Debian's emscripten works offline;
# its SDL ports are not used (the browser backend is our own).
#
# JOBS sets how many sources compile at once (default: every core).
set -eu
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null 2>&1; then
    tools/install-packages.sh emscripten
fi
[ -f /usr/include/nlohmann/json.hpp ] || tools/install-packages.sh nlohmann-json3-dev

out=build-web
mkdir -p "$out"
# Emscripten takes its system libraries from a cache. Debian ships a filled,
# read-only one; where that cannot be used, fill a writable cache of our own.
echo 'int main() { return 0; }' >"$out/probe.cpp"
if ! em++ -std=c++20 -c "$out/probe.cpp" -o "$out/probe.o" 2>"$out/probe.log"; then
    export EM_CACHE="$PWD/$out/em-cache" EM_FROZEN_CACHE=0
fi
# Linking at -O2 runs the optimiser's JavaScript under Node, which finds its
# modules through Debian's folder.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

generator=""
if [ ! -f "$out/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# shellcheck disable=SC2086
emcmake cmake -S . -B "$out" $generator -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" >"$out/configure.log" ||
    { cat "$out/configure.log" >&2; exit 1; }
cmake --build "$out" -j "${JOBS:-$(nproc)}"
echo "build-web: the game is in $out/ (index.html, escape-room.js, .wasm, .data)"
