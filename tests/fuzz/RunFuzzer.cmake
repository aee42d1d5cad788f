# Runs the fuzzer for a bounded time over a copy of the seed corpus (new inputs stay in the build).
# A fixed seed makes the CI run repeat the same mutations; longer exploratory runs are by hand.
file(MAKE_DIRECTORY ${WORK})
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK})
execute_process(
    COMMAND ${FUZZER} -seed=1 -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 ${WORK}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzzer failed with ${result}")
endif()
