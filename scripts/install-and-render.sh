#!/bin/sh
# README command (1): installs the dependencies, builds, installs Corvex.clap
# into ~/.clap and renders a built-in test signal through it with the bundled
# host.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
BUILD_DIR="${CORVEX_BUILD_DIR:-build/release}"

mkdir -p "$HOME/.clap"
cp "$BUILD_DIR/Corvex.clap" "$HOME/.clap/Corvex.clap"
echo "Installed $HOME/.clap/Corvex.clap"

OUT="$PWD/corvex-demo.wav"
"$BUILD_DIR/host/corvex-host" render --plugin "$HOME/.clap/Corvex.clap" \
    --signal clicks --seconds 4 --out "$OUT"
echo "Rendered the test signal through Corvex into $OUT"
