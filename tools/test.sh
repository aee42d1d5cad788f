#!/usr/bin/env bash
# Builds everything and runs every test: the formatting check, the engine alone (no JUCE), a
# ThreadSanitizer build for the state hand-over, a RealtimeSanitizer build (clang 22) of the audio
# thread, a repeatable libFuzzer run (clang, AddressSanitizer + UndefinedBehaviorSanitizer) on the
# session state, then the full Release build with all unit, plug-in hosting, instance churn and
# benchmark smoke tests. Each build is a preset of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)

echo "== Formatting (clang-format --dry-run --Werror)"
bash tools/check_format.sh

echo "== The engine alone"
cmake --preset engine > /dev/null
cmake --build --preset engine -j "$jobs"
ctest --preset engine -j "$jobs"

echo "== ThreadSanitizer: state calls racing the audio thread"
cmake --preset tsan > /dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan

echo "== RealtimeSanitizer: the audio thread with processBlock marked nonblocking"
cmake --preset rtsan > /dev/null
cmake --build --preset rtsan -j "$jobs"
ctest --preset rtsan

echo "== libFuzzer: arbitrary bytes as session state (${SLANTWELL_FUZZ_RUNS:-200000} inputs, fixed seed)"
cmake --preset fuzz ${SLANTWELL_FUZZ_RUNS:+-DSLANTWELL_FUZZ_RUNS=$SLANTWELL_FUZZ_RUNS} > /dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz

echo "== Release build and the full test suite"
cmake --preset release > /dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
