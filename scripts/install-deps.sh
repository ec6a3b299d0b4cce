#!/bin/sh
# Installs every Debian package the build, the tests and the benchmarks need,
# skipping what is already present. Runs apt through sudo when not root.
set -eu

PACKAGES="
cmake ninja-build g++ pkg-config ccache
juce-modules-source dpf-source
libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxrender-dev
libxcomposite-dev
libfreetype-dev libfontconfig1-dev libgl-dev libcurl4-gnutls-dev libcurl4
libpng-dev libjpeg-dev zlib1g-dev libexpat1-dev libexpat1
googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind
xvfb xauth x11-apps fonts-open-sans fonts-dejavu-core fontconfig-config
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    echo "install-deps: all packages present"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
