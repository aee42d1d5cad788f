#!/usr/bin/env bash
# A longer run of the session-state fuzzer (libFuzzer; clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) than the CI's fixed one: tools/fuzz.sh [seconds] [libFuzzer flags...]
# runs for the given time (default 600 s) on a fresh copy of tests/fuzz/corpus in a new folder,
# which keeps what the run found: corpus/ (new inputs), artifacts/ (crash-*, timeout-*, oom-*) and
# log. It exits non-zero when the fuzzer stopped on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true

bash tools/setup.sh
cmake --preset fuzz > /dev/null
build_log=$(mktemp)
cmake --build --preset fuzz > "$build_log" 2>&1 || { cat "$build_log"; exit 1; }
rm -f "$build_log"

run=$(mktemp -d "${TMPDIR:-/tmp}/slantwell-fuzz.XXXXXX")
mkdir -p "$run/corpus" "$run/artifacts"
cp tests/fuzz/corpus/* "$run/corpus/"
echo "fuzzing for $seconds s in $run"

status=0
./build-fuzz/tests/fuzz/slantwell_state_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$run/artifacts/" "$@" "$run/corpus" > "$run/log" 2>&1 || status=$?

grep -E '^stat::|^==[0-9]+==ERROR|^SUMMARY' "$run/log" || true
echo "corpus: $(find "$run/corpus" -type f | wc -l) inputs ($(find tests/fuzz/corpus -type f | wc -l) seeds)"
findings=$(find "$run/artifacts" -type f | wc -l)
echo "findings: $findings"
find "$run/artifacts" -type f
echo "run folder: $run"
exit "$status"
