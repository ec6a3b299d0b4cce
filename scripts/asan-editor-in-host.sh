#!/bin/sh
# The editor inside the bundled host under AddressSanitizer, LeakSanitizer
# and UBSan: open/show/hide/close cycles in one process, new scales on the
# open editor, a click on a switch and closing while a knob's menu is open,
# a host that refuses the editor's new size, and closing while the panel is
# rebuilt for a new brightness. Each run gets an X server of its own.
# Builds build/asan first (the whole of JUCE with the sanitizers: several
# minutes the first time), so it is not part of the test suite. Exits
# non-zero on any sanitizer report.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR="${CORVEX_ASAN_BUILD_DIR:-build/asan}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_SANITIZE=ON
fi
cmake --build "$BUILD_DIR" --parallel --target Corvex_CLAP corvex-host

OUT="$BUILD_DIR/asan-editor-in-host"
# The editor writes its settings: into a fresh home of this run, not the
# user's, with the news feed off (no network).
rm -rf "$OUT/home"
mkdir -p "$OUT/home/data/Harborline/Settings"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<HARBORLINE_GLOBAL_SETTINGS HB-pn1="0"/>\r\n' \
    >"$OUT/home/data/Harborline/Settings/Harborline.hbs"
export HOME="$OUT/home" XDG_DATA_HOME="$OUT/home/data"

# With the feed on, JUCE opens libcurl and closes it when the plug-in
# unloads, which leaves libcurl's global state (about 105 KB, its own and
# its dependencies') unreachable and unnamed in the report. Loaded from the
# start, libcurl stays, and whatever is left is ours. The plug-in itself is
# unloaded as a DAW does; to see its frames in a report, add it to
# PRELOAD as well. Only the host gets PRELOAD.
CURL=$(ldconfig -p | awk '/libcurl\.so\.4 .*x86-64/ { print $NF; exit }')
PRELOAD="$(gcc -print-file-name=libasan.so)${CURL:+ $CURL}"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Window pixels at scale 1: the second echo tap, the Dark Factor knob, and
# the way through the options menu to a new brightness, whose panel rebuild
# runs on a thread of its own (the pointer moves: each run has its own X).
TAP=254,276
KNOB=381,123
BRIGHTER="--click 769,47,changes --click 717,255,hover,changes --click 620,256,hover,changes
          --click 535,508,hover,changes --click 535,508"

status=0
run() {
    name=$1
    shift
    display_file="$OUT/$name.display"
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    xvfb=$!
    i=0
    while [ ! -s "$display_file" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
    code=0
    DISPLAY=:$(cat "$display_file") LD_PRELOAD="$PRELOAD" "$BUILD_DIR/host/corvex-host" editor --plugin "$BUILD_DIR/Corvex.clap" "$@" \
        >"$OUT/$name.out" 2>"$OUT/$name.err" || code=$?
    kill $xvfb
    wait $xvfb 2>/dev/null || true
    if grep -q -E "Sanitizer|runtime error" "$OUT/$name.err"; then
        echo "$name: FAILED (exit $code), see $OUT/$name.err"
        status=1
    elif [ $code -ne 0 ]; then
        # A menu of the bare X server now and then misses the synthetic clicks.
        echo "$name: did not get through (exit $code, no sanitizer report): run again; see $OUT/$name.err"
        status=1
    else
        echo "$name: clean ($(grep -c '^editor ' "$OUT/$name.out") openings)"
    fi
}

run cycles --cycles 20 --seconds 0
run scales-clicks-menu --cycles 3 --seconds 0 --set-scale 1.5 --set-scale 0.75 --set-scale 1 \
    --click $TAP,changes --click $KNOB,right,changes
run refused-resize --refuse-resize --seconds 0 --set-scale 1.5 --click $KNOB,right,changes
# shellcheck disable=SC2086
run closed-during-rebuild --seconds 0 $BRIGHTER
exit $status
