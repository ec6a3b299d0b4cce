#!/bin/sh
# Configures (once) and builds everything into build/release.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${CORVEX_BUILD_DIR:-build/release}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD_DIR" --parallel
