#!/usr/bin/env bash
# Main-step frame rate and CPU per frame of several builds of the program beside glslideshow,
# in one session, alternating program by program, each on its own Xvfb; medians of the runs.
# Usage: bench/compare_runs.sh SIZE RUNS SECONDS NAME=RUN_FOLDER[:ARGS] ...
#   SIZE 1280x720; a RUN_FOLDER holds the executable and its data (build/run); ARGS are
#   handed to it (commas for spaces). glslideshow is always measured too. LP_NUM_THREADS and
#   TASKSET (a CPU list) from the environment apply to every program alike.
# Needs: xvfb, xscreensaver-gl, imagemagick, the swap_counter target of build/.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
size=$1 runs=$2 window=$3
shift 3
counter="$PWD/build/bench/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
work=$(mktemp -d /tmp/vellumora-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
w=${size%x*} h=${size#*x}
pin=()
[ -n "${TASKSET:-}" ] && pin=(taskset -c "$TASKSET")
# shellcheck source=bench/xvfb_measure.sh
. bench/xvfb_measure.sh
make_slideshow_home

names=(glslideshow)
for entry in "$@"; do names+=("${entry%%=*}"); done
for _ in $(seq "$runs"); do
    measure "$work/home" "$size" 5 /usr/libexec/xscreensaver/glslideshow -geometry "${w}x${h}" \
        -delay 0 >> "$work/glslideshow"
    for entry in "$@"; do
        name=${entry%%=*} rest=${entry#*=}
        folder=${rest%%:*} args=""
        [ "$rest" != "$folder" ] && args=${rest#*:}
        # A fresh copy each run: no settings file, so the first run's full screen and defaults.
        rm -rf "$work/run" && cp -r "$folder" "$work/run"
        # The main step begins at 10 s; the first pulse of it is over by 12 s.
        # shellcheck disable=SC2086
        measure "$work/run" "$size" 13 ./vellumora ${args//,/ } >> "$work/$name"
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| $size | LP_NUM_THREADS ${LP_NUM_THREADS:-all} | fps (runs) | CPU ms/frame | CPU ÷ glslideshow's |"
echo "|---|---|---|---|---|"
ref=$(awk '{print $2}' "$work/glslideshow" | median)
for name in "${names[@]}"; do
    fps=$(awk '{print $1}' "$work/$name" | median)
    cpu=$(awk '{print $2}' "$work/$name" | median)
    all=$(awk '{printf "%s%s", (NR > 1 ? " " : ""), $1}' "$work/$name")
    printf "| %s | | %s (%s) | %s | %.2f |\n" "$name" "$fps" "$all" "$cpu" \
        "$(awk -v a="$cpu" -v b="$ref" 'BEGIN {print (b > 0) ? a / b : 0}')"
done
