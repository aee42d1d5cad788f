#!/usr/bin/env bash
# The demo's files as a player and sox see them: every WAV reads without a header warning and
# peaks below full scale.
set -euo pipefail
demo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$demo" "$dir/out" > "$dir/log"
fail=0
count=0
for f in "$dir"/out/*.wav; do
    count=$((count + 1))
    warnings=$(soxi "$f" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || { echo "$(basename "$f"): $warnings"; fail=1; }
    peak=$(sox "$f" -n stats 2>&1 | awk '/^Pk lev dB/ {print $4}')
    awk -v p="$peak" 'BEGIN { exit !(p < 0) }' || { echo "$(basename "$f") peaks at $peak dBFS"; fail=1; }
done
[ "$count" = 5 ] || { echo "expected 5 demo files, found $count"; fail=1; }
[ $fail = 0 ] && echo "demo: $count files, clean headers, all below 0 dBFS"
exit $fail
