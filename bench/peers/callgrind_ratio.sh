#!/usr/bin/env bash
# Instruction counts of run() alone (callgrind, counting inside measuredWork) for Slantwell and
# x42 fil4 on the same audio, and their ratio, at 48 and 192 kHz in blocks of 64, 512 and 1024.
#   bench/peers/callgrind_ratio.sh [build/bench/peers/slantwell_peer_bench] [seconds] [--bundle DIR]
set -euo pipefail
bench=${1:-build/bench/peers/slantwell_peer_bench}
seconds=${2:-2}
shift $(( $# < 2 ? $# : 2 ))
extra=("$@")
count() {
    local out
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='*measuredWork*' \
        "$bench" work "$1" "$2" "$3" --seconds "$seconds" "${extra[@]}" 2>&1)
    echo "$out" | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
printf '%8s %6s %16s %16s %8s\n' rate block slantwell fil4 ratio
for rate in 48000 192000; do
    for block in 64 512 1024; do
        a=$(count slantwell "$rate" "$block")
        b=$(count fil4 "$rate" "$block")
        printf '%8s %6s %16s %16s %8.3f\n' "$rate" "$block" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
    done
done
echo "(instructions over $seconds s of stereo audio; per second of audio: divide by $seconds)"
