#!/usr/bin/env bash
# The user's own pictures, whole program under Xvfb and Mesa: a folder of 200 JPEG photos of
# 12 megapixels (made here by the project's picture maker), the program run with --images on
# it and without, alternating, in one run. Reports the 99th-percentile frame time while the
# pictures load (from 0.5 s after the first frame until the swarm's 30 pictures are in, at
# most 9 s) and later (13 to 23 s, a new picture every 4 s), the
# time from start to the first picture, and resident memory with 30 pictures showing. Both
# runs start without the intro (the swarm shows from the first frame, so the pictures load
# while it is drawn) and in user mode, so no automatic shatter falls into one and not the
# other.
#   usage: bench/own_pictures.sh [build dir=build] [runs=3]
# Fix llvmpipe's threads for comparable figures, e.g. LP_NUM_THREADS=4 bench/own_pictures.sh
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
runs=${2:-3}
exe="$PWD/$build/run/vellumora"
maker="$PWD/$build/tools/vellumora_picture_maker"
for f in "$exe" "$maker"; do [ -x "$f" ] || { echo "no $f: build first" >&2; exit 1; }; done
work=$(mktemp -d /tmp/vellumora-own-pictures-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cc -O2 -shared -fPIC -o "$work/frame_counter.so" bench/frame_counter.c -ldl

mkdir -p "$work/photos"
for first in $(seq 0 20 180); do
    "$maker" photos "$work/photos" 20 4000 3000 "$first" &
done
wait
echo "photos: $(find "$work/photos" -name '*.jpg' | wc -l) files, $(du -sm "$work/photos" | cut -f1) MB"

# run NAME ARGS... : one run of 25 s on its own 1280x720 Xvfb; prints
# "p99_loading_ms p99_after_ms p99_main_ms first_picture_ms all_in_ms rss_mb frames_loading
# frames_main". "After" is a window as long as the loading one right after it.
# The loading window runs from 0.5 s to LOADED ms (the variable; 0 for this run's own time
# until all 30 pictures were in), in frame time (from the first frame).
run() {
    local name=$1; shift
    local folder="$work/run-$name"
    rm -rf "$folder"; mkdir -p "$folder"; cp -r "$build/run/." "$folder/"; rm -f "$folder/Vellumora.pref"
    rm -f "$work/display"
    Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp > "$work/display" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    local t0; t0=$(date +%s%N)
    (cd "$folder" && DISPLAY=":$(head -n1 "$work/display")" FRAME_LOG="$folder/frames.log" \
        LD_PRELOAD="$work/frame_counter.so" exec ./vellumora --window --user-mode --no-intro -geometry 1280x720+0+0 "$@" \
        >/dev/null 2>&1) &
    local pid=$!
    local first=-1 all=-1 rss=""
    local end=$((t0 + 25000000000))
    while [ "$(date +%s%N)" -lt $end ]; do
        local now; now=$(date +%s%N)
        if [ "$first" = -1 ] && grep -q "^Pictures: the first one shows$" "$folder/app.log" 2>/dev/null; then
            first=$(( (now - t0) / 1000000 ))
        fi
        if [ "$all" = -1 ] && grep -q "^Pictures: every image has its own$" "$folder/app.log" 2>/dev/null; then
            all=$(( (now - t0) / 1000000 ))
        fi
        [ $(( (now - t0) / 1000000 )) -ge 20000 ] && [ -z "$rss" ] && \
            rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
        sleep 0.01
    done
    local rssKb=${rss:-0}
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    python3 - "$folder/frames.log" "$first" "$all" "$rssKb" "$LOADED" <<'PY'
import sys
intervals = [int(l.split()[0]) / 1000.0 for l in open(sys.argv[1]) if l.strip()]
first, allIn, rss, loaded = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
# 0: this run's own time until all 30 were in (9 s when that did not come by then).
if loaded == 0: loaded = allIn if 0 < allIn < 9000 else 9000
def p99(xs):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(0.99 * len(xs)))] if xs else 0
t, loading, after, main = 0.0, [], [], []
end = loaded / 1000.0
for ms in intervals:
    t += ms / 1000.0
    if 0.5 <= t < end: loading.append(ms)
    # As long again right after: the same show with the loader idle.
    if end <= t < 2 * end - 0.5: after.append(ms)
    if 13.0 <= t < 23.0: main.append(ms)
print("%.2f %.2f %.2f %d %d %.1f %d %d" % (p99(loading), p99(after), p99(main), first, allIn,
                                         rss / 1024.0, len(loading), len(main)))
PY
}

echo "| run | pictures | p99 ms loading | p99 ms right after | ratio | p99 ms main step | first picture ms | all 30 in, ms | RSS MB at 20 s | frames (loading, main) |"
echo "|---|---|---|---|---|---|---|---|---|---|"
row() {
    local i=$1 mode=$2 pl=$3 pa=$4 pm=$5 fp=$6 al=$7 mb=$8 nl=$9 nm=${10}
    local ratio; ratio=$(awk -v a="$pl" -v b="$pa" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')
    echo "| $i | $mode | $pl | $pa | $ratio | $pm | $fp | $al | $mb | $nl, $nm |"
}
for i in $(seq "$runs"); do
    # The run with pictures first: its loading time is the window both runs are measured in.
    r=$(LOADED=0 run pictures --images "$work/photos")
    read -r pl pa pm fp al mb nl nm <<< "$r"
    loaded=9000
    [ "$al" -gt 0 ] && [ "$al" -lt 9000 ] && loaded=$al
    row "$i" pictures "$pl" "$pa" "$pm" "$fp" "$al" "$mb" "$nl" "$nm"
    r=$(LOADED=$loaded run none)
    read -r pl pa pm fp al mb nl nm <<< "$r"
    row "$i" none "$pl" "$pa" "$pm" - - "$mb" "$nl" "$nm"
done
