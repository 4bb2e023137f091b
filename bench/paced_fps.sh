#!/usr/bin/env bash
# Frame pacing against reference programs under Xvfb and Mesa: Vellumora's main step at
# --max-fps 60 (and uncapped, to show what it could reach), glslideshow at -delay 16667,
# XScreenSaver's gears at -delay 16667 (a paced gears) and glxgears (which cannot be paced
# here: Xvfb has no vertical blank). Frames per second and CPU cores used (process CPU seconds
# per wall second), at 1280x720 and 1920x1080, in one run, alternating program by program,
# medians of the runs; each run's figures go to standard error as they come.
# Usage: bench/paced_fps.sh [build-dir=build] [runs=3] [seconds=8]
# LP_NUM_THREADS (llvmpipe's rasterizer threads) is fixed for every program: default 4.
# VELLUMORA_ARGS adds options to both of Vellumora's runs (a lighter look: "--count 5").
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
. scripts/lib/packages.sh
# shellcheck disable=SC2086
ensure_packages $BENCH_PACKAGES xvfb imagemagick || exit 1
build=${1:-build}
runs=${2:-3}
window=${3:-8}
counter="$PWD/$build/bench/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
work=$(mktemp -d /tmp/vellumora-paced-XXXXXX)
trap 'rm -rf "$work"' EXIT
. bench/xvfb_measure.sh
make_slideshow_home
mkdir -p "$work/run"
cp "$build"/run/* "$work/run/"

programs="vellumora-60 vellumora glslideshow gears glxgears"
echo "LP_NUM_THREADS=$LP_NUM_THREADS, Vellumora's extra options: '${VELLUMORA_ARGS:-}', $(nproc) cores, load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in 1280x720 1920x1080; do
    w=${size%x*}; h=${size#*x}
    for prog in $programs; do : > "$work/$prog.$size"; done
    for _ in $(seq "$runs"); do
        for prog in $programs; do
            rm -f "$work/run/app.log" "$work/run/Vellumora.pref"
            case $prog in
                # The main step begins at 10 s; the first pulse of it is over by 12 s.
                # shellcheck disable=SC2086
                vellumora-60) measure "$work/run" "$size" 13 ./vellumora --max-fps 60 ${VELLUMORA_ARGS:-} ;;
                # shellcheck disable=SC2086
                vellumora) measure "$work/run" "$size" 13 ./vellumora --max-fps 0 ${VELLUMORA_ARGS:-} ;;
                glslideshow) measure "$work/run" "$size" 5 /usr/libexec/xscreensaver/glslideshow \
                    -geometry "${w}x${h}" -delay 16667 ;;
                gears) measure "$work/run" "$size" 3 /usr/libexec/xscreensaver/gears \
                    -geometry "${w}x${h}" -delay 16667 ;;
                glxgears) measure "$work/run" "$size" 3 glxgears -geometry "${w}x${h}" ;;
            esac | tee -a "$work/$prog.$size" | sed "s/^/$size $prog: /" >&2
        done
    done
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| size | program | fps | cores used | fps / glslideshow's | cores / glslideshow's |"
echo "|---|---|---|---|---|---|"
for size in 1280x720 1920x1080; do
    ref_fps=$(awk '{print $1}' "$work/glslideshow.$size" | median)
    ref_cores=$(awk '{print $5}' "$work/glslideshow.$size" | median)
    for prog in $programs; do
        fps=$(awk '{print $1}' "$work/$prog.$size" | median)
        cores=$(awk '{print $5}' "$work/$prog.$size" | median)
        awk -v s="$size" -v p="$prog" -v f="$fps" -v c="$cores" -v rf="$ref_fps" -v rc="$ref_cores" \
            'BEGIN { printf "| %s | %s | %.1f | %.2f | %.2f | %.2f |\n", s, p, f, c,
                     (rf > 0 ? f / rf : 0), (rc > 0 ? c / rc : 0) }'
    done
done
