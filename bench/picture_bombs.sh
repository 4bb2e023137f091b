#!/usr/bin/env bash
# Peak resident memory of the whole program under Xvfb with a folder of picture bombs (every
# kind the picture maker writes: small files claiming pictures within the pixel limit whose
# decoding would take far more than a decode's 96 MB) against a run without pictures,
# alternating, in one run. Reports each run's peak (VmHWM) once the loader has tried every
# file, the skip lines it logged, and the bound: 1.3 times the run without pictures plus what
# the README allows the pictures (a decode's 96 MB, the scaler's 4 MB, the file, 4 finished
# pictures of 1 MB waiting and 30 textures of 1 MB).
#   usage: bench/picture_bombs.sh [build dir=build] [runs=3] [seconds=20]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
runs=${2:-3}
seconds=${3:-20}
exe="$PWD/$build/run/vellumora"
maker="$PWD/$build/tools/vellumora_picture_maker"
for f in "$exe" "$maker"; do [ -x "$f" ] || { echo "no $f: build first" >&2; exit 1; }; done
work=$(mktemp -d /tmp/vellumora-picture-bombs-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/bombs"
"$maker" bombs "$work/bombs" || exit 1
count=$(find "$work/bombs" -type f | wc -l)
largest=$(find "$work/bombs" -type f -printf '%s\n' | sort -n | tail -n1)
echo "bombs: $count files, $(du -sk "$work/bombs" | cut -f1) kB, the largest $largest bytes"

# run NAME ARGS... : prints "peak_kb skipped_lines decoded" after $seconds s on its own Xvfb.
run() {
    local name=$1; shift
    local folder="$work/run-$name"
    rm -rf "$folder"; mkdir -p "$folder"; cp -r "$build/run/." "$folder/"; rm -f "$folder/Vellumora.pref"
    rm -f "$work/display"
    Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp > "$work/display" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    (cd "$folder" && DISPLAY=":$(head -n1 "$work/display")" \
        exec ./vellumora --window --user-mode --no-intro -geometry 1280x720+0+0 "$@" \
        >/dev/null 2>&1) &
    local pid=$!
    sleep "$seconds"
    local hwm; hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
    local skipped decoded
    skipped=$(grep -c "^Picture skipped" "$folder/app.log")
    decoded=$((count - skipped))
    [ "$name" = none ] && decoded=0
    echo "${hwm:-0} $skipped $decoded"
}

echo
echo "| run | pictures | peak RSS MB | skip lines | decoded | bound MB | within |"
echo "|---|---|---|---|---|---|---|"
for i in $(seq "$runs"); do
    read -r none _ _ <<< "$(run none)"
    read -r bombs skipped decoded <<< "$(run bombs --images "$work/bombs")"
    awk -v i="$i" -v n="$none" -v b="$bombs" -v s="$skipped" -v d="$decoded" -v f="$largest" 'BEGIN {
        bound = 1.3 * n / 1024 + 96 + 4 + f / 1048576 + 4 + 30
        printf "| %d | none | %.1f | | | | |\n", i, n / 1024
        printf "| %d | bombs | %.1f | %d | %d | %.1f | %s |\n", i, b / 1024, s, d, bound,
            (b / 1024 <= bound ? "yes" : "NO") }'
done
awk '/^Picture skipped/' "$work/run-bombs/app.log" | sed 's/^/    /'
