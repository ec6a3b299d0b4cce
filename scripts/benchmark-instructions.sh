#!/bin/sh
# Instructions per sample of the whole processor, counted by callgrind inside
# processBlock only (repeatable, unlike timings). Needs a build (scripts/build.sh).
set -eu
cd "$(dirname "$0")/.."
BENCH="${CORVEX_BUILD_DIR:-build/release}/benchmarks/bench_processor"
OUT="$(mktemp -d)"
for case in "Default/48000/256 192000" "Worst/48000/256 192000" "Worst/48000/32 192000" "Worst/192000/256 768000"; do
    set -- $case
    valgrind --tool=callgrind --callgrind-out-file="$OUT/cg" '--toggle-collect=CorvexProcessor::processBlock*' \
        "$BENCH" --benchmark_filter="^Fixed/$1" >/dev/null 2>"$OUT/log"
    instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$OUT/log")
    echo "$1: $((instructions / $2)) instructions per sample"
done
rm -rf "$OUT"
