#!/usr/bin/env bash
# What llvmpipe's rasterizer thread count costs: Vellumora's main step hosted (--root, its 60
# cap), in its own window at --max-fps 60 and uncapped, beside glslideshow hosted-like
# (-root -delay 10000, about 60 frames a second) and uncapped (-delay 0), at each given
# LP_NUM_THREADS and size, alternating program by program, each on its own Xvfb; medians of
# the runs. Per row: frames a second, CPU ms per frame, cores busy, and the frame intervals'
# p50, p99 and longest (ms), and the render scale Vellumora ended at. Each run's figures go to
# standard error as they come.
# Usage: bench/thread_costs.sh [build-dir=build] [runs=3] [seconds=6] [threads="2 4 8 all"]
#   [sizes="1280x720 1920x1080"] [programs="hosted window-60 uncapped slideshow-root slideshow"]
# VELLUMORA_ARGS adds options to every Vellumora run; TASKSET (a CPU list) pins every program;
# WARMUP (default 13 s: the main step begins at 10 s, its first pulse is over by 12 s) is when
# Vellumora's measurement starts (22 gives the automatic render scale time to settle).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
runs=${2:-3}
window=${3:-6}
thread_counts=${4:-"2 4 8 all"}
sizes=${5:-"1280x720 1920x1080"}
programs=${6:-"hosted window-60 uncapped slideshow-root slideshow"}
warmup=${WARMUP:-13}
# The tests' folder makes the counter when the tests are built, the benchmarks' otherwise.
counter="$PWD/$build/bench/libswap_counter.so"
[ -f "$counter" ] || counter="$PWD/$build/tests/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
work=$(mktemp -d /tmp/vellumora-threads-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=()
[ -n "${TASKSET:-}" ] && pin=(taskset -c "$TASKSET")
# shellcheck source=bench/xvfb_measure.sh
. bench/xvfb_measure.sh
make_slideshow_home
mkdir -p "$work/run"
cp "$build"/run/* "$work/run/"
# The render scale a Vellumora run ended at: its last automatic change, else the start's.
last_scale() {
    local s
    s=$(grep '^Render scale' "$work/run/app.log" 2>/dev/null | tail -n1 | awk '{print $3}')
    [ -n "$s" ] || s=$(grep -o 'scale [0-9.]*' "$work/run/app.log" 2>/dev/null | head -n1 | awk '{print $2}')
    echo "${s:--}"
}

echo "$(nproc) cores, pinned to ${TASKSET:-none}, Vellumora's extra options: '${VELLUMORA_ARGS:-}', load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
    w=${size%x*}; h=${size#*x}
    for threads in $thread_counts; do
        if [ "$threads" = all ]; then unset LP_NUM_THREADS; else export LP_NUM_THREADS=$threads; fi
        for _ in $(seq "$runs"); do
            for prog in $programs; do
                rm -f "$work/run/app.log" "$work/run/Vellumora.pref"
                # shellcheck disable=SC2086
                case $prog in
                    hosted) measure "$work/run" "$size" "$warmup" ./vellumora --root ${VELLUMORA_ARGS:-} ;;
                    window-60) measure "$work/run" "$size" "$warmup" ./vellumora --max-fps 60 ${VELLUMORA_ARGS:-} ;;
                    uncapped) measure "$work/run" "$size" "$warmup" ./vellumora --max-fps 0 ${VELLUMORA_ARGS:-} ;;
                    slideshow-root) measure "$work/run" "$size" 5 /usr/libexec/xscreensaver/glslideshow \
                        -root -delay 10000 ;;
                    slideshow) measure "$work/run" "$size" 5 /usr/libexec/xscreensaver/glslideshow \
                        -geometry "${w}x${h}" -delay 0 ;;
                esac | while read -r line; do
                    case $prog in slideshow*) echo "$line -" ;; *) echo "$line $(last_scale)" ;; esac
                done | tee -a "$work/$prog.$size.$threads" | sed "s/^/$size $threads $prog: /" >&2
            done
        done
    done
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| size | threads | program | fps | CPU ms/frame | cores busy | p50 ms | p99 ms | longest ms | scale |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for size in $sizes; do
    for threads in $thread_counts; do
        for prog in $programs; do
            f="$work/$prog.$size.$threads"
            printf "| %s | %s | %s |" "$size" "$threads" "$prog"
            for col in 1 2 5 6 7 8 9; do printf " %s |" "$(awk -v c=$col '{print $c}' "$f" | median)"; done
            echo
        done
    done
done
