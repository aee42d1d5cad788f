#!/usr/bin/env bash
# Builds everything and runs every test: a ThreadSanitizer build for the state hand-over, a
# RealtimeSanitizer build (clang 22) of the audio thread, a fixed libFuzzer run (clang,
# AddressSanitizer + UndefinedBehaviorSanitizer) on the session state, then the full Release build
# with all unit, plug-in hosting, instance churn and benchmark smoke tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)
common=(-G Ninja -DSLANTWELL_BUILD_BENCH=OFF)

echo "== ThreadSanitizer: state calls racing the audio thread"
cmake -S . -B build-tsan "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLANTWELL_SANITIZE=thread > /dev/null
cmake --build build-tsan --target slantwell_concurrency_tests -j "$jobs"
(cd build-tsan && ctest -R '^concurrency$' --output-on-failure)

echo "== RealtimeSanitizer: the audio thread with processBlock marked nonblocking"
CC=clang-22 CXX=clang++-22 cmake -S . -B build-rtsan "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSLANTWELL_SANITIZE=realtime > /dev/null
cmake --build build-rtsan --target slantwell_rtsan_tests -j "$jobs"
(cd build-rtsan && ctest -R '^realtime_sanitizer$' --output-on-failure)

echo "== libFuzzer: arbitrary bytes as session state (${SLANTWELL_FUZZ_RUNS:-200000} inputs, fixed seed)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSLANTWELL_FUZZ=ON -DSLANTWELL_SANITIZE=address,undefined \
    -DSLANTWELL_FUZZ_RUNS="${SLANTWELL_FUZZ_RUNS:-200000}" > /dev/null
cmake --build build-fuzz --target slantwell_state_fuzzer -j "$jobs"
(cd build-fuzz && ctest -R '^state_fuzz$' --output-on-failure)

echo "== Release build and the full test suite"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs"
