#!/usr/bin/env bash
# The Wayland backend on a headless sway against the hosted X backend on Xvfb, on the same
# machine in the same run: --saver with its defaults on one sway output, and --root (a
# screensaver host's window) on an Xvfb screen of the same size, both with --no-intro, at
# 1280x720 and 1920x1080, alternating run by run; frames a second, cores (CPU seconds per wall
# second), p50/p99/longest frame interval. Then, on sway: the program's own window covered by
# another full-screen window (its surface no longer shown: no frame callbacks) and its cores;
# the time from SIGTERM to its exit; the time from the start to the first swap.
# Usage: bench/wayland_saver.sh [build-dir=build] [runs=3] [seconds=8]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
. scripts/lib/packages.sh
# shellcheck disable=SC2086
ensure_packages sway xvfb || exit 1
build=${1:-build}
runs=${2:-3}
window=${3:-8}
counter="$PWD/$build/bench/libswap_counter.so"
[ -f "$counter" ] || counter="$PWD/$build/tests/libswap_counter.so"
[ -f "$counter" ] || { echo "build the swap_counter target first" >&2; exit 1; }
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
work=$(mktemp -d /tmp/vellumora-wayland-bench-XXXXXX)
chmod 755 "$work"
sway_pid=
stop_sway() {
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    sway_pid=
}
trap 'stop_sway; [ -n "${VELLUMORA_KEEP_BENCH:-}" ] || rm -rf "$work"' EXIT
. bench/xvfb_measure.sh
mkdir -p "$work/run" "$work/home"
cp "$build"/run/* "$work/run/"
chmod -R a+rX "$work/run"

# start_sway SIZE : a headless sway with one output of that size (as nobody when root); sets
# sway_pid and the clients' environment.
start_sway() {
    local rt="$work/rt"
    rm -rf "$rt"; mkdir -p "$rt"; chmod 700 "$rt"
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody:nogroup "$rt"
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    printf 'xwayland disable\ndefault_border none\noutput HEADLESS-1 resolution %s\n' "$1" > "$work/sway.config"
    chmod 644 "$work/sway.config"
    env -i PATH=/usr/bin:/bin HOME="$rt" XDG_RUNTIME_DIR="$rt" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        "${as[@]}" sway -c "$work/sway.config" > "$work/sway.log" 2>&1 &
    sway_pid=$!
    for _ in $(seq 100); do
        ls "$rt"/wayland-? >/dev/null 2>&1 && ls "$rt"/sway-ipc.* >/dev/null 2>&1 && break
        sleep 0.1
    done
    export XDG_RUNTIME_DIR=$rt
    local sockets=("$rt"/wayland-?) ipc=("$rt"/sway-ipc.*)
    WAYLAND_DISPLAY=$(basename "${sockets[0]}")
    SWAYSOCK=${ipc[0]}
    export WAYLAND_DISPLAY SWAYSOCK
    sleep 0.5
}

# measure_sway SIZE WARMUP ARGS... : the program on a new sway, as measure does on Xvfb.
measure_sway() {
    local size=$1 warmup=$2; shift 2
    local file="$work/swaps.$$" times="$work/times.$$"
    rm -f "$file" "$times"
    start_sway "$size"
    (cd "$work/run" && exec env -u DISPLAY SWAP_COUNTER_FILE="$file" SWAP_COUNTER_INTERVAL_MS=50 \
        SWAP_COUNTER_TIMES="$times" LD_PRELOAD="$counter" HOME="$work/home" \
        ./vellumora "$@" > "$work/program.out" 2>&1) &
    sample_run $! "$file" "$times" "$warmup"
    stop_sway
}

echo "LP_NUM_THREADS=$LP_NUM_THREADS, $(nproc) cores, load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for size in 1280x720 1920x1080; do
    : > "$work/x11.$size"; : > "$work/wayland.$size"
    for _ in $(seq "$runs"); do
        rm -f "$work/run/app.log"
        measure "$work/run" "$size" 4 ./vellumora --root --no-intro | tee -a "$work/x11.$size" |
            sed "s/^/$size hosted X11: /" >&2
        rm -f "$work/run/app.log"
        measure_sway "$size" 4 --saver --no-intro | tee -a "$work/wayland.$size" |
            sed "s/^/$size Wayland --saver: /" >&2
    done
done

# Covered: the own window under another full-screen client (a second program in a folder of
# its own), its cores over the window; then SIGTERM to exit, and the start to its first swap.
hidden_cores=(); stop_ms=(); first_ms=()
mkdir -p "$work/other"; cp "$work/run"/* "$work/other/"
for _ in $(seq "$runs"); do
    start_sway 1280x720
    file="$work/swaps.hidden"; rm -f "$file"
    (cd "$work/run" && exec env -u DISPLAY SWAP_COUNTER_FILE="$file" SWAP_COUNTER_INTERVAL_MS=50 \
        LD_PRELOAD="$counter" HOME="$work/home" ./vellumora --no-intro --window \
        > "$work/program.out" 2>&1) &
    pid=$!
    sleep 3
    first_ms+=("$(awk '{print $2}' "$file")")
    (cd "$work/other" && exec env -u DISPLAY HOME="$work/home" ./vellumora --no-intro \
        --fullscreen --max-fps 30 >/dev/null 2>&1) &
    other=$!
    sleep 3
    t1=$(cpu_ticks "$pid"); w1=$(date +%s.%N)
    sleep "$window"
    t2=$(cpu_ticks "$pid"); w2=$(date +%s.%N)
    hidden_cores+=("$(awk -v t1="$t1" -v t2="$t2" -v w1="$w1" -v w2="$w2" -v tick="$tick" \
        'BEGIN { printf "%.3f", (t2 - t1) / tick / (w2 - w1) }')")
    kill "$other"; wait "$other" 2>/dev/null
    sleep 1
    s1=$(date +%s%N); kill "$pid"; wait "$pid" 2>/dev/null; s2=$(date +%s%N)
    stop_ms+=("$(( (s2 - s1) / 1000000 ))")
    stop_sway
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| size | backend | fps | cores | p50 ms | p99 ms | longest ms |"
echo "|---|---|---|---|---|---|---|"
for size in 1280x720 1920x1080; do
    for b in x11 wayland; do
        name=$([ "$b" = x11 ] && echo "hosted X11 (Xvfb, --root)" || echo "Wayland --saver (headless sway)")
        printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$size" "$name" \
            "$(awk '{print $1}' "$work/$b.$size" | median)" "$(awk '{print $5}' "$work/$b.$size" | median)" \
            "$(awk '{print $6}' "$work/$b.$size" | median)" "$(awk '{print $7}' "$work/$b.$size" | median)" \
            "$(awk '{print $8}' "$work/$b.$size" | median)"
    done
done
echo
echo "Covered own window, cores (per run): ${hidden_cores[*]}"
echo "SIGTERM to exit, ms (per run): ${stop_ms[*]}"
echo "Start to first swap, ms (per run, --no-intro): ${first_ms[*]}"
