#!/usr/bin/env bash
# Whole-program figures under Xvfb and Mesa: frames per second in the main step, CPU seconds
# per frame, time from start to the first frame and peak resident memory, for Vellumora and,
# in the same run, for glxgears (the floor of clear-and-swap) and glslideshow (textured,
# blended images). Usage: bench/whole_program.sh [build-dir=build] [runs=3] [seconds=10]
# Needs: xvfb, mesa-utils, xscreensaver-gl, imagemagick. Prints a Markdown table.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
window=${3:-10}
counter="$PWD/$build/bench/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
work=$(mktemp -d /tmp/vellumora-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
tick=$(getconf CLK_TCK)

# glslideshow reads its pictures through the image grabber; give it a folder of its own.
mkdir -p "$work/home" "$work/images"
for i in 1 2 3 4; do
    convert -seed "$i" -size 800x800 plasma:fractal "$work/images/p$i.jpg"
done
printf 'imageDirectory: %s\nchooseRandomImages: True\ngrabDesktopImages: False\n' \
    "$work/images" > "$work/home/.xscreensaver"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
swaps() { awk '{print $1}' "$1" 2>/dev/null; }

# measure NAME SIZE WARMUP CMD... : prints "fps cpu_ms_per_frame first_frame_ms peak_rss_kb"
measure() {
    local size=$1 warmup=$2; shift 2
    local file="$work/swaps.$$"
    rm -f "$file"
    Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp > "$work/display" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    local display=":$(head -n1 "$work/display")"
    (cd "$work/run" && DISPLAY=$display SWAP_COUNTER_FILE=$file LD_PRELOAD=$counter \
        HOME=$work/home PATH=/usr/libexec/xscreensaver:$PATH exec "$@" >/dev/null 2>&1) &
    local pid=$!
    sleep "$warmup"
    local c1 t1; c1=$(swaps "$file"); t1=$(cpu_ticks "$pid")
    sleep "$window"
    local c2 t2; c2=$(swaps "$file"); t2=$(cpu_ticks "$pid")
    local first; first=$(awk '{print $2}' "$file")
    local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    awk -v c1="${c1:-0}" -v c2="${c2:-0}" -v t1="${t1:-0}" -v t2="${t2:-0}" -v w="$window" \
        -v tick="$tick" -v first="${first:-0}" -v hwm="${hwm:-0}" 'BEGIN {
        n = c2 - c1; fps = n / w; cpu = (n > 0) ? (t2 - t1) / tick / n * 1000 : 0;
        printf "%.1f %.2f %.0f %d\n", fps, cpu, first, hwm }'
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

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
                vellumora) measure "$size" 13 ./vellumora >> "$work/results" ;;
                glxgears) measure "$size" 3 glxgears -geometry "${w}x${h}" >> "$work/results" ;;
                glslideshow) measure "$size" 5 /usr/libexec/xscreensaver/glslideshow \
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
