#!/usr/bin/env bash
# Whole-program figures under Xvfb and Mesa: frames per second in the main step, CPU seconds
# per frame, time from start to the first frame and peak resident memory, for Vellumora and,
# in the same run, for glxgears (the floor of clear-and-swap) and glslideshow (textured,
# blended images). Usage: bench/whole_program.sh [build-dir=build] [runs=3] [seconds=10]
# Needs: xvfb, mesa-utils, xscreensaver-gl, imagemagick. Prints a Markdown table.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
runs=${2:-3}
window=${3:-10}
counter="$PWD/$build/bench/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
work=$(mktemp -d /tmp/vellumora-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=()
# shellcheck source=bench/xvfb_measure.sh
. bench/xvfb_measure.sh
make_slideshow_home

mkdir -p "$work/run"
cp "$build"/run/* "$work/run/"
echo "| size | program | fps | CPU ms/frame | first frame ms | peak RSS MB |"
echo "|---|---|---|---|---|---|"
for size in 1280x720 1920x1080; do
    w=${size%x*}; h=${size#*x}
    for prog in vellumora glxgears glslideshow; do
        : > "$work/results"
        for _ in $(seq "$runs"); do
            rm -f "$work/run/app.log" "$work/run/Vellumora.pref"
            case $prog in
                # The main step begins at 10 s; the first pulse of it is over by 12 s.
                vellumora) measure "$work/run" "$size" 13 ./vellumora >> "$work/results" ;;
                glxgears) measure "$work/run" "$size" 3 glxgears -geometry "${w}x${h}" >> "$work/results" ;;
                glslideshow) measure "$work/run" "$size" 5 /usr/libexec/xscreensaver/glslideshow \
                    -geometry "${w}x${h}" -delay 0 >> "$work/results" ;;
            esac
        done
        fps=$(awk '{print $1}' "$work/results" | median)
        cpu=$(awk '{print $2}' "$work/results" | median)
        first=$(awk '{print $3}' "$work/results" | median)
        rss=$(awk '{print $4}' "$work/results" | median)
        printf "| %s | %s | %s | %s | %s | %.1f |\n" "$size" "$prog" "$fps" "$cpu" "$first" \
            "$(awk -v k="$rss" 'BEGIN {print k / 1024}')"
    done
done
