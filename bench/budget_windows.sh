#!/usr/bin/env bash
# Whether the CPU budget is a ceiling: Vellumora hosted (--root, its defaults: cap 60,
# --scale auto, budget 1.5) beside glslideshow -root -delay 10000, alternating, each on its own
# Xvfb at each size. From WARMUP s on (the scale settles by then) it reads the process's CPU
# every second for SECONDS s and reports, per run: frames a second, cores busy, the busiest
# 10-s window's cores, the frame intervals' p50 and p99 (ms), and Vellumora's last scale and
# frame rate; then the medians. Each run's figures go to standard error as they come.
# Usage: bench/budget_windows.sh [build-dir=build] [runs=3] [seconds=30]
#   [sizes="1280x720 1920x1080 3840x2160"] [programs="hosted slideshow-root"]
# VELLUMORA_ARGS adds options to every Vellumora run; TASKSET (a CPU list) pins every program;
# WARMUP defaults to 30 s; IMAGES names a folder of pictures for Vellumora (--images).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
runs=${2:-3}
seconds=${3:-30}
sizes=${4:-"1280x720 1920x1080 3840x2160"}
programs=${5:-"hosted slideshow-root"}
warmup=${WARMUP:-30}
counter="$PWD/$build/bench/libswap_counter.so"
[ -f "$counter" ] || counter="$PWD/$build/tests/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
work=$(mktemp -d /tmp/vellumora-budget-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=()
[ -n "${TASKSET:-}" ] && pin=(taskset -c "$TASKSET")
window=$seconds
# shellcheck source=bench/xvfb_measure.sh
. bench/xvfb_measure.sh
make_slideshow_home
mkdir -p "$work/run"
cp "$build"/run/* "$work/run/"
images=()
[ -n "${IMAGES:-}" ] && images=(--images "$IMAGES")

# run_one SIZE CMD...: prints "fps cores busiest10 p50 p99".
run_one() {
    local size=$1; shift
    local file="$work/swaps" times="$work/times"
    rm -f "$file" "$times" "$work/display" "$work/cpu"
    Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp > "$work/display" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    local display
    display=":$(head -n1 "$work/display")"
    (cd "$work/run" && DISPLAY=$display SWAP_COUNTER_FILE=$file SWAP_COUNTER_INTERVAL_MS=50 \
        SWAP_COUNTER_TIMES=$times \
        LD_PRELOAD=$counter HOME=$work/home PATH=/usr/libexec/xscreensaver:$PATH \
        exec ${pin[@]+"${pin[@]}"} "$@" >/dev/null 2>&1) &
    local pid=$!
    sleep "$warmup"
    local c1; c1=$(swaps "$file")
    for _ in $(seq 0 "$seconds"); do
        echo "$(date +%s.%N) $(cpu_ticks "$pid")" >> "$work/cpu"
        sleep 1
    done
    local c2; c2=$(swaps "$file")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    local spread; spread=$(interval_percentiles "$times" "${c1:-0}" "${c2:-0}")
    awk -v c1="${c1:-0}" -v c2="${c2:-0}" -v tick="$tick" '
        { t[NR] = $1; c[NR] = $2 }
        END {
            w = t[NR] - t[1]; fps = (c2 - c1) / w; cores = (c[NR] - c[1]) / tick / w; top = 0
            for (i = 1; i <= NR; ++i) for (j = i + 1; j <= NR; ++j)
                if (t[j] - t[i] >= 9.9) { x = (c[j] - c[i]) / tick / (t[j] - t[i]); if (x > top) top = x; break }
            printf "%.1f %.2f %.2f ", fps, cores, top }' "$work/cpu"
    # A program whose swaps the counter cannot time (glslideshow) has no intervals.
    echo "$spread" | awk '{if ($1 == 0 && $2 == 0) printf "- -"; else printf "%s %s", $1, $2}'
}

# The scale and frame rate a Vellumora run ended at.
last_choice() {
    local l
    l=$(grep '^Render scale' "$work/run/app.log" 2>/dev/null | tail -n1)
    [ -n "$l" ] || { echo "1 -"; return; }
    echo "$l" | awk '{r = ($5 == "frames" || $6 == "frames") ? $5 : "-"; if ($4 == "at") r = $5; print $3, r}'
}

echo "$(nproc) cores, pinned to ${TASKSET:-none}, options: '${VELLUMORA_ARGS:-} ${images[*]}', load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in $sizes; do
    for _ in $(seq "$runs"); do
        for prog in $programs; do
            rm -f "$work/run/app.log" "$work/run/Vellumora.pref"
            # shellcheck disable=SC2086
            case $prog in
                hosted) line="$(run_one "$size" ./vellumora --root ${images[@]+"${images[@]}"} ${VELLUMORA_ARGS:-}) $(last_choice)" ;;
                slideshow-root) line="$(run_one "$size" /usr/libexec/xscreensaver/glslideshow -root -delay 10000) - -" ;;
            esac
            echo "$line" >> "$work/$prog.$size"
            echo "$size $prog: $line (load $(cut -d' ' -f1 /proc/loadavg))" >&2
        done
    done
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| size | program | fps | cores busy | busiest 10 s | p50 ms | p99 ms | scale | frame rate |"
echo "|---|---|---|---|---|---|---|---|---|"
for size in $sizes; do
    for prog in $programs; do
        f="$work/$prog.$size"
        printf "| %s | %s |" "$size" "$prog"
        for col in 1 2 3 4 5; do printf " %s |" "$(awk -v c=$col '{print $c}' "$f" | median)"; done
        printf " %s | %s |\n" "$(awk '{print $6}' "$f" | tail -n1)" "$(awk '{print $7}' "$f" | tail -n1)"
    done
done
