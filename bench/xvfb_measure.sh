# Shared by the whole-program benchmarks: glslideshow's pictures, and one program measured on
# its own Xvfb with the preloaded swap counter. Source it after setting work (a scratch
# folder), counter (the swap counter library) and window (seconds measured); pin (an array,
# say taskset -c 0,1) is put before every command when set.
# shellcheck shell=bash disable=SC2154

tick=$(getconf CLK_TCK)

# glslideshow reads its pictures through the image grabber; give it a folder of its own.
make_slideshow_home() {
    mkdir -p "$work/home" "$work/images"
    local i
    for i in 1 2 3 4; do
        convert -seed "$i" -size 800x800 plasma:fractal "$work/images/p$i.jpg"
    done
    printf 'imageDirectory: %s\nchooseRandomImages: True\ngrabDesktopImages: False\n' \
        "$work/images" > "$work/home/.xscreensaver"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
swaps() { awk '{print $1}' "$1" 2>/dev/null; }

# measure FOLDER SIZE WARMUP CMD... : runs CMD in FOLDER on a new SIZE Xvfb, waits WARMUP
# seconds, then counts swaps and CPU over $window seconds of wall time. Prints
# "fps cpu_ms_per_frame first_frame_ms peak_rss_kb cores p50_ms p99_ms longest_ms" (cores: CPU
# seconds per wall second; the last three are the intervals between the swaps of the window).
measure() {
    local folder=$1 size=$2 warmup=$3; shift 3
    local file="$work/swaps.$$" times="$work/times.$$"
    rm -f "$file" "$times" "$work/display"
    Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp > "$work/display" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    local display
    display=":$(head -n1 "$work/display")"
    (cd "$folder" && DISPLAY=$display SWAP_COUNTER_FILE=$file SWAP_COUNTER_INTERVAL_MS=50 \
        SWAP_COUNTER_TIMES=$times \
        LD_PRELOAD=$counter HOME=$work/home PATH=/usr/libexec/xscreensaver:$PATH \
        exec ${pin[@]+"${pin[@]}"} "$@" >/dev/null 2>&1) &
    sample_run $! "$file" "$times" "$warmup"
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
}

# sample_run PID SWAPS TIMES WARMUP : after WARMUP seconds, the swaps (the counter's files SWAPS
# and TIMES) and the CPU of process PID over $window seconds of wall time; ends the process and
# prints measure's line.
sample_run() {
    local pid=$1 file=$2 times=$3 warmup=$4
    sleep "$warmup"
    local c1 t1 w1; c1=$(swaps "$file"); t1=$(cpu_ticks "$pid"); w1=$(date +%s.%N)
    sleep "$window"
    local c2 t2 w2; c2=$(swaps "$file"); t2=$(cpu_ticks "$pid"); w2=$(date +%s.%N)
    local first; first=$(awk '{print $2}' "$file")
    local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    local spread; spread=$(interval_percentiles "$times" "${c1:-0}" "${c2:-0}")
    awk -v c1="${c1:-0}" -v c2="${c2:-0}" -v t1="${t1:-0}" -v t2="${t2:-0}" -v w1="$w1" \
        -v w2="$w2" -v tick="$tick" -v first="${first:-0}" -v hwm="${hwm:-0}" 'BEGIN {
        w = w2 - w1; n = c2 - c1; fps = n / w; cpu = (n > 0) ? (t2 - t1) / tick / n * 1000 : 0;
        printf "%.1f %.2f %.0f %d %.2f ", fps, cpu, first, hwm, (t2 - t1) / tick / w }'
    echo "$spread"
}

# interval_percentiles TIMES FROM TO: "p50 p99 longest" in ms of the intervals between swaps
# FROM+1 .. TO of a swap-times file (one time in ms a line).
interval_percentiles() {
    awk -v from="$2" -v to="$3" 'NR > from && NR <= to { if (NR > from + 1) print $1 - last; last = $1 }' \
        "$1" 2>/dev/null | sort -g | awk '{ d[++n] = $1 }
        END { if (n == 0) { print "0 0 0"; exit }
              i50 = int(n * 0.50 + 0.5); i99 = int(n * 0.99 + 0.5)
              if (i50 < 1) i50 = 1; if (i99 < 1) i99 = 1
              printf "%.2f %.2f %.2f\n", d[i50], d[i99], d[n] }'
}

median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
