#!/bin/sh
# README command (2): installs the dependencies, builds, and runs every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${CORVEX_BUILD_DIR:-build/release}"
# The editor and widget tests need an X display; Xvfb provides one.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 300
