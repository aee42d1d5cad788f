# The CI fuzz run: a fixed seed and a fixed number of inputs on a fresh copy of the seed corpus,
# so every run repeats the same mutations and nothing found by one run carries into the next.
# Longer exploratory runs: tools/fuzz.sh.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK})
execute_process(
    COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 ${WORK}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzzer failed with ${result}")
endif()
