#!/usr/bin/env bash
# Peak resident memory of the whole program under Xvfb with a folder of picture bombs (every
# kind the picture maker writes: small files claiming pictures within the pixel limit whose
# decoding would take far more than a decode's 96 MB) against a run without pictures,
# alternating, in one run. Reports each run's peak (VmHWM) once the loader has tried every
# file, the skip lines it logged, and the bound: 1.3 times the run without pictures plus what
# the README allows the pictures (a decode's 96 MB, the scaler's 4 MB, the file, 4 finished
# pictures of 1 MB waiting and 30 textures of 1 MB). Each run on its own Xvfb, measured by
# bench/xvfb_measure.sh (the swap counter preloaded), VmHWM one second after the given time.
#   usage: bench/picture_bombs.sh [build dir=build] [runs=3] [seconds=20]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
build=${1:-build}
runs=${2:-3}
seconds=${3:-20}
maker="$PWD/$build/tools/vellumora_picture_maker"
counter=$(ls "$PWD/$build"/bench/libswap_counter.so "$PWD/$build"/tests/libswap_counter.so 2>/dev/null | head -n1)
for f in "$build/run/vellumora" "$maker" "$counter"; do
    [ -e "$f" ] || { echo "build first, with the swap_counter target (missing: ${f:-the counter})" >&2; exit 1; }
done
work=$(mktemp -d /tmp/vellumora-picture-bombs-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=()
window=1
# shellcheck source=bench/xvfb_measure.sh
. bench/xvfb_measure.sh
mkdir -p "$work/bombs" "$work/run"
"$maker" bombs "$work/bombs" || exit 1
count=$(find "$work/bombs" -type f | wc -l)
largest=$(find "$work/bombs" -type f -printf '%s\n' | sort -n | tail -n1)
echo "bombs: $count files, $(du -sk "$work/bombs" | cut -f1) kB, the largest $largest bytes"
cp "$build"/run/* "$work/run/"

# run ARGS... : prints "peak_kb skip_lines" of a run measured from $seconds s on.
run() {
    rm -f "$work/run/app.log" "$work/run/Vellumora.pref"
    local hwm
    hwm=$(measure "$work/run" 1280x720 "$seconds" ./vellumora --window --user-mode --no-intro \
        -geometry 1280x720+0+0 "$@" | awk '{print $4}')
    echo "${hwm:-0} $(grep -c "^Picture skipped" "$work/run/app.log")"
}

echo
echo "| run | pictures | peak RSS MB | skip lines | decoded | bound MB | within |"
echo "|---|---|---|---|---|---|---|"
for i in $(seq "$runs"); do
    read -r none _ <<< "$(run)"
    read -r bombs skipped <<< "$(run --images "$work/bombs")"
    awk -v i="$i" -v n="$none" -v b="$bombs" -v s="$skipped" -v d="$((count - skipped))" \
        -v f="$largest" 'BEGIN {
        bound = 1.3 * n / 1024 + 96 + 4 + f / 1048576 + 4 + 30
        printf "| %d | none | %.1f | | | | |\n", i, n / 1024
        printf "| %d | bombs | %.1f | %d | %d | %.1f | %s |\n", i, b / 1024, s, d, bound,
            (b / 1024 <= bound ? "yes" : "NO") }'
done
awk '/^Picture skipped/' "$work/run/app.log" | sed 's/^/    /'
