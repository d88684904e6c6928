#!/bin/sh
# Builds the web build. The compiler's tree is build-web-tree/; the folder a
# host serves is build-web/, which holds nothing else: the page, the program
# (escape-room.js, .wasm), the data package (.data), the service worker, the
# web manifest and the icons, each compressible one beside its precompressed
# .br and .gz (tools/web/stage.mjs). Debian's emscripten works offline; its
# SDL ports are not used (the browser backend is our own).
#
# JOBS sets how many sources compile at once (default: every core).
set -eu
cd "$(dirname "$0")/.."

if ! command -v emcmake >/dev/null 2>&1; then
    tools/install-packages.sh emscripten
fi
[ -f /usr/include/nlohmann/json.hpp ] || tools/install-packages.sh nlohmann-json3-dev

tree=build-web-tree
out=build-web
mkdir -p "$tree"
# Emscripten takes its system libraries from a cache. Debian ships a filled,
# read-only one; where that cannot be used, fill a writable cache of our own.
echo 'int main() { return 0; }' >"$tree/probe.cpp"
if ! em++ -std=c++20 -c "$tree/probe.cpp" -o "$tree/probe.o" 2>"$tree/probe.log"; then
    export EM_CACHE="$PWD/$tree/em-cache" EM_FROZEN_CACHE=0
fi
# Linking optimised runs the optimiser's JavaScript under Node, which finds its
# modules through Debian's folder.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

generator=""
if [ ! -f "$tree/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# Optimised for size (-Os) across the whole program (-flto): the program is
# most of what a first visit downloads; -Os makes it a sixth smaller than
# -O2, and optimising at link time a tenth smaller again (docs/performance.md).
# shellcheck disable=SC2086
emcmake cmake -S . -B "$tree" $generator -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-Os -DNDEBUG -flto" \
    "-DCMAKE_EXE_LINKER_FLAGS=-Os -flto" >"$tree/configure.log" ||
    { cat "$tree/configure.log" >&2; exit 1; }
cmake --build "$tree" -j "${JOBS:-$(nproc)}"
node tools/web/stage.mjs "$tree" "$out"
