#!/usr/bin/env bash
# Whole-program frame costs under Xvfb and Mesa: normal frames, capture frames and 60 x 60
# shatter frames of the real program, at 1280x720 and 1920x1080, with their ratios.
# A preloaded recorder (frame_counter.c) logs every swap interval with the frame's
# glReadPixels and glVertex3fv counts; "x" is pressed over and over to capture and shatter.
#   usage: bench/frame_costs.sh [build dir] [seconds of key presses per size]
# Fix llvmpipe's threads for comparable figures, e.g. LP_NUM_THREADS=4 bench/frame_costs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
presses=${2:-60}
exe="$PWD/$build/run/vellumora"
[ -x "$exe" ] || { echo "no $exe: build the program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/frame_counter.so" bench/frame_counter.c -ldl

display=$((60 + RANDOM % 200))
for size in 1280x720 1920x1080; do
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    run="$work/run-$size"
    mkdir -p "$run"
    cp -r "$build/run/." "$run/"
    rm -f "$run/Vellumora.pref"
    (cd "$run" && DISPLAY=":$display" FRAME_LOG="$run/frames.log" \
        LD_PRELOAD="$work/frame_counter.so" ./vellumora >/dev/null 2>&1) &
    program=$!
    win=$(DISPLAY=":$display" xdotool search --sync --name "^Vellumora$" | head -1)
    # Past the intro; "U" keeps the automatic changes from mixing in.
    sleep 13
    DISPLAY=":$display" xdotool type --window "$win" U 2>/dev/null || true
    sleep 8
    end=$((SECONDS + presses))
    while [ $SECONDS -lt $end ]; do
        DISPLAY=":$display" xdotool key --window "$win" x 2>/dev/null || true
        sleep 1.5
        DISPLAY=":$display" xdotool key --window "$win" x 2>/dev/null || true
        sleep 1
    done
    DISPLAY=":$display" xdotool key --window "$win" Escape 2>/dev/null || true
    sleep 0.3
    DISPLAY=":$display" xdotool key --window "$win" Escape 2>/dev/null || true
    wait "$program" || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    display=$((display + 1))
    python3 - "$run/frames.log" "$size" <<'PY'
import collections, statistics, sys
rows, t = [], 0.0
for line in open(sys.argv[1]):
    interval, reads, vertices = map(int, line.split())
    t += interval / 1e6
    if t > 22:  # past the intro, the "U" and a settling pause
        rows.append((interval, reads, vertices))
# Whatever else sends glVertex3fv does so on every frame; the shatter adds exactly 14,400.
base = collections.Counter(r[2] for r in rows if r[1] == 0).most_common(1)[0][0]
normal = [r[0] for r in rows if r[1] == 0 and r[2] == base]
capture = [r[0] for r in rows if r[1] > 0]
shatter = [r[0] for r in rows if r[1] == 0 and r[2] - base == 14400]
def med(v): return statistics.median(v) / 1000 if v else float('nan')
n, c, s = med(normal), med(capture), med(shatter)
print(f"{sys.argv[2]}: normal {n:.2f} ms ({len(normal)} frames), capture {c:.2f} ms "
      f"({len(capture)}), 60x60 shatter {s:.2f} ms ({len(shatter)}); "
      f"capture/normal {c / n:.2f}, shatter/normal {s / n:.2f}")
PY
done
